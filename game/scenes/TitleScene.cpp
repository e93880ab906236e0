/*
 * Puts the title screen together on the canvas that the shared backdrop returns. The buttons come
 * first, then one FirstScene component on the same canvas takes the music, the button objects and
 * the links, and last the click listeners are tied to it. The listeners keep a bare pointer to
 * that component, so it has to live as long as the buttons can be clicked.
 */
#include "game/scenes/TitleScene.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Button.h"
#include "game/ads/AdsController.h"
#include "game/core/GameSettings.h"
#include "game/core/Settings.h"
#include "game/meta/FirstScene.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/TitleParts.h"

using H = HudTemplates;

namespace {

constexpr engine::Color kLabel{1, 0.99f, 0.95f, 1};

// Passes an empty icon name and adds the words as a child label instead, so BtnIntro holds
// LblBtnIntro. The position counts from the bottom centre of the canvas.
engine::ui::Button* TextButton(engine::GameObject* canvas, const char* name, const char* sprite, const char* text,
                               engine::Vector2 at) {
    engine::ui::Button* b = H::ButtonWith(canvas, name, sprite, "", {0.5f, 0}, at, {300, 110});
    H::Label(b->gameObject(), std::string("Lbl") + name, text, {0.5f, 0.5f}, {0, 4}, {280, 90}, 46, kLabel);
    return b;
}

}  // namespace

void TitleScene::Build() {
    engine::GameObject* canvas = game::scenes::TitleBackdrop(0);

    engine::ui::Button* play = H::ButtonWith(canvas, "BtnPlay", "ui_button_green", "ui_icon_play", {0.5f, 0.5f}, {0, -20},
                                             {420, 160});
    engine::ui::Button* intro = TextButton(canvas, "BtnIntro", "ui_button_blue", "INTRO", {-190, 200});
    engine::ui::Button* outro = TextButton(canvas, "BtnOutro", "ui_button_purple", "THE END", {190, 200});
    engine::ui::Button* fb = H::ButtonWith(canvas, "BtnFB", "ui_icon_chat", "", {1, 0}, {-110, 110}, {140, 140});
    engine::ui::Button* vk = H::ButtonWith(canvas, "BtnVK", "ui_icon_group", "", {1, 0}, {-110, 110}, {140, 140});

    auto* title = canvas->AddComponent<FirstScene>();
    title->audio = engine::AudioClipLibrary::Main().Find("music_title");
    title->btnIntro = intro->gameObject();
    title->btnOutro = outro->gameObject();
    title->btnFB = fb->gameObject();
    title->btnVK = vk->gameObject();
    // The order of the links matters: the FB button opens entry 0 and the VK button entry 1.
    // Without installed settings the list stays as FirstScene made it.
    if (GameSettings::installed())
        title->links = {GameSettings::Get(GameSettings::socialLinkFB), GameSettings::Get(GameSettings::socialLinkVK)};
    title->hideBanner = AdsController::HideBanner;

    // A debug build opens the designers' level editor from the title; a shipped one shows no trace of it.
    engine::ui::Button* editor = TextButton(canvas, "BtnLevelEditor", "ui_button_orange", "EDITOR", {0, 200});
    // TextButton anchors to the bottom centre, so both anchors move to the bottom-left corner
    // first; {190, 110} then counts from there and replaces {0, 200}.
    editor->gameObject()->GetComponent<engine::ui::RectTransform>()->SetAnchorMin({0, 0});
    editor->gameObject()->GetComponent<engine::ui::RectTransform>()->SetAnchorMax({0, 0});
    editor->gameObject()->GetComponent<engine::ui::RectTransform>()->SetAnchoredPosition({190, 110});
    // The button and its listener are built either way; only the active flag depends on the build.
    editor->gameObject()->SetActive(Settings::isDebugBuild);
    editor->onClick.AddListener([] { engine::SceneManager::LoadScene("LevelEditor"); });

    play->onClick.AddListener(title, &FirstScene::Play);
    intro->onClick.AddListener(title, &FirstScene::PlayIntro);
    outro->onClick.AddListener(title, &FirstScene::PlayOutro);
    fb->onClick.AddListener([title] { title->GoToURL(0); });
    vk->onClick.AddListener([title] { title->GoToURL(1); });
    AddSoundLibrary();
}
