/*
 * Builds the leaderboard screen and connects its parts. Build lays down the backdrop, the nickname
 * panel, the table of best players, the back button and the waiting panel in that order, because
 * later siblings cover earlier ones. The panel builders return the pieces that need connecting,
 * and Build then creates the client and the FirstScene controller, which need those pieces. Button
 * listeners follow, and the table and the waiting panel are hidden at the end, which leaves the
 * nickname panel showing.
 */
#include "game/scenes/LeaderboardScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "game/audio/ButtonSound.h"
#include "game/leaderboard/BestPlayers.h"
#include "game/leaderboard/FirstScene.h"
#include "game/leaderboard/LeaderBoard.h"
#include "game/leaderboard/NickDB.h"
#include "game/leaderboard/NickInputField.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/SceneAssets.h"

using engine::GameObject;
using engine::Vector2;
using H = HudTemplates;

namespace {

constexpr Vector2 kCenter{0.5f, 0.5f}, kTop{0.5f, 1}, kBottom{0.5f, 0}, kTopLeft{0, 1};
constexpr engine::Color kInk{0.2f, 0.16f, 0.1f, 1};
constexpr engine::Color kSoftInk{0.45f, 0.36f, 0.25f, 1};
constexpr int kNickChars = 16;
constexpr engine::Color kCaution{0.78f, 0.16f, 0.1f, 1};

engine::ui::Image* Blank(GameObject* parent, const std::string& name, engine::Color color) {
    // An image with no sprite, so it shows as a flat colour over the whole parent. Whether it
    // blocks taps is left to the caller.
    auto* image = H::Stretch(parent, name)->gameObject()->AddComponent<engine::ui::Image>();
    image->color = color;
    return image;
}

// A coloured button with a caption on it.
engine::ui::Button* CaptionButton(GameObject* parent, const std::string& name, const std::string& sprite, const std::string& caption,
                                  Vector2 anchor, Vector2 position, Vector2 size) {
    engine::ui::Button* b = H::ButtonWith(parent, name, sprite, "", anchor, position, size);
    // The caption is kept 40 narrower and 30 lower than the face, so on a 560 x 130 button the
    // text gets 520 x 100.
    H::Label(b->gameObject(), name + "Caption", caption, kCenter, {0, 4}, {size.x - 40, size.y - 30}, 52);
    return b;
}

engine::ui::Text* Column(GameObject* row, const std::string& name, float x, float width, engine::ui::Text::Anchor alignment) {
    // x is the offset of the column's middle from the row's middle, not of its left edge: x = -390
    // with width 120 covers -450 to -330. Label centres its text, so the alignment is replaced
    // afterwards.
    engine::ui::Text* t = H::Label(row, name, "", kCenter, {x, 0}, {width, 56}, 40, kInk);
    t->alignment = alignment;
    return t;
}

// The pieces of the nickname panel that Build has to connect later to objects which do not exist
// yet while the panel is being made.
struct MainPanel {
    GameObject* panel = nullptr;
    leaderboard::NickInputField* nick = nullptr;
    engine::ui::Text* caution = nullptr;
    engine::ui::Button* bests = nullptr;
    engine::ui::Button* play = nullptr;
};

MainPanel BuildMainPanel(GameObject* canvas) {
    MainPanel m;
    m.panel = H::Picture(canvas, "PnlMain", "ui_panel", kCenter, {0, -40}, {1000, 780})->gameObject();
    H::Label(m.panel, "LblLeaderboardTitle", "LEADERBOARD", kTop, {0, -50}, {900, 100}, 72, kInk);
    H::Label(m.panel, "LblNickCaption", "YOUR NICKNAME", kTop, {0, -170}, {800, 60}, 40, kSoftInk);

    engine::ui::Image* box = H::Picture(m.panel, "InpNick", "ui_panel_dark", kTop, {0, -230}, {680, 120});
    // Picture leaves its image deaf to taps; the input box has to receive them for the player to
    // start typing.
    box->raycastTarget = true;
    auto* input = box->gameObject()->AddComponent<engine::ui::InputField>();
    engine::ui::Text* shown = H::Label(box->gameObject(), "InpNickText", "", kCenter, {0, 2}, {600, 90}, 50);
    input->textComponent = shown;
    // The hint has the same rectangle as the typed text and is half transparent, and its normal
    // weight tells it apart from the bold entry.
    engine::ui::Text* hint = H::Label(box->gameObject(), "InpNickHint", "tap to type", kCenter, {0, 2}, {600, 90}, 44,
                                      {1, 1, 1, 0.45f});
    hint->fontStyle = engine::ui::Text::FontStyle::Normal;
    input->placeholder = hint;

    // One label with two users: the nickname field gets it here, and Build gives the same one to
    // the LeaderBoard client.
    m.caution = H::Label(m.panel, "LblCaution", "", kTop, {0, -370}, {920, 60}, 34, kCaution);
    m.nick = box->gameObject()->AddComponent<leaderboard::NickInputField>();
    m.nick->inpField = input;
    m.nick->lblCaution = m.caution;
    // The game's own names run to 12 characters ("Player" and six digits, or a list name and four);
    // a shorter limit would cut the registered name and rename the player on the next edit.
    m.nick->maxChars = kNickChars;
    // Sits just outside the box: the box ends at x = 340 and this button starts at 400 - 55 = 345.
    // It has no behaviour of its own and just activates the same input field.
    engine::ui::Button* edit = H::ButtonWith(m.panel, "BtnEditNick", "ui_button_blue_round", "", kTop, {400, -230}, {110, 110});
    H::Label(edit->gameObject(), "BtnEditNickIcon", "\u270E", kCenter, {0, 2}, {90, 90}, 60);
    edit->onClick.AddListener(m.nick, &leaderboard::NickInputField::ActivateInput);

    m.bests = CaptionButton(m.panel, "BtnBestPlayers", "ui_button_blue", "BEST PLAYERS", kBottom, {0, 210}, {560, 130});
    // Bottom anchored like the button above it: it reaches from 60 to 190, leaving 20 before
    // BtnBestPlayers begins at 210.
    m.play = H::ButtonWith(m.panel, "BtnPlay", "ui_button_green", "ui_icon_play", kBottom, {0, 60}, {360, 130});
    return m;
}

// Three columns per place: the number, the name and the score.
leaderboard::BestPlayers* BuildBestsPanel(GameObject* canvas) {
    GameObject* panel = H::Picture(canvas, "PnlBests", "ui_panel", kCenter, {0, 0}, {1100, 1040})->gameObject();
    H::Label(panel, "LblBestsTitle", "BEST PLAYERS", kTop, {0, -40}, {1000, 90}, 64, kInk);
    // The height of 620 is kRows times the row height, 10 x 62. A change to either number needs a
    // new height here, and the box with the player's own place starts only 30 below the rows.
    GameObject* rows = H::Rect(panel, "Rows", kTop, {0, -135}, {960, 620})->gameObject();
    auto* bests = panel->AddComponent<leaderboard::BestPlayers>();
    bests->useMulti = true;
    bests->parent = rows;
    constexpr float kRowHeight = 62;
    for (int i = 0; i < LeaderboardScene::kRows; ++i) {
        const std::string n = "Row" + std::to_string(i);
        // Rows hang from the top of their parent, so y falls by one row height each time: row 0 is
        // at 0 and row 9 at -558, ending at -620.
        const float y = -kRowHeight * static_cast<float>(i);
        GameObject* row = H::Rect(rows, n, kTop, {0, y}, {960, kRowHeight})->gameObject();
        // Even rows get a faint stripe. It is created before the columns so that it lies behind
        // their text, and is 4 lower than the row to leave a gap.
        if (i % 2 == 0) H::Picture(row, n + "Stripe", "ui_slot", kCenter, {0, 0}, {960, kRowHeight - 4})->color = {1, 1, 1, 0.35f};
        using A = engine::ui::Text::Anchor;
        leaderboard::BestPlayers::MultiPlace place;
        // The columns span -450 to -330, -300 to 260 and 260 to 460, inside a row that runs from
        // -480 to 480.
        place.position = Column(row, n + "Position", -390, 120, A::MiddleRight);
        place.name = Column(row, n + "Name", -20, 560, A::MiddleLeft);
        place.score = Column(row, n + "Score", 360, 200, A::MiddleRight);
        // Places are appended from the top down, so multiPlaces[i] is the row drawn i-th from the
        // top.
        bests->multiPlaces.push_back(place);
    }
    GameObject* own = H::Picture(panel, "YourPlaceBox", "ui_panel_dark", kBottom, {0, 165}, {960, 90})->gameObject();
    bests->yourPlace = H::Label(own, "LblYourPlace", "", kCenter, {0, 2}, {920, 76}, 40);
    engine::ui::Button* close = CaptionButton(panel, "BtnBestsBack", "ui_button_orange", "BACK", kBottom, {0, 30}, {340, 110});
    close->onClick.AddListener(bests, &leaderboard::BestPlayers::Hide);
    return bests;
}

// Returns the shade, the parent of everything else in the panel, so one SetActive hides it all.
// The status label goes back through the reference. The panel covers what is already on the
// canvas, so it must be built after the rest.
GameObject* BuildWaitingPanel(GameObject* canvas, engine::ui::Text*& searching) {
    engine::ui::Image* shade = Blank(canvas, "PnlLoading", {0, 0, 0, 0.55f});
    shade->raycastTarget = true;  // nothing behind it takes a tap while waiting
    GameObject* box = H::Picture(shade->gameObject(), "LoadingBox", "ui_panel", kCenter, {0, 0}, {1100, 460})->gameObject();
    H::Label(box, "LblLoadingTitle", "MULTIPLAYER", kTop, {0, -50}, {1000, 90}, 60, kInk);
    H::Picture(box, "LoadingSpinner", "ui_spinner", kCenter, {0, -10}, {120, 120});
    searching = H::Label(box, "LblSearching", "", kBottom, {0, 60}, {1060, 90}, 44, kInk);
    return shade->gameObject();
}

}  // namespace

