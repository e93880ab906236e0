/*
 * Assembles the lobby shown before a race: camera, backdrop, nickname panel, buttons, the
 * MultiplayerMenu object and the opponent service. The buttons call the lobby through checked
 * Refs, while the nickname field and the service point at each other. That mutual link sets the
 * order at the end: the service object stays inactive until both sides are connected.
 */
#include "game/scenes/MultiplayerMenuScene.h"

#include <string>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/InputField.h"
#include "game/art/Skins.h"
#include "game/audio/ButtonSound.h"
#include "game/leaderboard/NickInputField.h"
#include "game/level/LevelRig.h"
#include "game/race/MultiplayerMenu.h"
#include "game/race/PseudoMultiPlayer.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/LeaderboardScene.h"
#include "game/scenes/SceneAssets.h"

using engine::GameObject;
using engine::Vector2;
using H = HudTemplates;

namespace {

constexpr Vector2 kCenter{0.5f, 0.5f}, kTop{0.5f, 1}, kBottom{0.5f, 0}, kTopLeft{0, 1}, kTopRight{1, 1};
constexpr engine::Color kInk{0.2f, 0.16f, 0.1f, 1};
constexpr engine::Color kSoftInk{0.45f, 0.36f, 0.25f, 1};
constexpr engine::Color kCaution{0.78f, 0.16f, 0.1f, 1};

// Lays the caption over a button that has no icon, in a box 30 smaller each way. The default font
// suits the 240 by 120 buttons; the smaller EDIT button passes 40 instead.
engine::ui::Button* CaptionButton(GameObject* parent, const std::string& name, const char* sprite, const std::string& caption,
                                  Vector2 anchor, Vector2 at, Vector2 size, int fontSize = 52) {
    engine::ui::Button* b = H::ButtonWith(parent, name, sprite, "", anchor, at, size);
    H::Label(b->gameObject(), name + "Caption", caption, kCenter, {0, 4}, {size.x - 30, size.y - 30}, fontSize);
    return b;
}

// Plays the click sound, then runs the given action. The action is copied into the listener, so it
// may capture Refs by value but must not capture locals of Build by reference, since those are
// gone by the time of a click.
template <class F>
void OnClick(engine::ui::Button* button, F call) {
    button->onClick.AddListener([call] {
        ButtonSound::PlayYes();
        call();
    });
}

}  // namespace

void MultiplayerMenuScene::Build() {
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform().SetPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographicSize = LevelRig::kOrthographicSize;

    // The backdrop's parent is what the lobby scales and moves to fit the screen.
    GameObject* backParent = GameObject::Create("Background");
    GameObject* back = GameObject::Create("Backdrop", backParent);
    auto* backRenderer = back->AddComponent<engine::SpriteRenderer>();
    backRenderer->SetSprite("sky_meadow");
    backRenderer->sortingOrder = -10;

    GameObject* canvas = H::Canvas("LobbyCanvas", 0);
    GameObject* panel = H::Picture(canvas, "PnlLobby", "ui_panel", kCenter, {0, 20}, {1100, 820})->gameObject();
    H::Label(panel, "LblLobbyTitle", "RACE", kTop, {0, -50}, {900, 110}, 90, kInk);
    H::Label(panel, "LblLobbyHint", "Win the race, take 20 coins!", kTop, {0, -165}, {1000, 60}, 40, kSoftInk);
    H::Label(panel, "LblNickCaption", "YOUR NICKNAME", kTop, {0, -250}, {800, 60}, 40, kSoftInk);

    engine::ui::Image* box = H::Picture(panel, "InpNick", "ui_panel_dark", kTop, {-40, -310}, {680, 120});
    // The box is the input field's own picture, so it has to accept pointer hits for a tap to
    // reach the field.
    box->raycastTarget = true;
    auto* input = box->gameObject()->AddComponent<engine::ui::InputField>();
    engine::ui::Text* shown = H::Label(box->gameObject(), "InpNickText", "", kCenter, {0, 2}, {600, 90}, 56);
    input->textComponent = shown;
    // The hint fills the same rectangle as the typed text and is half transparent, so it reads as
    // a placeholder and not as a name.
    engine::ui::Text* hint = H::Label(box->gameObject(), "InpNickHint", "tap to type", kCenter, {0, 2}, {600, 90}, 44, {1, 1, 1, 0.45f});
    input->placeholder = hint;
    engine::ui::Text* caution = H::Label(panel, "LblCaution", "", kTop, {0, -450}, {1000, 60}, 36, kCaution);
    auto* nick = box->gameObject()->AddComponent<leaderboard::NickInputField>();
    nick->inpField = input;
    nick->lblCaution = caution;
    // The race scene sizes its name labels for twelve characters, so raising this limit calls for
    // a wider label there.
    nick->maxChars = kNickChars;
    engine::ui::Button* edit = CaptionButton(panel, "BtnEditNick", "ui_button_blue", "EDIT", kTop, {360, -310}, {180, 110}, 40);
    // Wired directly and not through OnClick, so this button adds no click sound here.
    edit->onClick.AddListener(nick, &leaderboard::NickInputField::ActivateInput);

    // The loading worm crawls beside the play button while an opponent is looked for.
    engine::ui::Image* worm = H::Picture(panel, "LoadingWorm", game::art::Skins::List().front().unbent, kBottom, {-330, 95}, {180, 96});
    auto* wormAnim = worm->gameObject()->AddComponent<engine::Animator>();
    wormAnim->SetData(engine::AnimationLibrary::LoadAnimator((AssetsFolder() / "anim" / "loading_worm.json").string()));

    engine::ui::Button* play = H::ButtonWith(panel, "BtnPlay", "ui_button_green", "ui_icon_play", kBottom, {0, 60}, {380, 150});
    engine::ui::Button* back2 = CaptionButton(canvas, "BtnBack", "ui_button_red", "BACK", kTopLeft, {30, -30}, {240, 120});
    engine::ui::Button* bests = CaptionButton(canvas, "BtnLeaderboard", "ui_button_blue", "BEST", kTopRight, {-30, -30}, {240, 120});

    auto* lobby = GameObject::Create("MultiplayerMenu")->AddComponent<MultiplayerMenu>();
    lobby->cam = camera;
    lobby->background = backRenderer;
    lobby->music = engine::AudioClipLibrary::Main().Find("music_title");
    lobby->loadingWorm = wormAnim;
    // The lobby is held as a Ref and tested at each click, so a click that comes after the lobby
    // is gone does nothing. The leaderboard button needs no such test, as its action uses no lobby
    // object.
    OnClick(play, [l = engine::Ref<MultiplayerMenu>(lobby)] {
        if (l) l->Play();
    });
    OnClick(back2, [l = engine::Ref<MultiplayerMenu>(lobby)] {
        if (l) l->Exit();
    });
    OnClick(bests, [] { LeaderboardScene::Open(); });

    // The service is set up before it is created: its creation fills the field.
    GameObject* serviceObject = GameObject::Create("PseudoMultiPlayer");
    // Switched off before the component is added and on again only after db, nick and the
    // validator link are set. Activating it earlier would let the service start without its name
    // list or the field it fills.
    serviceObject->SetActive(false);
    auto* service = serviceObject->AddComponent<PseudoMultiPlayer>();
    service->db = AssetsFolder() / "names" / "nicknames.txt";
    service->nick = nick;
    // The field checks names through the service object, and the service writes to the field, so
    // both directions must be set before activation.
    nick->validator = serviceObject;
    serviceObject->SetActive(true);
    AddSoundLibrary();
}
