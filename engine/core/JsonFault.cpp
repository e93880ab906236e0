/*
 * Finds where a JSON text stops parsing by running a SAX parser over it with a handler that stores
 * no values. The handler keeps one frame for each open object or list, holding its latest key or
 * its index, so the frames at the moment of failure spell out the field path. A parse error or too
 * much nesting records the fault and returns false, which ends the parse.
 */
#include "engine/core/JsonFault.h"

#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

using json = nlohmann::json;

// A SAX reader that only keeps the path to the value it is on.
class PathTracker {
public:
    explicit PathTracker(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(json::number_integer_t) { return Value(); }
    bool number_unsigned(json::number_unsigned_t) { return Value(); }
    bool number_float(json::number_float_t, const json::string_t&) { return Value(); }
    bool string(json::string_t&) { return Value(); }
    bool binary(json::binary_t&) { return Value(); }
    bool start_object(std::size_t) { return Open(false); }
    bool key(json::string_t& k) {
        frames_.back().key = k;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(true); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // what() reads "[json.exception.parse_error.101] parse error at ...": keep the part after the tag.
        std::string_view what = e.what();
        if (const auto tagEnd = what.find("] "); tagEnd != std::string_view::npos) what.remove_prefix(tagEnd + 2);
        // Path() has to run now, while the frames still describe the failing spot.
        fault = JsonFault{Path(), std::string(what)};
        return false;
    }

    std::optional<JsonFault> fault;

private:
    struct Frame {
        bool array = false;
        std::size_t index = 0;
        std::string key;
    };

    bool Value() {
        // Counts finished entries, so the index is that of the entry being read: in [10, 20, x]
        // two values have passed when x fails, giving [2]. Members of an object are told apart by
        // key and need no count.
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }
    bool Open(bool array) {
        // Tested before the push, so maxDepth containers may be open at once: with 64, the 65th is
        // refused and the path names the place where it starts.
        if (frames_.size() >= maxDepth_) {
            fault = JsonFault{Path(), "nested deeper than " + std::to_string(maxDepth_) + " levels"};
            return false;
        }
        frames_.push_back({array, 0, {}});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        // A closed container is itself one finished value of its parent, so its frame must go
        // first for the parent's index to move. In [[1], x] the outer index is 1 at x.
        return Value();
    }
    std::string Path() const {
        std::string path;
        for (const Frame& f : frames_) {
            if (f.array) {
                // Appended piece by piece: "[" + to_string() makes GCC 12 warn (-Wrestrict) in Release.
                path += '[';
                path += std::to_string(f.index);
                path += ']';
            } else if (!f.key.empty()) {
                // Only keys bring a dot, and not at the start: frames cells, 2, coord, x give
                // "cells", "[2]", ".coord", ".x".
                if (!path.empty()) path += ".";
                path += JsonKeyShown(f.key);
            }
        }
        return path;
    }

    std::size_t maxDepth_;
    std::vector<Frame> frames_;
};

}  // namespace

std::string JsonKeyShown(std::string_view key) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    // The cut counts bytes of the key before escaping, so the shown text can be longer than the
    // limit.
    for (const char c : key.substr(0, kMaxKeyShown)) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\n': shown += "\\n"; break;
        case '\r': shown += "\\r"; break;
        case '\t': shown += "\\t"; break;
        default:
            if (u < 0x20 || u == 0x7f) {
                shown += "\\u00";
                shown += kHex[u >> 4];
                shown += kHex[u & 15];
            } else {
                shown += c;
            }
        }
    }
    if (key.size() > kMaxKeyShown) shown += "...";
    return shown;
}

std::optional<JsonFault> FindJsonFault(std::string_view text, std::size_t maxDepth) {
    PathTracker tracker(maxDepth);
    // The last two arguments make text after the value a fault and refuse comments.
    const bool ok = json::sax_parse(text.begin(), text.end(), &tracker, json::input_format_t::json, true, false);
    if (ok) return std::nullopt;
    if (!tracker.fault) return JsonFault{"", "not valid JSON"};
    return tracker.fault;
}

}  // namespace engine