void LeaderboardScene::Open() { engine::SceneManager::LoadScene(kName); }

void LeaderboardScene::Build() {
    auto* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<engine::Camera>();
    AddSoundLibrary();

    GameObject* canvas = H::Canvas("Canvas", 0);
    Blank(canvas, "Backdrop", {0.33f, 0.62f, 0.86f, 1});
    H::Picture(canvas, "BackdropGlow", "ui_glow", kCenter, {0, 0}, {1700, 1700})->color = {1, 1, 1, 0.35f};

    MainPanel main = BuildMainPanel(canvas);
    leaderboard::BestPlayers* bests = BuildBestsPanel(canvas);
    engine::ui::Button* back = H::ButtonWith(canvas, "BtnBack", "ui_button_orange", "ui_arrow_left", kTopLeft, {40, -40}, {150, 150});
    // A lambda with no captures, so it depends on no object of this scene when it runs.
    back->onClick.AddListener([] { engine::SceneManager::LoadScene(kLobby); });
    // Over everything else, the way back included: the wait ends only in the lobby.
    engine::ui::Text* searching = nullptr;
    GameObject* waiting = BuildWaitingPanel(canvas, searching);

    // The client first: the waiting screen's start reports through it. It survives the scene.
    GameObject* client = GameObject::Create("LeaderBoard");
    auto* names = client->AddComponent<leaderboard::NickDB>();
    names->db = AssetsFolder() / "names" / "nicknames.txt";
    auto* lb = client->AddComponent<leaderboard::LeaderBoard>();
    lb->nickDB = names;
    lb->nick = main.nick;
    lb->lblCaution = main.caution;
    // The field is given the whole client object rather than a component. This closes the loop
    // between the two: the client holds the field as nick, and the field holds the client as its
    // validator.
    main.nick->validator = client;

    auto* screen = GameObject::Create("FirstScene")->AddComponent<leaderboard::FirstScene>();
    screen->pnlMain = main.panel;
    screen->pnlBests = bests->gameObject();
    screen->pnlLoading = waiting;
    screen->lblSearching = searching;

    main.bests->onClick.AddListener(bests, &leaderboard::BestPlayers::Show);
    main.play->onClick.AddListener(screen, &leaderboard::FirstScene::Play);
    // The sound is a second listener beside each button's action. The pencil button and the
    // table's own BACK button are not in this list.
    for (engine::ui::Button* b : {main.bests, main.play, back}) b->onClick.AddListener(&ButtonSound::PlayYes);

    // Hidden once the wiring is done: the listeners and the controller already hold these objects
    // and can bring them up later.
    bests->gameObject()->SetActive(false);
    waiting->SetActive(false);
}
