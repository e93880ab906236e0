// The sound the program writes with --render-audio, measured: a clip by name, and ten seconds of
// what the map and a level play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/App.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "tests/engine/platform/TempFolder.h"

namespace {

const std::string kAssets = std::string(INCHWORM_SOURCE_DIR) + "/assets";

// Runs the program in-process with these options and returns its exit code, which tells a render
// from a refusal below. Logging to stderr is switched off and whatever is still written there is
// captured and dropped, so expected refusals don't clutter the test output; logging is switched on
// again before returning.
int Render(const TempFolder& tmp, const std::string& what, const std::filesystem::path& out, std::optional<int> level = {}) {
    inchworm::AppOptions o;
    o.dataDir = (tmp / "data").string();
    o.assetsDir = kAssets;
    o.renderAudio = what;
    o.audioOut = out.string();
    o.seconds = 10;
    o.level = level;
    engine::Log::SetStderr(false);
    testing::internal::CaptureStderr();
    const int code = inchworm::RunApp(o);
    testing::internal::GetCapturedStderr();
    engine::Log::SetStderr(true);
    return code;
}

TEST(RenderAudio, WritesANamedClipAsItIsMadeAndRefusesAnUnknownName) {
    TempFolder tmp;
    ASSERT_EQ(Render(tmp, "worm_death", tmp / "death.wav"), 0);
    engine::WavData wav;
    std::string error;
    ASSERT_TRUE(engine::WavFile::Read(tmp / "death.wav", &wav, &error)) << error;
    engine::AudioClipLibrary lib;
    lib.LoadSynthFolder(kAssets + "/sfx");
    const auto clip = lib.Find("worm_death");
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.rate, clip->frequency());
    // The lengths must match first, since the loop indexes the clip by the length of the file. A
    // sample may then differ by 1/32767, one step of a signed 16-bit value.
    ASSERT_EQ(wav.samples.size(), clip->data().size());
    for (size_t i = 0; i < wav.samples.size(); ++i) ASSERT_NEAR(wav.samples[i], clip->data()[i], 1.0f / 32767) << i;

    // An unknown clip gives exactly 2, an unknown mix just a nonzero code; either way no file may
    // be left at the output path.
    EXPECT_EQ(Render(tmp, "worm_life", tmp / "no.wav"), 2);
    EXPECT_FALSE(std::filesystem::exists(tmp / "no.wav"));
    EXPECT_NE(Render(tmp, "mix:Nowhere", tmp / "no.wav"), 0);
    EXPECT_FALSE(std::filesystem::exists(tmp / "no.wav"));
}

// Ten seconds hold the map music's loop point and the level's hazards starting and stopping.
TEST(RenderAudio, TenSecondsOfTheMapAndOfALevelAreFreeOfDcUnderTheCeilingAndWithoutClicks) {
    engine::AudioClipLibrary lib;
    lib.LoadSynthFolder(kAssets + "/sfx");
    // The largest step between neighbouring samples, used below as the limit for the mix: a bigger
    // jump there cannot come from the shape of one sound.
    float largestInWave = 0;  // of any one sound the game has
    for (const std::string& name : lib.names()) {
        const auto d = lib.Find(name)->data();
        for (size_t i = 1; i < d.size(); ++i) largestInWave = std::max(largestInWave, std::fabs(d[i] - d[i - 1]));
    }
    const struct {
        const char* what;
        std::optional<int> level;
    } runs[] = {{"mix:LevelSelect", {}}, {"mix:Game", 0}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        TempFolder tmp;
        ASSERT_EQ(Render(tmp, run.what, tmp / "mix.wav", run.level), 0);
        engine::WavData wav;
        std::string error;
        ASSERT_TRUE(engine::WavFile::Read(tmp / "mix.wav", &wav, &error)) << error;
        ASSERT_EQ(wav.channels, 2);
        // Ten seconds at 44100 frames of two channels is 882000 samples.
        ASSERT_EQ(wav.samples.size(), 2u * 10 * 44100);
        for (size_t c = 0; c < 2; ++c) {
            double sum = 0, power = 0;
            float peak = 0, jump = 0;
            // The two channels alternate, so channel 1 is read at 1, 3, 5 and so on. The previous
            // sample in time is two places back; the first has none, and i - 2 would wrap round.
            for (size_t i = c; i < wav.samples.size(); i += 2) {
                const float s = wav.samples[i];
                sum += s, power += static_cast<double>(s) * s, peak = std::max(peak, std::fabs(s));
                if (i >= 2) jump = std::max(jump, std::fabs(s - wav.samples[i - 2]));
            }
            const double n = static_cast<double>(wav.samples.size() / 2);
            EXPECT_LE(std::fabs(sum / n), 0.002);
            // One decibel below full scale: 10^(-1/20) is about 0.891.
            EXPECT_LE(peak, std::pow(10.0f, -1.0f / 20));
            EXPECT_GT(std::sqrt(power / n), 0.01);  // the music plays
            EXPECT_LE(jump, largestInWave);
        }
    }
}

}  // namespace
