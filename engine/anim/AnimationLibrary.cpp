/*
 * Turns the JSON text of an animation file into an AnimationSet, or throws AnimationFileError at
 * the first fault found. Load looks the path up in a shared cache of weak references and, when no
 * live set is there, reads the file and hands its text to Parse. Parse limits size and nesting,
 * then Reader walks the document from ReadSet through ReadClip to ReadTrack, each level passing
 * down the path of the field it is reading. The set is returned only once complete, so a failure
 * leaves nothing half loaded. The cache takes no lock, so calls that load files must not overlap.
 */
#include "engine/anim/AnimationLibrary.h"

#include "engine/core/JsonFault.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

using Json = nlohmann::json;
using Kind = AnimationSet::Kind;
using Property = AnimationSet::Property;

constexpr int kMaxDepth = 16;
constexpr int kVersion = 1;

// Validates one document; every failure names the field by its path ("animations[2].duration").
class Reader {
public:
    // Keeps a reference to the file name, not a copy, so the string must outlive the Reader. Parse
    // meets this because its fileName parameter lasts for the whole call.
    explicit Reader(const std::string& file) : file_(file) {}

    // Never returns, so callers may use a value straight after its check, as Member does when it
    // dereferences the iterator.
    [[noreturn]] void Fail(const std::string& field, const std::string& expected) const {
        throw AnimationFileError(file_, field, expected);
    }

