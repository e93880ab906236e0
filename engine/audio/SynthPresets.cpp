/*
 * Reads synth presets from JSON and checks them strictly before anything is kept. LoadFolder feeds
 * each .json file through LoadFile to LoadText, which parses effects, instruments and music into a
 * copy of the presets and replaces the current ones only if the whole text is valid. A Where
 * travels down with each JSON value, so a failure anywhere throws a SynthPresetError naming the
 * file and the field. Tracks refer to instruments by name, and LoadFolder checks those names last,
 * once every file is in.
 */
#include "engine/audio/SynthPresets.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {
namespace {

using nlohmann::json;

constexpr size_t kMaxNotes = 4096;
constexpr int kMaxSteps = 64;

// A field being read: file label plus the path inside the file, for messages.
struct Where {
    // A reference, shared by every Where derived from this one: the label string must outlive them
    // all. LoadText's parameter does.
    const std::string& file;
    std::string path;
    // Builds a new Where and leaves this one alone, so a parent can be reused for its other
    // fields. From the root, / "effects" / "jump" / "duty" gives effects.jump.duty; the empty root
    // path adds no leading dot.
    Where operator/(const std::string& key) const { return {file, path.empty() ? key : path + "." + key}; }
    Where operator[](size_t i) const { return {file, path + "[" + std::to_string(i) + "]"}; }
    // Never returns, so callers go on as if the value were good, without an else or a return.
    [[noreturn]] void Fail(const std::string& what) const {
        throw SynthPresetError(file + ": " + (path.empty() ? "" : path + ": ") + what);
    }
};

const json& Object(const json& j, const Where& w) {
    if (!j.is_object()) w.Fail("expected an object");
    return j;
}

// Without this a misspelt optional field would pass unnoticed and its default be used. Expects an
// object: callers run Object first.
void OnlyKeys(const json& j, const Where& w, std::initializer_list<const char*> keys) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
            (w / it.key()).Fail("unknown field");
}

// A missing field yields `fallback`, which is not checked against the range. A present one is
// compared as a double, before it is narrowed to float.
float Number(const json& j, const Where& w, const char* key, float lo, float hi, float fallback) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number() || !(it->get<double>() >= lo && it->get<double>() <= hi)) {
        std::ostringstream m;
        m << "expected a number from " << lo << " to " << hi;
        (w / key).Fail(m.str());
    }
    return it->get<float>();
}

// Unlike Number there is no fallback: the field is required.
std::string Text(const json& j, const Where& w, const char* key) {
    const auto it = j.find(key);
    if (it == j.end()) (w / key).Fail("missing");
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) (w / key).Fail("expected a non-empty text");
    return it->get<std::string>();
}

// Effects and instruments share one set of fields. An instrument's frequency and sustain are
// accepted, but its notes take pitch and hold time from the track.
SynthParams Params(const json& j, const Where& w, bool instrument) {
    Object(j, w);
    OnlyKeys(j, w, {"wave", "frequency", "slide", "vibratoDepth", "vibratoRate", "arpeggio", "arpeggioTime", "duty",
                    "dutySweep", "attack", "decay", "sustainLevel", "sustain", "release", "lowPass", "highPass",
                    "volume", "loop"});
    SynthParams p;
    const std::string wave = Text(j, w, "wave");
    if (wave == "square") p.wave = SynthParams::Wave::Square;
    else if (wave == "saw") p.wave = SynthParams::Wave::Saw;
    else if (wave == "sine") p.wave = SynthParams::Wave::Sine;
    else if (wave == "noise") p.wave = SynthParams::Wave::Noise;
    else (w / "wave").Fail("expected \"square\", \"saw\", \"sine\" or \"noise\", not \"" + wave + "\"");
    p.frequency = Number(j, w, "frequency", 20, 20000, p.frequency);
    p.slide = Number(j, w, "slide", -20, 20, 0);
    p.vibratoDepth = Number(j, w, "vibratoDepth", 0, 12, 0);
    p.vibratoRate = Number(j, w, "vibratoRate", 0, 100, 0);
    p.arpeggio = Number(j, w, "arpeggio", -24, 24, 0);
    p.arpeggioTime = Number(j, w, "arpeggioTime", 0, 10, 0);
    p.duty = Number(j, w, "duty", 0.05f, 0.95f, p.duty);
    p.dutySweep = Number(j, w, "dutySweep", -10, 10, 0);
    p.attack = Number(j, w, "attack", 0, 5, p.attack);
    p.decay = Number(j, w, "decay", 0, 5, p.decay);
    p.sustainLevel = Number(j, w, "sustainLevel", 0, 1, p.sustainLevel);
    p.sustain = Number(j, w, "sustain", 0, 10, p.sustain);
    p.release = Number(j, w, "release", 0, 5, p.release);
    p.lowPass = Number(j, w, "lowPass", 0, 20000, 0);
    p.highPass = Number(j, w, "highPass", 0, 20000, 0);
    p.volume = Number(j, w, "volume", 0, 1, p.volume);
    if (const auto it = j.find("loop"); it != j.end()) {
        if (!it->is_boolean()) (w / "loop").Fail("expected true or false");
        p.loop = it->get<bool>();
    }
    // These checks wait until all fields are read because Length depends on several of them,
    // including loop, which leaves out the release.
    if (instrument && p.loop) (w / "loop").Fail("instruments do not loop");
    // Each part can be in range and the sum still too long: 5 s attack, 5 s decay, 10 s sustain
    // and 5 s release make 25 s. Instruments are exempt, as their notes' length comes from the
    // music.
    if (!instrument && Synth::Length(p) > SynthPresets::kMaxEffectSeconds) w.Fail("longer than 10 seconds");
    if (!instrument && Synth::Length(p) <= 0) w.Fail("has no length (attack, decay, sustain and release are all 0)");
    return p;
}

