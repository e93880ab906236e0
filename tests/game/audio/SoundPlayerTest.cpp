/*
 * Runs the sound and music players, the theme, the effect library and the music switch button on a
 * headless engine whose time moves only when a test runs frames. Expected states follow from clip
 * lengths counted in those frames. The players are reached through Instance(), and their on/off
 * setting goes through the preference store, which is how one test carries it across a relaunch.
 * The first group shares a fixture; the library test builds its own world and loads the real sound
 * folder.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/audio/AudioClipLibrary.h"
#include "game/audio/MainTheme.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/MusicPlayer.h"
#include "game/audio/SFXPlayer.h"
#include "game/audio/SwitchMusic.h"
#include "tests/game/audio/SoundTestWorld.h"

namespace {

// At 0.02 s a frame, clip a (0.1 s) spans 5 frames and the 0.5 s clips span 25.
constexpr float kFrame = 0.02f;

class SoundPlayerTest : public ::testing::Test {
protected:
    // Declared before the clips, so audio is initialised before they are made and shut down only
    // after these handles are released.
    SoundTestWorld world;
    engine::AudioClipPtr a = SoundTestWorld::Clip("a", 0.1f), b = SoundTestWorld::Clip("b", 0.5f),
                         c = SoundTestWorld::Clip("c", 0.5f), d = SoundTestWorld::Clip("d", 0.5f);
};

TEST_F(SoundPlayerTest, InstanceMakesOneNamedObjectAndInitialisesItOnce) {
    SFXPlayer* p = SFXPlayer::Instance();
    world.engine->RunFrames(3, kFrame);  // its Start must not initialise it again
    EXPECT_EQ(SFXPlayer::Instance(), p);
    EXPECT_EQ(p->gameObject()->name, "Singleton of SFXPlayer");
    EXPECT_EQ(engine::FindObjectsOfType<SFXPlayer>().size(), 1u);
    // The number at the end matches the stored off flag: 0 with a fresh store, 1 in the relaunch
    // test below.
    EXPECT_EQ(world.LogCount("Init SFX Player 0"), 1);
    EXPECT_EQ(p->players.size(), 1u);
    EXPECT_EQ(p->players[0]->gameObject()->name, "Player0");
}

TEST_F(SoundPlayerTest, SecondCopyRemovesItselfAndPlacedPlayerInitialisesWhenItStarts) {
    MusicPlayer* placed = engine::GameObject::Create("Music")->AddComponent<MusicPlayer>();
    MusicPlayer* extra = engine::GameObject::Create("Extra")->AddComponent<MusicPlayer>();
    EXPECT_EQ(MusicPlayer::Instance(), placed);
    world.engine->Frame(kFrame);
    // The second component is gone after that frame, so extra dangles from here on and its object
    // is looked up by name instead.
    EXPECT_EQ(engine::FindObjectsOfType<MusicPlayer>().size(), 1u);
    EXPECT_NE(engine::GameObject::Find("Extra"), nullptr);  // the object stays
    (void)extra;
    EXPECT_EQ(world.LogCount("Init Music Player 0"), 1);
    EXPECT_EQ(placed->players.size(), 1u);
}

TEST_F(SoundPlayerTest, PoolGrowsToTheMostSoundsAtOnceAndReusesFreeSources) {
    SFXPlayer* p = SFXPlayer::Instance();
    // Takes the source made at initialisation; b and c then find nothing free, so the pool grows
    // from 1 to 3.
    MyAudioSource* first = p->Play(a, false, false, 1);
    p->Play(b, false, false, 1);
    p->Play(c, false, false, 1);
    ASSERT_EQ(p->players.size(), 3u);
    // 10 frames are 0.2 s, past the end of a but short of the 0.5 s of b and c.
    world.engine->RunFrames(10, kFrame);  // a (0.1 s) has ended, b and c play on
    EXPECT_FALSE(first->isPlaying());
    EXPECT_EQ(p->Play(d, false, false, 1), first);
    EXPECT_EQ(p->players.size(), 3u);
    EXPECT_TRUE(p->IsPlaying(d));
    EXPECT_FALSE(p->IsPlaying(nullptr));
    p->Stop(d);
    EXPECT_FALSE(p->IsPlaying(d));
    EXPECT_TRUE(p->IsPlaying(b));
}

TEST_F(SoundPlayerTest, SwitchedOffPlaysSilentlyAndOnRestoresRequestedVolumes) {
    SFXPlayer* p = SFXPlayer::Instance();
    // Off comes before the sounds start, so both must begin at volume 0 while the player remembers
    // the 0.5 and 0.8 asked for.
    p->Off();
    MyAudioSource* s1 = p->Play(b, false, false, 0.5f);
    MyAudioSource* s2 = p->Play(c, true, false, 0.8f);
    EXPECT_TRUE(s1->isPlaying());
    EXPECT_EQ(s1->volume(), 0);
    EXPECT_EQ(s2->volume(), 0);
    EXPECT_TRUE(s2->loop());
    EXPECT_TRUE(p->Switch());
    EXPECT_FLOAT_EQ(s1->volume(), 0.5f);
    EXPECT_FLOAT_EQ(s2->volume(), 0.8f);
    // The default of -1 tells a missing key from a stored 0, which means on.
    EXPECT_EQ(world.store->GetInt("sfxOffOn", -1), 0);
}

TEST_F(SoundPlayerTest, SamePlayerRestartsTheSourceAlreadyHoldingTheClip) {
    MusicPlayer* p = MusicPlayer::Instance();
    p->Play(a, false, false, 1);  // busy first source, so the music goes to a second one
    engine::AudioSource* music = p->Play(b, true, true, 1);
    world.engine->RunFrames(5, kFrame);
    // Makes sure playback has moved on, or the zero below would not prove a restart.
    ASSERT_GT(music->time(), 0.05f);
    EXPECT_EQ(p->Play(b, false, true, 0.4f), music);
    EXPECT_EQ(music->time(), 0);
    EXPECT_TRUE(music->loop());  // its repeat setting is left as it was
    EXPECT_FLOAT_EQ(music->volume(), 0.4f);
    EXPECT_EQ(p->players.size(), 2u);
    p->StopAll();
    EXPECT_FALSE(p->IsPlaying(b));
}

TEST_F(SoundPlayerTest, MusicSwitchedOffStaysOffAfterARestartAndTheButtonShowsIt) {
    MusicPlayer::Instance()->Off();
    EXPECT_EQ(world.store->GetInt("musicOffOn", -1), 1);
    // Only the store survives this, so the new player can learn that it is off from nowhere else.
    world.Relaunch();

    auto on = std::make_shared<engine::Sprite>(), off = std::make_shared<engine::Sprite>();
    engine::GameObject* button = engine::GameObject::Create("MusicButton");
    auto* image = button->AddComponent<engine::ui::Image>();
    auto* sw = button->AddComponent<SwitchMusic>();
    sw->btn = image;
    sw->enabledSprite = on;
    sw->disabledSprite = off;
    // Nothing has asked for the player since the relaunch, so the button brings it up during this
    // frame.
    world.engine->Frame(kFrame);

    // The log covers both launches, but the first one wrote its line with 0, so this counts the
    // second alone.
    EXPECT_EQ(world.LogCount("Init Music Player 1"), 1);
    MusicPlayer* p = MusicPlayer::Instance();
    EXPECT_FALSE(p->isOn);
    EXPECT_EQ(image->sprite(), off);
    engine::AudioSource* s = p->Play(b, true, true, 1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->volume(), 0);
    sw->Switch();
    EXPECT_EQ(image->sprite(), on);
    EXPECT_EQ(s->volume(), 1);
}

TEST_F(SoundPlayerTest, MainThemePlaysItsThemesInTurnFromTheFirstStartOnly) {
    // Static, so a value left by earlier code would carry over; it is set before the first
    // StartPlaying().
    MainTheme::startMusic = true;
    auto* theme = engine::GameObject::Create("Theme")->AddComponent<MainTheme>();
    theme->mainThemes = {a, b};
    theme->StartPlaying();
    MusicPlayer* p = MusicPlayer::Instance();
    EXPECT_TRUE(p->IsPlaying(a));
    theme->StartPlaying();  // later calls do nothing
    // 6 frames are 0.12 s, just past the 0.1 s of a, so b has taken over.
    world.engine->RunFrames(6, kFrame);
    EXPECT_TRUE(p->IsPlaying(b));
    EXPECT_EQ(theme->_currentClip, 1);
    // 34 frames in total are 0.68 s. b ends a little after 0.6 s and the index wraps to 0, with a
    // still inside its 0.1 s.
    world.engine->RunFrames(28, kFrame);
    EXPECT_EQ(theme->_currentClip, 0);
    EXPECT_TRUE(p->IsPlaying(a));
}

}  // namespace

namespace {

TEST(SFXLibraryTest, ShippedEffectsFillEveryClipAndASecondLibraryGoes) {
    SoundTestWorld world;
    engine::AudioClipLibrary clips;
    clips.LoadSynthFolder(std::string(INCHWORM_SOURCE_DIR) + "/assets/sfx");
    auto* lib = engine::GameObject::Create("SFX")->AddComponent<SFXLibrary>();
    lib->UseGameClips(clips);
    EXPECT_EQ(SFXLibrary::instance, lib);
    for (const engine::AudioClipPtr* c : {&lib->noSFX, &lib->yesSFX, &lib->questionSFX, &lib->buySFX, &lib->wormDeath,
                                          &lib->flagUp, &lib->win, &lib->movingStone, &lib->openJar, &lib->tankSFX,
                                          &lib->plasmaFlySFX})
        EXPECT_TRUE(*c);
    EXPECT_EQ(lib->axeSFX.size(), 4u);
    EXPECT_EQ(lib->cargoSFX.size(), 6u);
    EXPECT_EQ(lib->tapSFX.size(), 4u);
    EXPECT_EQ(lib->plasmaHitSFX.size(), 2u);
    EXPECT_EQ(lib->craneSFX.size(), 1u);
    EXPECT_EQ(lib->spikesSFX.size(), 1u);
    for (const char* music : {"music_zone0", "music_zone1", "music_zone2", "music_title", "music_map"}) EXPECT_TRUE(clips.Find(music)) << music;

    // Here the whole object goes, unlike a second MusicPlayer, which removes just its component.
    engine::GameObject::Create("Another")->AddComponent<SFXLibrary>();
    world.engine->Frame(0.02f);
    EXPECT_EQ(engine::FindObjectsOfType<SFXLibrary>().size(), 1u);
    EXPECT_EQ(engine::GameObject::Find("Another"), nullptr);
}

}  // namespace