    static std::string Describe(const Json& v) {
        switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a truth value";
        case Json::value_t::string: return "a text";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        // The JSON library's signed, unsigned and floating types all end here.
        default: return "a number";
        }
    }

    // Every key of an object must be one we know, so a misspelt field is not silently ignored.
    void OnlyKeys(const Json& o, const std::string& field, std::initializer_list<const char*> known) const {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
                Fail(Join(field, it.key()), "unknown field");
    }

    // The reference points into the parsed document and is good only while that document lives;
    // Parse keeps it until ReadSet is done.
    const Json& Member(const Json& o, const std::string& field, const char* key) const {
        auto it = o.find(key);
        if (it == o.end()) Fail(Join(field, key), "missing");
        return *it;
    }

    const Json& Object(const Json& v, const std::string& field) const {
        if (!v.is_object()) Fail(field, "expected an object, found " + Describe(v));
        return v;
    }

    // Both bounds are inclusive, so passing 2 and 2 demands exactly two entries.
    const Json& Array(const Json& v, const std::string& field, size_t minSize, size_t maxSize) const {
        if (!v.is_array()) Fail(field, "expected a list, found " + Describe(v));
        if (v.size() < minSize) Fail(field, "expected at least " + std::to_string(minSize) + " entries");
        if (v.size() > maxSize) Fail(field, "expected at most " + std::to_string(maxSize) + " entries, found " + std::to_string(v.size()));
        return v;
    }

    float Number(const Json& v, const std::string& field, double lo, double hi) const {
        if (!v.is_number()) Fail(field, "expected a number, found " + Describe(v));
        const double d = v.get<double>();
        // The range is tested on the double, ends included, and narrowed to float only afterwards.
        if (!std::isfinite(d) || d < lo || d > hi) Fail(field, "expected a number from " + Num(lo) + " to " + Num(hi) + ", found " + Num(d));
        return static_cast<float>(d);
    }

    int Integer(const Json& v, const std::string& field, int lo, int hi) const {
        // A number written as 1.0 is a floating value to the JSON library and is refused here.
        if (!v.is_number_integer()) Fail(field, "expected a whole number, found " + Describe(v));
        const auto i = v.get<int64_t>();
        // Compared at 64 bits before narrowing: 4294967297 cast to int first would become 1 and
        // pass.
        if (i < lo || i > hi) Fail(field, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return static_cast<int>(i);
    }

    bool Bool(const Json& v, const std::string& field) const {
        if (!v.is_boolean()) Fail(field, "expected true or false, found " + Describe(v));
        return v.get<bool>();
    }

    std::string Text(const Json& v, const std::string& field, bool allowEmpty) const {
        if (!v.is_string()) Fail(field, "expected a text, found " + Describe(v));
        std::string s = v.get<std::string>();
        if (!allowEmpty && s.empty()) Fail(field, "expected a non-empty text");
        if (s.size() > AnimationLibrary::kMaxNameLength) Fail(field, "expected at most " + std::to_string(AnimationLibrary::kMaxNameLength) + " characters");
        return s;
    }

    // Join("", "kind") gives "kind" and Join("animations[2]", "duration") gives
    // "animations[2].duration". The key may come from the file itself, by way of OnlyKeys, so it
    // goes through JsonKeyShown before it enters a message.
    static std::string Join(const std::string& field, const std::string& key) {
        const std::string shown = JsonKeyShown(key);
        return field.empty() ? shown : field + "." + shown;
    }
    static std::string At(const std::string& field, size_t i) { return field + "[" + std::to_string(i) + "]"; }

    AnimationSet::Track ReadTrack(const Json& j, const std::string& field, float duration) const {
        Object(j, field);
        OnlyKeys(j, field, {"target", "property", "keys"});
        AnimationSet::Track t;
        t.target = Text(Member(j, field, "target"), Join(field, "target"), true);
        const std::string propField = Join(field, "property");
        const std::string prop = Text(Member(j, field, "property"), propField, false);
        static const std::map<std::string, Property, std::less<>> kProperties = {
            {"position", Property::Position}, {"rotation", Property::Rotation}, {"scale", Property::Scale},
            {"active", Property::Active}, {"sprite", Property::Sprite}};
        auto p = kProperties.find(prop);
        if (p == kProperties.end()) Fail(propField, "expected one of position, rotation, scale, active, sprite; found \"" + JsonKeyShown(prop) + "\"");
        t.property = p->second;
        const std::string keysField = Join(field, "keys");
        // At least one key is required, so a track that is returned never has empty times or
        // values.
        const Json& keys = Array(Member(j, field, "keys"), keysField, 1, AnimationLibrary::kMaxKeys);
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string kf = At(keysField, i);
            Object(keys[i], kf);
            OnlyKeys(keys[i], kf, {"time", "value"});
            const float time = Number(Member(keys[i], kf, "time"), Join(kf, "time"), 0, duration);
            // Only a smaller time fails. Times 0, 0.5, 0.5, 1 pass, which lets a value jump at
            // 0.5, while 0, 0.5, 0.4 do not.
            if (!t.times.empty() && time < t.times.back()) Fail(Join(kf, "time"), "expected times in increasing order");
            t.times.push_back(time);
            const Json& v = Member(keys[i], kf, "value");
            const std::string vf = Join(kf, "value");
            switch (t.property) {
            case Property::Position:
            case Property::Scale: {
                Array(v, vf, 2, 2);
                t.values.push_back({Number(v[0], At(vf, 0), -1e6, 1e6), Number(v[1], At(vf, 1), -1e6, 1e6)});
                break;
            }
            case Property::Rotation: t.values.push_back({Number(v, vf, -1e6, 1e6), 0}); break;
            case Property::Active: t.values.push_back({Bool(v, vf) ? 1.0f : 0.0f, 0}); break;
            case Property::Sprite:
                t.sprites.push_back(Text(v, vf, false));
                // A blank pair keeps values as long as times, so index i means the same key in
                // times, values and sprites.
                t.values.push_back({});
                break;
            }
        }
        return t;
    }

    // Maps both kinds of entry onto one Clip, so the code that plays them needs a single layout.
    // The duration has to be read before tracks and events because it is the upper bound for their
    // times.
    AnimationSet::Clip ReadClip(const Json& j, const std::string& field, Kind kind) const {
        Object(j, field);
        AnimationSet::Clip c;
        c.name = Text(Member(j, field, "name"), Join(field, "name"), false);
        if (kind == Kind::Armature) {
            OnlyKeys(j, field, {"name", "duration", "playTimes", "tracks"});
            c.duration = Number(Member(j, field, "duration"), Join(field, "duration"), 0, AnimationLibrary::kMaxDuration);
            c.playTimes = Integer(Member(j, field, "playTimes"), Join(field, "playTimes"), 0, 1000000);
        } else {
            OnlyKeys(j, field, {"name", "length", "loop", "tracks", "events"});
            c.duration = Number(Member(j, field, "length"), Join(field, "length"), 0, AnimationLibrary::kMaxDuration);
            // Follows the playTimes convention: a looping state becomes 0, which repeats for ever,
            // and any other state plays once.
            c.playTimes = Bool(Member(j, field, "loop"), Join(field, "loop")) ? 0 : 1;
        }
        // Animator::Advance subtracts the length once per loop and normalizedTime divides by it. A
        // length of zero would make the first spin for ever and the second divide by zero.
        if (c.duration <= 0.0005f) Fail(Join(field, kind == Kind::Armature ? "duration" : "length"), "expected a length above 0.0005 s");
        if (auto it = j.find("tracks"); it != j.end()) {
            const std::string tf = Join(field, "tracks");
            Array(*it, tf, 0, AnimationLibrary::kMaxTracks);
            for (size_t i = 0; i < it->size(); ++i) c.tracks.push_back(ReadTrack((*it)[i], At(tf, i), c.duration));
        }
        // OnlyKeys has already refused "events" in an armature clip, so this runs for animator
        // states alone.
        if (auto it = j.find("events"); it != j.end()) {
            const std::string ef = Join(field, "events");
            Array(*it, ef, 0, AnimationLibrary::kMaxEvents);
            for (size_t i = 0; i < it->size(); ++i) {
                const std::string f = At(ef, i);
                Object((*it)[i], f);
                OnlyKeys((*it)[i], f, {"time", "callback"});
                c.events.push_back({Number(Member((*it)[i], f, "time"), Join(f, "time"), 0, c.duration),
                                    Text(Member((*it)[i], f, "callback"), Join(f, "callback"), false)});
            }
            // Animator::Advance walks the events with one forward index and needs them by time.
            // The sort is stable, so events at the same time keep file order: a at 0.5, b at 0.2,
            // c at 0.5 become b, a, c.
            std::stable_sort(c.events.begin(), c.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
        }
        return c;
    }

    std::shared_ptr<AnimationSet> ReadSet(const Json& root) const {
        Object(root, "");
        auto set = std::make_shared<AnimationSet>();
        set->file = file_;
        // Called for its check alone; with both bounds at kVersion no other version passes.
        Integer(Member(root, "", "version"), "version", kVersion, kVersion);
        const std::string kind = Text(Member(root, "", "kind"), "kind", false);
        // The kind is settled before the unknown-field check because it decides which fields are
        // known.
        if (kind == "armature") {
            set->kind = Kind::Armature;
            OnlyKeys(root, "", {"version", "kind", "animations"});
        } else if (kind == "animator") {
            set->kind = Kind::Animator;
            OnlyKeys(root, "", {"version", "kind", "states", "entry"});
        } else {
            Fail("kind", "expected \"armature\" or \"animator\", found \"" + JsonKeyShown(kind) + "\"");
        }
        const char* listKey = set->kind == Kind::Armature ? "animations" : "states";
        const Json& list = Array(Member(root, "", listKey), listKey, 1, AnimationLibrary::kMaxClips);
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string f = At(listKey, i);
            AnimationSet::Clip c = ReadClip(list[i], f, set->kind);
            // Must come before the name is added, or each clip would clash with itself. IndexOf
            // returns the first match, so a second clip of the same name could not be reached by
            // name.
            if (set->IndexOf(c.name) >= 0) Fail(Join(f, "name"), "expected a unique name; \"" + c.name + "\" is used twice");
            // Copied before the clip is moved from on the next line. Both lists grow together, so
            // an index from names is valid in clips.
            set->names.push_back(c.name);
            set->clips.push_back(std::move(c));
        }
        // Resolved after the list, since it needs all the state names. Without this field entry
        // stays -1 and enabling the animator plays nothing.
        if (auto it = root.find("entry"); it != root.end()) {
            const std::string entry = Text(*it, "entry", false);
            set->entry = set->IndexOf(entry);
            if (set->entry < 0) Fail("entry", "expected the name of a state; found \"" + JsonKeyShown(entry) + "\"");
        }
        return set;
    }

