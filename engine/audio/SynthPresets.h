#pragma once
// The designer's sound descriptions: JSON files of named synthesiser presets and short music
// loops. Every field is checked; a bad file stops with one message naming the file and field.
//
//   { "version": 1,
//     "effects":     { "<clip name>": { "wave": "square", "frequency": 440, ... } },
//     "instruments": { "<name>": { ...same fields; notes set the pitch and hold... } },
//     "music": { "<clip name>": { "bpm": 120, "volume": 0.8,
//                "tracks": [ { "instrument": "<name>", "volume": 0.5, "notes": "C4:2 E4 G4:4 -:2" } ] } } }
//
// A note is a name (C, C#, Db ... B), an octave 0..8 and an optional ":steps" (default 1), or "-"
// for a rest; a step is a sixteenth note. The loop lasts as long as its longest track; shorter
// tracks repeat and must divide it evenly.
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/Synth.h"

namespace engine {

class SynthPresetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MusicNote {
    int midi = -1;  // -1: rest
    int steps = 1;
};

struct MusicTrack {
    std::string instrument;
    float volume = 1;
    std::vector<MusicNote> notes;
    int steps = 0;      // sum of the notes' steps
    std::string where;  // file and field, for errors found after loading
};

struct MusicSpec {
    float bpm = 120;
    float volume = 1;
    std::vector<MusicTrack> tracks;
    int steps = 0;  // the loop: the longest track
};

class SynthPresets {
public:
    static constexpr int kVersion = 1;
    static constexpr uintmax_t kMaxFileBytes = 1 << 20;
    static constexpr float kMaxEffectSeconds = 10;
    static constexpr float kMaxMusicSeconds = 30;

    // Every *.json file of `folder`, in name order; names must be unique across files.
    static SynthPresets LoadFolder(const std::filesystem::path& folder);
    void LoadFile(const std::filesystem::path& file);
    void LoadText(const std::string& text, const std::string& fileLabel);

    std::map<std::string, SynthParams> effects;
    std::map<std::string, SynthParams> instruments;
    std::map<std::string, MusicSpec> music;
};

}  // namespace engine
