#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/Audio.h"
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

TEST(MixerTest, MixesClipsAtTheirVolumeUntilTheyEnd) {
    engine::Mixer m;
    auto clip = AudioClip::FromFloat("c", 2, 44100, {0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f});
    const engine::VoiceId a = m.Create(), b = m.Create();
    m.Play(a, clip, false, 0.5f);
    m.Play(b, clip, false, 1.0f);
    std::vector<float> out(2 * 4, 9.0f);
    m.Mix(out.data(), 4, 44100);
    EXPECT_FLOAT_EQ(out[0], 0.75f);
    EXPECT_FLOAT_EQ(out[1], -0.75f);
    EXPECT_FLOAT_EQ(out[6], 0.0f);  // the fourth frame is past the end
    EXPECT_FALSE(m.IsPlaying(a));
    m.Release(a);
    const engine::VoiceId reused = m.Create();
    EXPECT_EQ(reused.index, a.index);
    EXPECT_FALSE(m.IsPlaying(a));  // the old handle stays dead
    m.Play(a, clip, false, 1);
    EXPECT_FALSE(m.IsPlaying(reused));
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