private:
    static std::string Num(double d) {
        std::string s = std::to_string(d);
        // std::to_string gives six decimals, so 3600 arrives as "3600.000000". Stripping zeros
        // stops at the point, which is then dropped, leaving "3600" with its own zeros intact; 0.5
        // stays "0.5".
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    const std::string& file_;
};

// Holds weak references, so the cache does not keep a set alive: it goes with its last user, and
// the next load reads the file again.
std::map<std::string, std::weak_ptr<const AnimationSet>>& Cache() {
    static std::map<std::string, std::weak_ptr<const AnimationSet>> cache;
    return cache;
}

}  // namespace

std::shared_ptr<const AnimationSet> AnimationLibrary::Parse(std::string_view text, const std::string& fileName) {
    Reader reader(fileName);
    if (text.size() > kMaxFileBytes) reader.Fail("", "larger than " + std::to_string(kMaxFileBytes) + " bytes");
    Json root;
    try {
        // Stops at the first level that is too deep instead of after the whole text is parsed. The
        // error thrown is not a Json::exception, so it passes the catch below unchanged. Returning
        // true keeps the value.
        const Json::parser_callback_t limitDepth = [&](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxDepth) reader.Fail("", "nested deeper than " + std::to_string(kMaxDepth) + " levels");
            return true;
        };
        root = Json::parse(text.begin(), text.end(), limitDepth);
    } catch (const Json::exception& e) {
        // If FindJsonFault finds nothing, the JSON library's own message is used, with no field
        // name.
        const JsonFault fault = FindJsonFault(text, kMaxDepth).value_or(JsonFault{"", e.what()});
        reader.Fail(fault.field, "not valid JSON (" + fault.detail + ")");
    }
    return reader.ReadSet(root);
}

