/*
 * Checks synthesised sounds from two sides: the preset files shipped in assets/sfx, and small JSON
 * texts written in the tests themselves. The first group renders the shipped folder through
 * AudioClipLibrary and holds the clips against their presets for length, level, repeatability and
 * the loop seam. The second gives SynthPresets bad texts and a temporary folder, and expects an
 * error that names the field and leaves nothing loaded. Each test loads what it needs, so none
 * depends on another having run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/MusicSequencer.h"
#include "engine/audio/Synth.h"
#include "engine/audio/SynthPresets.h"

using engine::AudioClipLibrary;
using engine::SynthPresetError;
using engine::SynthPresets;

namespace {

const std::filesystem::path kShipped = std::filesystem::path(INCHWORM_SOURCE_DIR) / "assets/sfx";

// The largest distance from zero, so a clip that swings only negative counts too. An empty clip
// gives 0 and would fail the audibility check below.
float Peak(const engine::AudioClip& c) {
    float p = 0;
    for (float s : c.data()) p = std::max(p, std::fabs(s));
    return p;
}

TEST(ShippedSounds, EveryNamedClipIsMadeAudibleAtItsLengthAndRepeatably) {
    // Two libraries load the same folder independently, so a rendering that differed from run to
    // run would show up as a difference between them.
    AudioClipLibrary a, b;
    a.LoadSynthFolder(kShipped);
    b.LoadSynthFolder(kShipped);
    const SynthPresets presets = SynthPresets::LoadFolder(kShipped);

    // This list catches a clip that has vanished from the folder; the loop further down covers
    // whatever was loaded, listed or not.
    std::vector<std::string> wanted = {"refusal", "confirmation", "buy", "worm_death", "flag_up", "win",
                                       "rolling_stone", "jar", "tank_engine", "plasma_fly", "crane", "spikes",
                                       "button_click", "step_up", "step_down", "music_zone0", "music_zone1",
                                       "music_zone2", "music_title", "music_map"};
    for (int i = 0; i < 4; ++i) wanted.push_back("tap_" + std::to_string(i)), wanted.push_back("axe_" + std::to_string(i));
    for (int i = 0; i < 6; ++i) wanted.push_back("cargo_" + std::to_string(i));
    for (const std::string& name : wanted) EXPECT_TRUE(a.Find(name)) << name;

    for (const std::string& name : a.names()) {
        SCOPED_TRACE(name);
        const auto clip = a.Find(name);
        float expected;
        // An effect's length comes from its parameters. In music a step is a quarter of a beat and
        // lasts 60 / bpm / 4 = 15 / bpm seconds, so 64 steps at 120 bpm make 8 seconds. A name in
        // neither map makes at() throw, which fails the test.
        if (auto e = presets.effects.find(name); e != presets.effects.end()) expected = engine::Synth::Length(e->second);
        else expected = presets.music.at(name).steps * 15.0f / presets.music.at(name).bpm;
        // A clip holds a whole number of samples, so two samples of rounding are let through.
        EXPECT_NEAR(clip->length(), expected, 2.0f / engine::Synth::kRate);
        EXPECT_GT(Peak(*clip), 0.05f);
        EXPECT_LE(Peak(*clip), 1.0f);
        const auto again = b.Find(name);
        // With both end iterators given, std::equal also fails on clips of different sizes. The
        // samples must match exactly, without a tolerance.
        EXPECT_TRUE(std::equal(clip->data().begin(), clip->data().end(), again->data().begin(), again->data().end()));
    }
}

// A loop's last sample must lead into its first no harder than any step inside the clip does.
TEST(ShippedSounds, LoopsJoinWithoutAClick) {
    AudioClipLibrary lib;
    lib.LoadSynthFolder(kShipped);
    for (const char* name : {"tank_engine", "rolling_stone", "music_zone0", "music_zone2", "music_title"}) {
        SCOPED_TRACE(name);
        const auto d = lib.Find(name)->data();
        // The clip's own steepest step is the yardstick, since one fixed limit would be too strict
        // for a bright sound and too loose for a soft one.
        float largest = 0;
        for (size_t i = 1; i < d.size(); ++i) largest = std::max(largest, std::fabs(d[i] - d[i - 1]));
        EXPECT_LE(std::fabs(d.front() - d.back()), largest);
    }
}

TEST(SynthPresetsTest, BadFilesNameTheFieldAndWhatWasExpected) {
    // Messages are matched as substrings, so the later rows leave out the file name. Two limits
    // worked out: sustain 9 plus release 2 is 11 seconds against 10, and 192 steps at 40 bpm last
    // 192 * 15 / 40 = 72 seconds against 30. No music row defines the instrument "i", yet the
    // row's own error must be the one reported.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"{", "bad.json: not valid JSON"},
        {"[]", "bad.json: expected an object"},
        {R"({"effects":{}})", "bad.json: version: missing"},
        {R"({"version":2})", "bad.json: version: expected 1"},
        {R"({"version":1,"sounds":{}})", "bad.json: sounds: unknown field"},
        {R"({"version":1,"effects":{"a":{}}})", "bad.json: effects.a.wave: missing"},
        {R"({"version":1,"effects":{"a":{"wave":"triangle"}}})", "effects.a.wave: expected \"square\", \"saw\", \"sine\" or \"noise\", not \"triangle\""},
        {R"({"version":1,"effects":{"a":{"wave":"sine","frequency":"high"}}})", "effects.a.frequency: expected a number from 20 to 20000"},
        {R"({"version":1,"effects":{"a":{"wave":"sine","volume":1.5}}})", "effects.a.volume: expected a number from 0 to 1"},
        {R"({"version":1,"effects":{"a":{"wave":"sine","atack":0.1}}})", "effects.a.atack: unknown field"},
        {R"({"version":1,"effects":{"a":{"wave":"sine","loop":1}}})", "effects.a.loop: expected true or false"},
        {R"({"version":1,"effects":{"a":{"wave":"sine","attack":0,"decay":0,"sustain":0,"release":0}}})", "effects.a: has no length"},
        {R"({"version":1,"effects":{"a":{"wave":"sine","sustain":9,"release":2}}})", "effects.a: longer than 10 seconds"},
        {R"({"version":1,"instruments":{"i":{"wave":"sine","loop":true}}})", "instruments.i.loop: instruments do not loop"},
        {R"({"version":1,"music":{"m":{"bpm":120}}})", "music.m.tracks: missing"},
        {R"({"version":1,"music":{"m":{"tracks":[]}}})", "music.m.tracks: expected a list of 1 to 16 tracks"},
        {R"({"version":1,"music":{"m":{"tracks":[{"instrument":"i","notes":"C4 H4"}]}}})", "music.m.tracks[0].notes: \"H4\" is not a note"},
        {R"({"version":1,"music":{"m":{"tracks":[{"instrument":"i","notes":"C4:0"}]}}})", "music.m.tracks[0].notes: \"C4:0\": steps must be 1 to 64"},
        {R"({"version":1,"music":{"m":{"tracks":[{"instrument":"i","notes":"C4:4"},{"instrument":"i","notes":"C4:3"}]}}})", "music.m.tracks[1].notes: 3 steps do not divide the loop of 4"},
        {R"({"version":1,"music":{"m":{"bpm":40,"tracks":[{"instrument":"i","notes":"C4:64 C4:64 C4:64"}]}}})", "music.m: loop longer than 30 seconds"},
        {R"({"version":1,"effects":{"m":{"wave":"sine"}},"music":{"m":{"tracks":[{"instrument":"i","notes":"C4"}]}}})", "music.m: a clip of this name exists already"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SynthPresets p;
        try {
            p.LoadText(c.text, "bad.json");
            ADD_FAILURE() << "accepted";
        } catch (const SynthPresetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_TRUE(p.effects.empty() && p.music.empty());  // nothing half-loaded
    }
}

TEST(SynthPresetsTest, FolderChecksInstrumentsAcrossFilesAndLeavesTheLibraryAlone) {
    // The process id keeps test processes that run side by side out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("synth_presets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the folder is loaded.
    const auto write = [&](const char* file, const char* text) { std::ofstream(dir / file) << text; };
    write("a.json", R"({"version":1,"effects":{"blip":{"wave":"square"}}})");
    write("b.json", R"({"version":1,"music":{"song":{"tracks":[{"instrument":"organ","notes":"C4:4"}]}}})");
    AudioClipLibrary lib;
    try {
        lib.LoadSynthFolder(dir);
        ADD_FAILURE() << "accepted";
    } catch (const SynthPresetError& e) {
        EXPECT_NE(std::string(e.what()).find("b.json: music.song.tracks[0].instrument: unknown instrument \"organ\""), std::string::npos) << e.what();
    }
    // a.json is valid by itself, but its blip must not be here either: a folder is taken whole or
    // not at all.
    EXPECT_TRUE(lib.names().empty());

    // The instrument now comes from a file whose name sorts after the one that uses it, so the
    // lookup must not depend on file order.
    write("c.json", R"({"version":1,"instruments":{"organ":{"wave":"sine"}}})");
    lib.LoadSynthFolder(dir);
    EXPECT_EQ(lib.names(), (std::vector<std::string>{"blip", "song"}));
    // b.json gives no bpm, so this also pins the default tempo: 4 steps * 15 / 120 = 0.5 seconds.
    EXPECT_NEAR(lib.Find("song")->length(), 0.5f, 1e-4f);
    std::filesystem::remove_all(dir);

    EXPECT_THROW(lib.LoadSynthFolder(dir), SynthPresetError);  // a missing folder
}

}  // namespace