// "C4", "F#3", "Bb2" -> MIDI number, or -1 when the text is not a note.
int ParseNoteName(const std::string& s) {
    // Counted from C, not A, because octave numbers change at C: A4 is 12 * (4 + 1) + 9 = 69, the
    // 440 Hz note in RenderLoop.
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (s.size() < 2 || s.size() > 3 || s[0] < 'A' || s[0] > 'G') return -1;
    int semitone = kSemitone[s[0] - 'A'];
    size_t i = 1;
    // The shift may cross an octave without special care: Cb4 is 59, the same as B3, and B#4 is
    // 72, the same as C5.
    if (s[i] == '#') semitone++, i++;
    else if (s[i] == 'b') semitone--, i++;
    // Exactly one character, the octave digit, must be left. "C#" and "C44" both fail the first
    // test, which also keeps s[i] inside the text. The lowest result is Cb0 = 11, so -1 cannot be
    // mistaken for a note.
    if (i + 1 != s.size() || s[i] < '0' || s[i] > '8') return -1;
    return 12 * (s[i] - '0' + 1) + semitone;
}

MusicTrack Track(const json& j, const Where& w) {
    Object(j, w);
    OnlyKeys(j, w, {"instrument", "volume", "notes"});
    MusicTrack t;
    // Kept for LoadFolder, which reports an unknown instrument long after this Where is gone.
    t.where = w.file + ": " + w.path;
    t.instrument = Text(j, w, "instrument");
    t.volume = Number(j, w, "volume", 0, 1, 1);
    std::istringstream notes(Text(j, w, "notes"));
    std::string token;
    while (notes >> token) {
        if (t.notes.size() >= kMaxNotes) (w / "notes").Fail("more than 4096 notes");
        MusicNote n;
        // A token is a name with an optional length, such as "C4:8" or "-:4". Without a colon,
        // substr takes the whole token and the steps keep MusicNote's default.
        const size_t colon = token.find(':');
        const std::string name = token.substr(0, colon);
        if (colon != std::string::npos) {
            const std::string steps = token.substr(colon + 1);
            // The order matters: stoi runs only on one or two digits, so it can neither throw nor
            // overflow.
            if (steps.empty() || steps.size() > 2 || !std::all_of(steps.begin(), steps.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
                std::stoi(steps) < 1 || std::stoi(steps) > kMaxSteps)
                (w / "notes").Fail("\"" + token + "\": steps must be 1 to 64");
            n.steps = std::stoi(steps);
        }
        if (name != "-") {
            n.midi = ParseNoteName(name);
            if (n.midi < 0) (w / "notes").Fail("\"" + token + "\" is not a note (C4, F#3, Bb2) or a rest (-)");
        }
        // Rests count too, since they take up time in the loop.
        t.steps += n.steps;
        t.notes.push_back(n);
    }
    // Text refuses an empty string, but one of blanks gets past it and yields no tokens.
    if (t.notes.empty()) (w / "notes").Fail("no notes");
    return t;
}

MusicSpec Music(const json& j, const Where& w) {
    Object(j, w);
    OnlyKeys(j, w, {"bpm", "volume", "tracks"});
    MusicSpec m;
    m.bpm = Number(j, w, "bpm", 40, 300, m.bpm);
    m.volume = Number(j, w, "volume", 0, 1, 1);
    const auto tracks = j.find("tracks");
    if (tracks == j.end()) (w / "tracks").Fail("missing");
    if (!tracks->is_array() || tracks->empty() || tracks->size() > 16) (w / "tracks").Fail("expected a list of 1 to 16 tracks");
    for (size_t i = 0; i < tracks->size(); ++i) m.tracks.push_back(Track((*tracks)[i], (w / "tracks")[i]));
    // The longest track sets the loop. Every other must fit a whole number of times: with 64
    // steps, a track of 16 repeats four times, while one of 48 is refused.
    for (const MusicTrack& t : m.tracks) m.steps = std::max(m.steps, t.steps);
    for (size_t i = 0; i < m.tracks.size(); ++i)
        if (m.steps % m.tracks[i].steps != 0)
            ((w / "tracks")[i] / "notes").Fail(std::to_string(m.tracks[i].steps) + " steps do not divide the loop of " + std::to_string(m.steps));
    // The same 15 / bpm seconds per step as in MusicSequencer: 64 steps at 120 bpm last 8 s.
    const float seconds = static_cast<float>(m.steps) * 15.0f / m.bpm;
    if (seconds > SynthPresets::kMaxMusicSeconds) w.Fail("loop longer than 30 seconds");
    return m;
}

}  // namespace