std::shared_ptr<const AnimationSet> AnimationLibrary::Load(const std::string& path, AnimationSet::Kind kind) {
    std::error_code ec;
    // Different spellings of one path, such as "a/../b.json" and "b.json", get the same key. If
    // the path cannot be resolved, the text as given serves as the key.
    std::string key = std::filesystem::weakly_canonical(path, ec).string();
    if (ec) key = path;
    auto& cache = Cache();
    std::shared_ptr<const AnimationSet> set;
    // lock() gives null for a set whose last user has gone, which leads to a fresh parse below.
    if (auto it = cache.find(key); it != cache.end()) set = it->second.lock();
    if (!set) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw AnimationFileError(path, "", "cannot be opened");
        std::string text;
        char buffer[8192];
        // The last read usually comes up short and fails, yet gcount still tells how much arrived.
        // A file of 10000 bytes gives 8192, then 1808, then 0, which ends the loop.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            text.append(buffer, static_cast<size_t>(in.gcount()));
            // Tested after each chunk, so an oversized file is given up at most one buffer past
            // the limit.
            if (text.size() > kMaxFileBytes) throw AnimationFileError(path, "", "larger than " + std::to_string(kMaxFileBytes) + " bytes");
        }
        if (in.bad()) throw AnimationFileError(path, "", "cannot be read");
        set = Parse(text, path);
        // Dead entries are dropped whenever a new one is added, so the map does not grow with
        // files no longer in use.
        std::erase_if(cache, [](auto& e) { return e.second.expired(); });
        cache[key] = set;
    }
    // The cache key does not include the kind, so this check has to cover cached sets as well as
    // fresh ones.
    if (set->kind != kind)
        throw AnimationFileError(path, "kind", kind == AnimationSet::Kind::Armature ? "expected \"armature\"" : "expected \"animator\"");
    return set;
}

std::shared_ptr<const AnimationSet> AnimationLibrary::LoadArmature(const std::string& path) { return Load(path, AnimationSet::Kind::Armature); }
std::shared_ptr<const AnimationSet> AnimationLibrary::LoadAnimator(const std::string& path) { return Load(path, AnimationSet::Kind::Animator); }

}  // namespace engine
