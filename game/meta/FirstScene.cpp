/*
 * Sets up the title screen from stored progress and routes its buttons to other scenes or links.
 * Start applies the debug switches before it reads the progress flags, so the buttons reflect the
 * entries as they stand after a wipe. The other methods answer button presses.
 */
#include "game/meta/FirstScene.h"

#include "engine/core/Log.h"
#include "engine/platform/LinkOpener.h"
#include "engine/platform/Locale.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/audio/ButtonSound.h"
#include "game/audio/MusicPlayer.h"
#include "game/core/CoinLedger.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/core/SceneLoader.h"

using V = MyPlayerPrefs::Variables;

void FirstScene::Start() {
    const bool russian = engine::Locale::SystemLanguage() == "Russian";
    if (btnVK) btnVK->SetActive(russian);
    if (btnFB) btnFB->SetActive(!russian);

    if (getMoney) {
        MyPlayerPrefs::Batch grant;
        // Read before it is overwritten, because the ledger takes the change and not the new
        // total: from 500 the grant records 1500.
        const int balance = MyPlayerPrefs::GetValue(V::Balance, 0);
        MyPlayerPrefs::SetValue(V::Balance, kDebugBalance);
        CoinLedger::Record("debug grant", static_cast<int64_t>(kDebugBalance) - balance);
    }
    if (deleteAll) {
        engine::PlayerPrefs::Instance().DeleteAll();
        engine::PlayerPrefs::Instance().Save();
    }

    MusicPlayer* player = MusicPlayer::Instance();
    // Music already playing this clip is left to run on, so returning to the title does not
    // restart it.
    if (!player->IsPlaying(audio)) {
        player->StopAll();
        if (audio) player->Play(audio, true, true, 1);
    }

    // The flag is static, so it outlives this object and later visits leave the stored value
    // alone.
    if (justLaunched) {
        MyPlayerPrefs::SetValue(V::DeathSeries, 5);
        justLaunched = false;
    }

    if (btnIntro) btnIntro->SetActive(MyPlayerPrefs::GetValue(V::IsTutorialPassed, false));
    if (btnOutro) btnOutro->SetActive(MyPlayerPrefs::GetValue(V::IsOutroAvaliable, false));

    if (hideBanner) hideBanner();
}

void FirstScene::Play() {
    ButtonSound::PlayYes();
    // Until the tutorial is passed, Play goes through the intro.
    const bool passed = MyPlayerPrefs::GetValue(V::IsTutorialPassed, false);
    VexoTools::Common::SceneLoader::Load(passed ? "LevelSelect" : "Intro", false);
}

void FirstScene::PlayIntro() { VexoTools::Common::SceneLoader::Load("Intro", false); }

void FirstScene::PlayOutro() { VexoTools::Common::SceneLoader::Load("Outro", false); }

void FirstScene::GoToURL(int index) {
    // Checked before the cast to size_t, which would turn a negative index into a huge one.
    if (index < 0 || index >= static_cast<int>(links.size())) {
        engine::Log::Warning("GoToURL: no link " + std::to_string(index));
        return;
    }
    // The opener refuses anything but http(s) (an empty address too) with its own log line.
    engine::LinkOpener::Open(links[static_cast<size_t>(index)]);
}