// Adds to what is already loaded, so it can be called once per file. If it throws, the presets are
// as they were before the call.
void SynthPresets::LoadText(const std::string& text, const std::string& fileLabel) {
    const Where root{fileLabel, ""};
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {  // a parse error, or a number beyond a double's range
        root.Fail(std::string("not valid JSON (") + e.what() + ")");
    }
    Object(j, root);
    OnlyKeys(j, root, {"version", "effects", "instruments", "music"});
    const auto version = j.find("version");
    if (version == j.end()) (root / "version").Fail("missing");
    // The type is tested first: 1.0 or "1" is refused, and get is reached only with an integer.
    if (!version->is_number_integer() || version->get<int64_t>() != kVersion) (root / "version").Fail("expected 1");

    // Parse into a copy so a bad file leaves nothing behind.
    SynthPresets next = *this;
    // A section may be absent, but if present it must be an object. `read` gets each entry's name,
    // value and path.
    const auto section = [&](const char* key, auto&& read) {
        const auto it = j.find(key);
        if (it == j.end()) return;
        Object(*it, root / key);
        for (auto e = it->begin(); e != it->end(); ++e) read(e.key(), e.value(), root / key / e.key());
    };
    // Effects and music share one set of names, as both become clips; instruments have their own.
    // `next` starts with the earlier files' entries, so a clash between files is caught as well.
    const auto unique = [&](const std::string& name, const Where& w) {
        if (next.effects.count(name) || next.music.count(name)) w.Fail("a clip of this name exists already");
    };
    section("effects", [&](const std::string& name, const json& v, const Where& w) {
        unique(name, w);
        next.effects[name] = Params(v, w, false);
    });
    section("instruments", [&](const std::string& name, const json& v, const Where& w) {
        if (next.instruments.count(name)) w.Fail("an instrument of this name exists already");
        next.instruments[name] = Params(v, w, true);
    });
    // Instrument names are not looked up here, because the instrument may come from a file loaded
    // later.
    section("music", [&](const std::string& name, const json& v, const Where& w) {
        unique(name, w);
        next.music[name] = Music(v, w);
    });
    *this = std::move(next);
}

void SynthPresets::LoadFile(const std::filesystem::path& file) {
    const std::string label = file.string();
    std::error_code ec;
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) throw SynthPresetError(label + ": cannot be read (" + ec.message() + ")");
    if (size > kMaxFileBytes) throw SynthPresetError(label + ": larger than 1 MiB");
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    // Also catches a file that could not be opened or has shrunk since it was measured. An empty
    // file gets through and fails in LoadText as invalid JSON.
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) throw SynthPresetError(label + ": cannot be read");
    LoadText(text, label);
}

SynthPresets SynthPresets::LoadFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // If the folder cannot be opened the loop above has no entries, so without this check the
    // result would be an empty set of presets.
    if (ec) throw SynthPresetError(folder.string() + ": cannot be read (" + ec.message() + ")");
    // Directory order is unspecified. Sorting makes the load order repeatable, and with it which
    // of two clashing files is reported.
    std::sort(files.begin(), files.end());
    SynthPresets p;
    for (const auto& f : files) p.LoadFile(f);
    // Only now is every instrument known, so a track in a.json may use one defined in b.json.
    for (const auto& [name, m] : p.music)
        for (const MusicTrack& t : m.tracks)
            if (!p.instruments.count(t.instrument))
                throw SynthPresetError(t.where + ".instrument: unknown instrument \"" + t.instrument + "\"");
    return p;
}

}  // namespace engine
