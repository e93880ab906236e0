#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <cmath>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

using engine::Audio;
using engine::AudioClip;
using engine::AudioSource;

namespace {

// Frames of 1/64 s and a clip of exactly 0.5 s keep every sum exact in binary.
constexpr float kFrame = 1.0f / 64;

class HeadlessAudioTest : public ::testing::Test {
protected:
    void SetUp() override { Audio::Init(Audio::Backend::Headless); }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        engine::AudioListener::SetPause(false);
        Audio::Shutdown();
    }
    AudioSource& Source() {
        auto* o = engine::GameObject::Create("Player0");
        return *o->AddComponent<AudioSource>();
    }
    engine::Engine engine;
    engine::AudioClipPtr halfSecond = AudioClip::FromFloat("half", 1, 44100, std::vector<float>(22050, 0.5f));
};

TEST_F(HeadlessAudioTest, PlaysUntilItsLengthHasElapsedEvenWithTimeStopped) {
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        engine::Time::SetTimeScale(scale);
        AudioSource& s = Source();
        s.SetClip(halfSecond);
        s.Play();
        engine.RunFrames(31, kFrame);
        EXPECT_TRUE(s.isPlaying());
        EXPECT_FLOAT_EQ(s.time(), 31 * kFrame);
        engine.Frame(kFrame);
        EXPECT_FALSE(s.isPlaying());
        EXPECT_EQ(s.time(), 0);
    }
}

