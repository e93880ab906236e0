/*
 * Fits the menu background to the screen and starts a race against a randomly picked opponent.
 * Play launches Playing, which requests a user, waits frame by frame until OnRandomUsersFound has
 * filled opponent, stores the name and score in PlayerPrefs and loads the race. MultiplayerLevel
 * reads the name back under the same key.
 */
#include "game/race/MultiplayerMenu.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "game/audio/MusicPlayer.h"
#include "game/core/SceneLoader.h"
#include "game/race/MultiplayerLevel.h"
#include "game/race/PseudoMultiPlayer.h"

using engine::Log::FloatText;

void MultiplayerMenu::Start() {
    if (loadingWorm) loadingWorm->Play(kLoadingWormState);
    if (music) {
        MusicPlayer* player = MusicPlayer::Instance();
        if (!player->IsPlaying(music)) {
            player->StopAll();
            player->Play(music, true, true, 1);
        }
    }
    Resize();
}

void MultiplayerMenu::Resize() {
    engine::Camera* camera = cam.get();
    engine::SpriteRenderer* back = background.get();
    if (!camera || !back || !back->gameObject()->transform().parent()) return;
    const float sw = static_cast<float>(engine::Screen::width()), sh = static_cast<float>(engine::Screen::height());
    if (sw <= 0 || sh <= 0) return;
    const float H = 2 * camera->orthographicSize;
    const float W = H * sw / sh;
    const float width = back->bounds().width;
    if (width <= 0) return;
    engine::Transform& parent = *back->gameObject()->transform().parent();
    // Scales the background to the view's width plus 0.1 percent. An orthographicSize of 5 on a
    // 1920 by 1080 screen gives H = 10 and W = 17.78, so a 16 wide background gets a factor of
    // about 1.112.
    const float factor = W * 1.001f / width;
    parent.SetLocalScale(parent.localScale() * factor);
    // Read again because the new scale has changed the height used below.
    const engine::Rect fitted = back->bounds();
    engine::Log::Info("Screen " + FloatText(sw) + " " + FloatText(sh) + " " + FloatText(sw / sh));
    engine::Log::Info("Viewport " + FloatText(H) + " " + FloatText(W));
    engine::Log::Info("Back  " + FloatText(fitted.width) + " " + FloatText(fitted.height) + " " + FloatText(factor));
    // For a background centred on its parent and a camera at y 0, this lines up the top edges: a
    // fitted height of 12 with H = 10 gives y = -1.
    parent.SetPosition({0, (H - fitted.height) / 2, 0});
}

void MultiplayerMenu::Play() {
    if (starting) return;
    starting = true;
    StartCoroutine(Playing());
}

engine::Routine MultiplayerMenu::Playing() {
    // Cleared before the request, so a callback that runs inside GetRandomUsers does not have its
    // result wiped.
    opponent.reset();
    engine::Ref<MultiplayerMenu> self(this);
    PseudoMultiPlayer::GetRandomUsers(1, [self](const std::vector<PseudoUser>& users) {
        if (self) self->OnRandomUsersFound(users);
    });
    if (loadingWorm) loadingWorm->Play(kLoadingWormState);
    while (!opponent) co_await engine::NextFrame{};
    engine::PlayerPrefs& prefs = engine::PlayerPrefs::Instance();
    prefs.SetString(MultiplayerLevel::kOpponentKey, opponent->name);
    prefs.SetInt(MultiplayerLevel::kOpponentScoreKey, opponent->score);
    VexoTools::Common::SceneLoader::Load("MultiplayerLevel", true);
}

void MultiplayerMenu::OnRandomUsersFound(const std::vector<PseudoUser>& users) {
    if (!users.empty()) opponent = users.front();
}

void MultiplayerMenu::Exit() { engine::SceneManager::LoadScene("LevelSelect"); }