TEST_F(HeadlessAudioTest, LoopKeepsPlayingAndStopEndsIt) {
    AudioSource& s = Source();
    s.SetClip(halfSecond);
    s.SetLoop(true);
    s.Play();
    engine.RunFrames(64 * 3 + 8, kFrame);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 8 * kFrame);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    engine.Frame(kFrame);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(HeadlessAudioTest, PlayAgainRestartsFromTheBeginning) {
    AudioSource& s = Source();
    s.SetClip(halfSecond);
    s.Play();
    engine.RunFrames(20, kFrame);
    s.Play();
    EXPECT_EQ(s.time(), 0);
    engine.RunFrames(31, kFrame);
    EXPECT_TRUE(s.isPlaying());  // would have ended 20 frames ago without the restart
    engine.Frame(kFrame);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(HeadlessAudioTest, NoClipDeactivationAndPauseKeepItQuiet) {
    AudioSource& s = Source();
    s.Play();
    EXPECT_FALSE(s.isPlaying());

    s.SetClip(halfSecond);
    s.Play();
    s.gameObject()->SetActive(false);
    EXPECT_FALSE(s.isPlaying());
    s.Play();  // an inactive source stays silent
    EXPECT_FALSE(s.isPlaying());

    s.gameObject()->SetActive(true);
    s.Play();
    engine.RunFrames(16, kFrame);
    engine::AudioListener::SetPause(true);
    engine.RunFrames(100, kFrame);
    EXPECT_FLOAT_EQ(s.time(), 16 * kFrame);
    engine::AudioListener::SetPause(false);
    engine.RunFrames(15, kFrame);
    EXPECT_TRUE(s.isPlaying());
    engine.Frame(kFrame);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(HeadlessAudioTest, TemplateCopiesKeepSettingsButNotTheSound) {
    AudioSource& s = Source();
    s.SetClip(halfSecond);
    s.SetVolume(0.25f);
    s.SetLoop(true);
    s.Play();
    auto* copy = engine::Instantiate(*s.gameObject())->GetComponent<AudioSource>();
    EXPECT_EQ(copy->clip(), halfSecond);
    EXPECT_EQ(copy->volume(), 0.25f);
    EXPECT_TRUE(copy->loop());
    EXPECT_FALSE(copy->isPlaying());
    copy->Play();
    s.Stop();
    EXPECT_TRUE(copy->isPlaying());
}

engine::AudioClipPtr Sine(float hz, float amplitude, int frames) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = amplitude * std::sin(6.2831853f * hz * static_cast<float>(i) / 44100);
    return AudioClip::FromFloat("sine", 1, 44100, std::move(s));
}

float LargestStep(const std::vector<float>& stereo) {
    float step = 0;
    for (size_t i = 2; i < stereo.size(); ++i) step = std::max(step, std::fabs(stereo[i] - stereo[i - 2]));
    return step;
}

// Below the ceiling the mix is the voices' sum under the bus headroom, delayed by the limiter's
// look-ahead; a voice fades
// in, ends with its clip, and one cut off mid-sound fades out as a tail instead of clicking.
TEST(MixerTest, MixesClipsAtTheirVolumeAndStartsAndStopsWithoutAJump) {
    engine::Mixer m;
    auto clip = Sine(1000, 0.4f, 4410);
    const engine::VoiceId a = m.Create(), b = m.Create();
    m.Play(a, clip, false, 0.5f);
    m.Play(b, clip, false, 1.0f);
    std::vector<float> out(2 * 4410 + 2 * 200, 9.0f);
    m.Mix(out.data(), 4410 + 200, 44100);
    const int delay = engine::Mixer::kLookaheadFrames - 1;
    for (int i = 1000; i < 4410; i += 37) {
        EXPECT_NEAR(out[2 * static_cast<size_t>(i + delay)], 1.5f * engine::Mixer::kHeadroom * clip->data()[static_cast<size_t>(i)], 0.02f) << i;
        EXPECT_EQ(out[2 * static_cast<size_t>(i + delay)], out[2 * static_cast<size_t>(i + delay) + 1]);
    }
    EXPECT_NEAR(out[2 * (4410 + 199)], 0.0f, 0.01f);  // past the end
    EXPECT_FALSE(m.IsPlaying(a));
    EXPECT_LE(LargestStep(out), engine::Mixer::kHeadroom * 1.5f * 0.4f * 6.2831853f * 1000 / 44100 * 1.05f);  // no step beyond the wave's own

    // Cut mid-sound: no longer playing at once, heard fading out, silent a few milliseconds later.
    auto loop = Sine(1000, 0.8f, 441);
    m.Play(a, loop, true, 1.0f);
    std::vector<float> cut(2 * 3000);
    m.Mix(cut.data(), 1000, 44100);
    m.Stop(a);
    EXPECT_FALSE(m.IsPlaying(a));
    m.Mix(cut.data() + 2000, 2000, 44100);
    EXPECT_LE(LargestStep(cut), engine::Mixer::kHeadroom * 0.8f * 6.2831853f * 1000 / 44100 * 1.05f);
    EXPECT_GT(std::fabs(cut[2 * 1100]) + std::fabs(cut[2 * 1105]), 0.05f);  // the tail sounds...
    for (size_t i = 2 * 1500; i < cut.size(); ++i) EXPECT_NEAR(cut[i], 0.0f, 0.01f);  // ...then goes

    // A pause likewise fades the mix out, and holds the voice where it was.
    m.Play(a, loop, true, 1.0f);
    m.Mix(cut.data(), 1000, 44100);
    m.SetPaused(true);
    m.Mix(cut.data() + 2000, 2000, 44100);
    EXPECT_TRUE(m.IsPlaying(a));
    EXPECT_LE(LargestStep(cut), engine::Mixer::kHeadroom * 0.8f * 6.2831853f * 1000 / 44100 * 1.05f);
    for (size_t i = 2 * 1500; i < cut.size(); ++i) EXPECT_NEAR(cut[i], 0.0f, 0.01f);
    const double held = m.Time(a);
    m.Mix(cut.data(), 1000, 44100);
    EXPECT_EQ(m.Time(a), held);
    m.SetPaused(false);

    m.Release(a);
    const engine::VoiceId reused = m.Create();
    EXPECT_EQ(reused.index, a.index);
    EXPECT_FALSE(m.IsPlaying(a));  // the old handle stays dead
    m.Play(a, clip, false, 1);
    EXPECT_FALSE(m.IsPlaying(reused));
}

// Far more than the ceiling allows: turned down smoothly, never flattened at the top.
TEST(MixerTest, LimiterHoldsALoudMixUnderTheCeilingWithoutClipping) {
    engine::Mixer m;
    auto clip = Sine(1000, 0.8f, 441);
    for (int i = 0; i < 6; ++i) m.Play(m.Create(), clip, true, 1.0f);
    std::vector<float> out(2 * 8820);
    for (int done = 0; done < 8820; done += 1024) m.Mix(out.data() + 2 * done, std::min(1024, 8820 - done), 44100);
    float peak = 0;
    int flat = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        peak = std::max(peak, std::fabs(out[i]));
        if (i >= 4 && std::fabs(out[i] - out[i - 2]) < 1e-5f && std::fabs(out[i - 2] - out[i - 4]) < 1e-5f && std::fabs(out[i]) > 0.5f) ++flat;
    }
    EXPECT_LE(peak, engine::Mixer::kCeiling);
    EXPECT_GT(peak, 0.8f * engine::Mixer::kCeiling);
    EXPECT_EQ(flat, 0);
}

// A deferred clip is rendered only where it is heard: never by a mixer that only keeps time, at
// Play by an offline one, and on a worker by a device mixer, whose voice waits at its start.
TEST(MixerTest, DeferredClipsRenderOnlyWhereTheyAreHeard) {
    std::atomic<int> renders{0};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const auto make = [&](bool gated) {
        return AudioClip::Deferred("loop", 1, 44100, 4410, [&renders, released, gated] {
            if (gated) released.wait();
            ++renders;
            return std::vector<float>(100, 0.5f);  // short: the rest is silence
        });
    };
    {
        engine::Mixer m;
        m.SetRendering(engine::Mixer::Rendering::Never);
        auto clip = make(false);
        const engine::VoiceId v = m.Create();
        m.Play(v, clip, true, 1);
        m.Advance(0.15);
        EXPECT_TRUE(m.IsPlaying(v));
        EXPECT_NEAR(m.Time(v), 0.05, 1e-6);  // looped on its length alone
        EXPECT_EQ(renders, 0);
        EXPECT_FALSE(clip->ready());
    }
    {
        engine::Mixer m;  // offline mixing renders at Play
        auto clip = make(false);
        m.Play(m.Create(), clip, false, 1);
        EXPECT_TRUE(clip->ready());
        EXPECT_EQ(clip->data().size(), 4410u);
        EXPECT_EQ(clip->data()[99], 0.5f);
        EXPECT_EQ(clip->data()[100], 0.0f);
    }
    renders = 0;
    engine::Mixer m;
    m.SetRendering(engine::Mixer::Rendering::Background);
    auto clip = make(true);
    const engine::VoiceId v = m.Create();
    m.Play(v, clip, false, 1);  // returns while the worker waits
    std::vector<float> out(2 * 512, 1.0f);
    m.Mix(out.data(), 512, 44100);
    EXPECT_EQ(m.Time(v), 0.0);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0; }));
    release.set_value();
    clip->data();  // waits for the worker
    EXPECT_EQ(renders, 1);
    m.Mix(out.data(), 512, 44100);
    EXPECT_NEAR(m.Time(v), 512.0 / 44100, 1e-9);
}

// The library gives back the samples of music no one holds, and a clip sounded again is made
// again to the same samples; one a voice still plays, or a plain clip, keeps its samples.
TEST(MixerTest, UnheldDeferredClipsGiveBackTheirSamples) {
    std::atomic<int> renders{0};
    engine::AudioClipLibrary library;
    library.Add(AudioClip::Deferred("music", 1, 44100, 4410, [&renders] {
        ++renders;
        return std::vector<float>(4410, 0.25f);
    }));
    library.Add(AudioClip::FromFloat("effect", 1, 44100, std::vector<float>(10, 0.5f)));
    EXPECT_EQ(library.ReleaseUnused(), 0);  // nothing made yet

    {
        engine::Mixer m;
        m.SetRendering(engine::Mixer::Rendering::Background);  // made on a worker, as on a device
        m.Play(m.Create(), library.Find("music"), true, 1);
        library.Find("music")->data();
        EXPECT_EQ(library.ReleaseUnused(), 0);  // the voice still holds it
        EXPECT_TRUE(library.Find("music")->ready());
    }
    EXPECT_EQ(library.ReleaseUnused(), 1);
    EXPECT_FALSE(library.Find("music")->ready());
    EXPECT_TRUE(library.Find("effect")->ready());
    EXPECT_EQ(renders, 1);

    const auto again = library.Find("music")->data();
    EXPECT_EQ(renders, 2);
    ASSERT_EQ(again.size(), 4410u);
    EXPECT_EQ(again[4409], 0.25f);
}

TEST(AudioDeviceTest, OpensOrFallsBackAndPlaysWithoutFault) {
    engine::Engine engine;
    const Audio::Backend b = Audio::Init(Audio::Backend::Device);
    EXPECT_EQ(Audio::backend(), b);
    auto* s = engine::GameObject::Create("p")->AddComponent<AudioSource>();
    s->SetClip(AudioClip::FromInt16("tone", 1, 22050, std::vector<int16_t>(2205, 1000)));
    s->Play();
    s->SetVolume(0.5f);
    s->Stop();
    Audio::Shutdown();
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
