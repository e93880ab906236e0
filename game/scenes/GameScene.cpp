/*
 * Assembles the level scene in code. LoadLevels reads the list and its files through the
 * ParsedLevels cache, ShippedLevels adds a template check, and BuildWorld sets up camera, flag,
 * worm and tank. Build then creates the HUD on one canvas and hands the pieces to a
 * GameController, which the buttons, the worm's death and the flag's finish call back. Creation
 * order counts: later siblings on the canvas lie in front of earlier ones, and a few panels are
 * moved to the end afterwards. The part structs carry plain pointers from the builders to the
 * wiring code and own nothing.
 */
#include "game/scenes/GameScene.h"

#include <algorithm>

#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "engine/ui/Image.h"
#include "game/art/Skins.h"
#include "game/core/Settings.h"
#include "game/level/LevelFile.h"
#include "game/level/LevelRig.h"
#include "game/audio/ButtonSound.h"
#include "game/meta/Shop.h"
#include "game/play/Flag.h"
#include "game/play/GameController.h"
#include "game/play/InGameMenu.h"
#include "game/play/Ghost.h"
#include "game/play/PauseMenu.h"
#include "game/play/ReplayBadge.h"
#include "game/play/Progress.h"
#include "game/play/Tank.h"
#include "game/play/WinMenu.h"
#include "game/play/Worm.h"
#include "engine/audio/AudioClipLibrary.h"
#include "game/audio/SFXLibrary.h"
#include "game/scenes/LevelTemplates.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/scenes/BoosterTemplates.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/WormTemplates.h"

using engine::GameObject;
using engine::Vector2;
using H = HudTemplates;

namespace {

// Anchor points with x running from 0 at the left to 1 at the right and y from 0 at the bottom to
// 1 at the top. Offsets count from the anchor, so {0, -20} at kTop lies 20 below the upper edge.
constexpr Vector2 kCenter{0.5f, 0.5f}, kTop{0.5f, 1}, kBottom{0.5f, 0}, kTopLeft{0, 1}, kTopRight{1, 1};
constexpr Vector2 kBottomLeft{0, 0}, kBottomRight{1, 0};
constexpr int kSigns = 3;

// ---- the HUD: clock, distance bar, coins and boosters, start menu, win menu

struct StartMenuParts {
    // What later steps need from the start menu: Build passes these on to the controller and wires
    // the booster buttons, and BuildShop takes the menu, the balance label and the skins button.
    InGameMenu* menu = nullptr;
    engine::ui::Text* lblBalance = nullptr;
    GameObject* btnShield = nullptr;
    GameObject* btnTank = nullptr;
    engine::ui::Button* startTouch = nullptr;
    engine::ui::Button* btnSkins = nullptr;
};

// Creates the menu and fills in its panel pointers as the pieces are made. The menu's
// gameController stays unset here, because the controller is created later; Build sets it.
StartMenuParts BuildStartMenu(GameObject* canvas) {
    StartMenuParts parts;
    GameObject* root = H::Stretch(canvas, "StartMenu")->gameObject();
    auto* menu = parts.menu = root->AddComponent<InGameMenu>();
    menu->menuName = "StartMenu";

    // The tap area lies under every panel, so the booster buttons take their own taps.
    auto* touch = H::Stretch(root, "StartTouch")->gameObject();
    // Fully transparent, since this picture is there to receive taps over the whole screen and not
    // to be seen.
    touch->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0};
    parts.startTouch = touch->AddComponent<engine::ui::Button>();
    parts.startTouch->onClick.AddListener(menu, &InGameMenu::StartPlaying);
    menu->startTouch = touch;

    auto* top = H::Stretch(root, "TopPanel");
    menu->topPanel = top;
    GameObject* header = H::Picture(top->gameObject(), "LevelBadge", "ui_panel", kTop, {0, -20}, {900, 250})->gameObject();
    menu->lblLevelNum = H::Label(header, "LblLevelNum", "LEVEL 1", kTop, {0, -20}, {800, 110}, 80, {0.2f, 0.16f, 0.1f, 1});
    H::Picture(header, "LivesIcon", "ui_heart", kCenter, {-260, -60}, {80, 80});
    menu->lblLives = H::Label(header, "LblLives", "30", kCenter, {-150, -60}, {140, 80}, 56, {0.2f, 0.16f, 0.1f, 1});
    H::Label(header, "LblDeathCaption", "DEATHS", kCenter, {90, -60}, {220, 70}, 40, {0.2f, 0.16f, 0.1f, 1});
    menu->lblDeath = H::Label(header, "LblDeath", "0", kCenter, {260, -60}, {120, 80}, 56, {0.2f, 0.16f, 0.1f, 1});

    auto* middle = H::Rect(root, "MiddlePanel", kCenter, {0, -70}, {900, 240});
    menu->middlePanel = middle;
    GameObject* times = H::Picture(middle->gameObject(), "TimesBadge", "ui_panel_dark", kCenter, {0, 0}, {900, 240})->gameObject();
    H::Label(times, "LblBestCaption", "BEST", kCenter, {-200, 55}, {300, 60}, 44);
    menu->lblYourTime = H::Label(times, "LblYourTime", "00:00", kCenter, {-200, -30}, {300, 90}, 72);
    H::Picture(times, "StarIcon", "ui_star", kCenter, {200, 55}, {70, 70});
    menu->lblStarTime = H::Label(times, "LblStarTime", "00:00", kCenter, {200, -30}, {300, 90}, 72);

    auto* bottom = H::Stretch(root, "BottomPanel");
    // BuildShop later moves this panel to the front through the menu's pointer, so it has to be
    // set before the shop is built.
    menu->bottomPanel = bottom;
    GameObject* boosters = bottom->gameObject();
    parts.btnShield = H::ButtonWith(boosters, "BtnShield", "ui_button_blue", "ui_icon_shield", kBottomLeft, {40, 24}, {220, 165})->gameObject();
    // The price is turned into text once, while the scene is built, and no pointer to the label is
    // kept; the tank's price below works the same way.
    H::Label(parts.btnShield, "LblShieldPrice", std::to_string(Settings::shieldPrice), kBottom, {0, -4}, {200, 50}, 38);
    parts.btnTank = H::ButtonWith(boosters, "BtnTank", "ui_button_orange", "ui_icon_tank", kBottomLeft, {290, 24}, {220, 165})->gameObject();
    H::Label(parts.btnTank, "LblTankPrice", std::to_string(Settings::tankPrice), kBottom, {0, -4}, {200, 50}, 38);
    H::Picture(boosters, "BalanceCoin", "ui_coin", kBottomRight, {-230, 60}, {80, 80});
    // One text object serves the menu, the shop and the controller, which each get this pointer,
    // so whichever of them writes the balance changes what the others show.
    menu->lblBalance = parts.lblBalance = H::Label(boosters, "LblBalance", "0", kBottomRight, {-60, 60}, {160, 80}, 56);
    // In the ground strip next to the balance, below the worm's path; it slides away with the boosters.
    parts.btnSkins = H::ButtonWith(boosters, "BtnSkins", "ui_button_purple", "", kBottomRight, {-330, 28}, {260, 120});
    H::Label(parts.btnSkins->gameObject(), "LblSkins", "SKINS", kCenter, {0, 4}, {230, 80}, 50);

    GameObject* tap = H::Rect(root, "StartGamePanel", kBottom, {0, 150}, {700, 170})->gameObject();
    menu->startGamePanel = tap;
    H::Picture(tap, "TapHand", "ui_tap_hand", kCenter, {-250, 0}, {140, 140});
    H::Label(tap, "LblTapToStart", "TAP TO START", kCenter, {70, 0}, {520, 100}, 64);

    GameObject* zone = H::Rect(root, "ZoneIcon", kCenter, {0, 162}, {600, 210})->gameObject();
    menu->zoneIcon = zone;
    menu->imgZoneIcon = H::Picture(zone, "ImgZoneIcon", "zone_icon_meadow", kCenter, {0, 28}, {225, 150});
    menu->lblZoneName = H::Label(zone, "LblZoneName", "", kBottom, {0, 0}, {600, 56}, 48);
    zone->SetActive(false);
    // The two lists run in parallel: position i in both belongs to zone i, so a new zone needs its
    // picture and its name at the same position.
    menu->zones = {"zone_icon_meadow", "zone_icon_canyon", "zone_icon_night"};
    menu->zonesNames = {"MEADOW", "CANYON", "NIGHT"};
    return parts;
}

// The free booster offered for a rewarded video. It lies over the start menu and covers the
// screen, so its clicks never reach the start menu's tap area beneath.
struct OfferParts {
    GameObject* panel = nullptr;
    engine::ui::Image* image = nullptr;
    engine::ui::Button* accept = nullptr;
    engine::ui::Button* refuse = nullptr;
};

// Builds the offer hidden and with the shield picture as a placeholder. The controller later
// receives the image together with the shield and tank sprites, so the same card can show either
// booster.
OfferParts BuildOfferPanel(GameObject* canvas) {
    OfferParts parts;
    parts.panel = H::Stretch(canvas, "OfferBoosterPanel")->gameObject();
    parts.panel->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0.55f};
    GameObject* card = H::Picture(parts.panel, "OfferCard", "ui_panel", kCenter, {0, 0}, {1000, 640})->gameObject();
    H::Label(card, "LblOfferTitle", "FREE BOOSTER!", kTop, {0, -40}, {900, 110}, 80, {0.2f, 0.16f, 0.1f, 1});
    parts.image = H::Picture(card, "OfferedBoosterImage", "ui_icon_shield", kCenter, {0, 80}, {190, 190});
    H::Label(card, "LblOfferHint", "WATCH A VIDEO TO GET IT", kCenter, {0, -70}, {900, 70}, 48, {0.2f, 0.16f, 0.1f, 1});
    parts.accept = H::ButtonWith(card, "BtnWatchVideo", "ui_button_green", "ui_icon_video", kBottom, {140, 30}, {240, 140});
    parts.refuse = H::ButtonWith(card, "BtnNoThanks", "ui_button_red", "", kBottom, {-140, 30}, {240, 140});
    H::Label(parts.refuse->gameObject(), "LblNoThanks", "NO", kCenter, {0, 0}, {220, 90}, 60);
    parts.panel->SetActive(false);
    return parts;
}

// ---- the skin shop: a panel over the start menu, opened by its "Skins" button

constexpr int kShopSlots = 3;
constexpr engine::Color kShopInk{0.2f, 0.16f, 0.1f, 1};

// Turns the art list into shop entries in the same order. The last field is the list's size before
// the push, which makes it the skin's own index: 0 for the first, 1 for the second. The sprites
// are looked up by name here, so the atlas has to be loaded by now.
std::vector<Shop::Skin> ShopSkins() {
    std::vector<Shop::Skin> skins;
    auto find = [](const std::string& name) { return engine::SpriteSource::Main().Find(name); };
    for (const game::art::SkinInfo& look : game::art::Skins::List())
        skins.push_back({look.name, find(look.unbent), find(look.bent), find(look.half), find(look.gray), look.price,
                         static_cast<int>(skins.size())});
    return skins;
}

// The panel lies over the whole start menu, its tap area included, so a tap in it never starts
// play; the booster strip with the balance stays in front of it, so the balance shows while the
// shop is open. The shop itself sits on an object active from the start: it dresses the worm then.
void BuildShop(GameObject* canvas, const StartMenuParts& start, GameController* controller) {
    GameObject* menuRoot = start.menu->gameObject();
    // The panel is a child of the start menu and so disappears with it, while the shop component
    // below goes on a separate child of the canvas and does not depend on the panel being open.
    engine::ui::RectTransform* panel = H::Stretch(menuRoot, "ShopPanel");
    auto* dim = panel->gameObject()->AddComponent<engine::ui::Image>();
    dim->color = {0, 0, 0, 0.55f};
    GameObject* box = H::Picture(panel->gameObject(), "ShopBox", "ui_panel", kCenter, {0, 60}, {1240, 600})->gameObject();
    H::Label(box, "LblShopTitle", "SKINS", kTop, {0, -40}, {600, 100}, 72, kShopInk);
    engine::ui::Button* close = H::ButtonWith(box, "BtnShopClose", "ui_button_red", "", kTopRight, {-30, -30}, {110, 100});
    H::Label(close->gameObject(), "LblShopClose", "X", kCenter, {0, 4}, {80, 80}, 56);

    auto* shop = GameObject::Create("SkinShop", canvas)->AddComponent<Shop>();
    shop->skins = ShopSkins();
    shop->enabledColor = {1, 1, 1, 1};
    shop->disabledColor = {0.55f, 0.55f, 0.55f, 0.45f};
    shop->lblBalance = start.lblBalance;
    shop->gameController = controller;
    // The cells are centred on the middle one: (i - 1) * 300 gives -300, 0 and 300, and a width of
    // 260 leaves gaps of 40. The 1 in that formula is the middle index of three, so changing
    // kShopSlots means changing it too.
    for (int i = 0; i < kShopSlots; ++i) {
        const std::string n = std::to_string(i);
        engine::ui::Button* cell = H::ButtonWith(box, "ShopSlot" + n, "ui_slot", "", kCenter, {(static_cast<float>(i) - 1) * 300, -40}, {260, 300});
        GameObject* c = cell->gameObject();
        Shop::Slot slot;
        slot.name = c->name;
        // The first skin's picture only fills the icon until the shop puts in its own, and the
        // price text starts empty for the same reason.
        slot.icon = H::Picture(c, "ShopSlotIcon" + n, game::art::Skins::List().front().bent, kCenter, {0, 40}, {200, 143});
        slot.coin = H::Picture(c, "ShopSlotCoin" + n, "ui_coin", kBottom, {-50, 30}, {56, 56});
        slot.price = H::Label(c, "ShopSlotPrice" + n, "", kBottom, {35, 28}, {130, 60}, 44, kShopInk);
        slot.selected = H::Picture(c, "ShopSlotFrame" + n, "ui_slot_selected", kCenter, {0, 0}, {260, 300});
        slot.cell = c;
        shop->slots.push_back(slot);
        // The index is captured by value, so each cell keeps its own slot number from 0 to 2. The
        // shop is held through a Ref and tested, so a click after the shop is gone does nothing.
        cell->onClick.AddListener([shop = engine::Ref<Shop>(shop), i] {
            if (shop) shop->SelectSkin(i);
        });
    }
    engine::ui::Button* prev = H::ButtonWith(box, "BtnShopPrev", "ui_arrow_left", "", kCenter, {-530, -40}, {120, 110});
    engine::ui::Button* next = H::ButtonWith(box, "BtnShopNext", "ui_arrow_right", "", kCenter, {530, -40}, {120, 110});
    // The shop receives the arrows' pictures, while the clicks are wired on the buttons
    // themselves.
    shop->btnPrev = prev->GetComponent<engine::ui::Image>();
    shop->btnNext = next->GetComponent<engine::ui::Image>();
    prev->onClick.AddListener(shop, &Shop::Prev);
    next->onClick.AddListener(shop, &Shop::Next);

    GameObject* panelObject = panel->gameObject();
    // This button toggles the panel, because it sits in the booster strip in front of the shop and
    // can still be tapped while the shop is open. The close button inside the box only hides it.
    start.btnSkins->onClick.AddListener([p = engine::Ref<GameObject>(panelObject)] {
        if (!p) return;
        ButtonSound::PlayYes();
        p->SetActive(!p->activeSelf());
    });
    close->onClick.AddListener([p = engine::Ref<GameObject>(panelObject)] {
        if (!p) return;
        ButtonSound::PlayYes();
        p->SetActive(false);
    });
    panelObject->SetActive(false);
    // In front of the panel: the boosters and the balance.
    start.menu->bottomPanel->transform().SetAsLastSibling();
}

// Needs the win menu instantiated with its four buttons set and a Button component on each, since
// the lookups are used without a test. The two next buttons both lead to NextLevel.
void WireWinMenu(WinMenu* menu, GameController* controller) {
    auto click = [](engine::GameObject* button) { return button->GetComponent<engine::ui::Button>(); };
    click(menu->btnRestart.get())->onClick.AddListener(controller, &GameController::Restart);
    click(menu->btnMenu.get())->onClick.AddListener(controller, &GameController::MainMenu);
    click(menu->btnNext.get())->onClick.AddListener(controller, &GameController::NextLevel);
    click(menu->btnLastNext.get())->onClick.AddListener(controller, &GameController::NextLevel);
}

// In the top right corner while a recorded attempt plays back: the badge, and under it the speed
// and the keys while the player watches one of their own attempts.
void BuildReplayBadge(GameObject* canvas) {
    // The badge ends 130 below the top edge (30 + 100), and the keys panel starts at 140, so the
    // two stack with a gap of 10.
    GameObject* badge = H::Picture(canvas, "ReplayBadge", "ui_panel_dark", kTopRight, {-40, -30}, {340, 100})->gameObject();
    H::Label(badge, "LblReplay", "REPLAY", kCenter, {0, 0}, {320, 80}, 58, {1, 0.4f, 0.35f, 1});
    GameObject* keys = H::Picture(canvas, "ReplayKeys", "ui_panel_dark", kTopRight, {-40, -140}, {540, 64})->gameObject();
    engine::ui::Text* speed = H::Label(keys, "LblReplaySpeed", "", kCenter, {0, 0}, {520, 50}, 28);
    // The component is handed both panels and the speed text. The text is empty at first, as the
    // speed is known only during playback.
    auto* shown = badge->AddComponent<ReplayBadge>();
    shown->badge = badge;
    shown->keys = keys;
    shown->lblSpeed = speed;
}

// The HUD's pause button (top left, shown while in play) and the panel it opens; the panel lies
// over everything else of the HUD.
void BuildPausePanel(GameObject* canvas, GameController* controller) {
    // The pause logic lives on an object of its own outside the canvas, so hiding the panel or the
    // pause button does not switch it off.
    auto* pause = GameObject::Create("PauseMenu")->AddComponent<PauseMenu>();
    pause->gameController = controller;
    engine::ui::Button* btnPause =
        H::ButtonWith(canvas, "BtnPause", "ui_button_purple_round", "ui_icon_pause", kTopLeft, {40, -30}, {110, 116});
    btnPause->onClick.AddListener(pause, &PauseMenu::Pause);
    pause->btnPause = btnPause->gameObject();
    btnPause->gameObject()->SetActive(false);

    GameObject* root = H::Stretch(canvas, "PausePanel")->gameObject();
    auto* shade = root->AddComponent<engine::ui::Image>();  // keeps taps from the level behind it
    shade->color = {0, 0, 0, 0.5f};
    GameObject* panel = H::Picture(root, "PauseBadge", "ui_panel", kCenter, {0, 0}, {820, 560})->gameObject();
    H::Label(panel, "LblPaused", "PAUSED", kTop, {0, -60}, {700, 100}, 72, {0.2f, 0.16f, 0.1f, 1});
    // One row of the button table. The action is a pointer to a PauseMenu method, which lets a
    // single loop create and wire every choice.
    struct Choice {
        const char* name;
        const char* sprite;
        const char* icon;
        float x;
        void (PauseMenu::*action)();
        const char* caption;
    };
    // The x values are 180 apart and symmetric about the centre. With buttons 160 wide that leaves
    // gaps of 20, so a fifth choice would need new positions and a wider panel than 820.
    const Choice choices[] = {
        {"BtnResume", "ui_button_green", "ui_icon_play", -270, &PauseMenu::Resume, "RESUME"},
        {"BtnPauseRestart", "ui_button_orange", "ui_icon_restart", -90, &PauseMenu::Restart, "RESTART"},
        {"BtnPauseMap", "ui_button_blue", "ui_icon_menu", 90, &PauseMenu::Map, "MAP"},
        {"BtnPauseSettings", "ui_button_purple", "ui_icon_gear", 270, &PauseMenu::OpenSettings, "SETTINGS"},
    };
    for (const Choice& c : choices) {
        engine::ui::Button* b = H::ButtonWith(panel, c.name, c.sprite, c.icon, kCenter, {c.x, -10}, {160, 150});
        b->onClick.AddListener(pause, c.action);
        // The caption is a child of the panel and not of the button. The button's lower edge is at
        // -10 - 75 = -85, and the caption's centre at -130 puts it clear below.
        H::Label(panel, std::string(c.name) + "Caption", c.caption, kCenter, {c.x, -130}, {180, 50}, 32, {0.2f, 0.16f, 0.1f, 1});
    }
    // Under the panel, once an attempt has ended: that attempt, to watch or to keep.
    GameObject* replay = H::Rect(root, "PauseReplayButtons", kCenter, {0, -360}, {820, 100})->gameObject();
    engine::ui::Button* watch = H::ButtonWith(replay, "BtnWatchLast", "ui_button_purple", "", kCenter, {-205, 0}, {400, 96});
    watch->onClick.AddListener(pause, &PauseMenu::WatchLast);
    H::Label(watch->gameObject(), "LblWatchLast", "WATCH LAST ATTEMPT", kCenter, {0, 2}, {380, 70}, 29);
    engine::ui::Button* save = H::ButtonWith(replay, "BtnPauseSaveReplay", "ui_button_purple", "", kCenter, {205, 0}, {400, 96});
    save->onClick.AddListener(pause, &PauseMenu::SaveReplay);
    pause->lblSaveReplay = H::Label(save->gameObject(), "LblPauseSaveReplay", "SAVE REPLAY", kCenter, {0, 2}, {380, 70}, 29);
    // The group gets its own hidden parent, so the pause menu can show or hide both replay buttons
    // with one switch, apart from the panel itself.
    pause->replayButtons = replay;
    replay->SetActive(false);
    root->SetActive(false);
    pause->panel = root;
}

}  // namespace

namespace {

// Every build of a level scene reads the whole list; parsing and checking the files is what costs,
// so each file's level is kept with the bytes it came from and parsed again only when they differ.
// Callers get copies: the generator and the designer tools change the levels they are given.
class ParsedLevels {
public:
    // Reads the file on every call and compares its bytes with the cached ones, so an edited file
    // is noticed without timestamps. A file that cannot be read or parsed is not stored, so its
    // error is worked out afresh on each call.
    static std::variant<LevelData, LevelFileError> Load(const std::filesystem::path& file) {
        auto text = LevelFile::Read(file);
        if (auto* error = std::get_if<LevelFileError>(&text)) return std::move(*error);
        const std::string key = file.string();
        std::string& bytes = std::get<std::string>(text);
        ParsedLevels& self = Instance();
        {
            // The lock also covers the copying of the level, because the return value is built
            // before the guard is released; another thread may otherwise replace or clear the
            // entry during the copy.
            const std::lock_guard lock(self.mutex_);
            if (auto it = self.levels_.find(key); it != self.levels_.end() && it->second.text == bytes) return it->second.level;
        }
        // Parsing runs without the lock, so one slow file does not hold up other threads. Two
        // threads may then parse the same file at once, and the later one simply overwrites the
        // entry.
        LevelFile::Result parsed = LevelFile::Parse(bytes, key);
        if (auto* level = std::get_if<LevelData>(&parsed)) {
            const std::lock_guard lock(self.mutex_);
            // At the limit the whole cache is dropped instead of picking single entries. Callers
            // hold copies, so the cost is parsing again and nothing they use disappears.
            if (self.levels_.size() >= kMaxFiles) self.levels_.clear();  // test folders come and go
            // The bytes are moved because parsing has finished with them, but the level is copied,
            // as the parsed result still goes to the caller.
            self.levels_.insert_or_assign(key, Entry{std::move(bytes), *level});
        }
        return parsed;
    }

private:
    // Four full lists fit, 4 * 1000 = 4000 files, so a list at its maximum length does not clear
    // the cache while it is being loaded into an empty one.
    static constexpr std::size_t kMaxFiles = 4 * GameScene::kMaxLevels;
    struct Entry {
        std::string text;
        LevelData level;
    };
    // A function-local static is created on first use, and the language makes that creation
    // thread-safe; the mutex guards the map from then on.
    static ParsedLevels& Instance() {
        static ParsedLevels cache;
        return cache;
    }
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> levels_;
};

}  // namespace

// Loads the list and then checks each level's template names. The loop condition tests the error,
// so the first bad level ends it, and clearing the list keeps the rule that an error comes with no
// levels.
std::vector<std::shared_ptr<LevelData>> GameScene::ShippedLevels() {
    GameScene::LevelList list = GameScene::LoadLevels(AssetsFolder() / "levels");
    // A cell naming a template that does not exist would stop the generator's placement there, so
    // the later flag and tank stop would never move: such a level is refused as a whole list is.
    for (size_t i = 0; list.error.empty() && i < list.levels.size(); ++i) {
        // The name can be rebuilt from the index because LoadLevels accepts an entry only when it
        // equals LevelFileName of its position.
        const std::string file = (AssetsFolder() / "levels" / LevelFileName(static_cast<int>(i))).string();
        if (auto error = LevelFile::CheckTemplates(*list.levels[i], file)) {
            list.error = error->message;
            list.levels.clear();
        }
    }
    if (!list.error.empty()) engine::Log::Error(list.error);
    // The explicit move matters: a member of a local object is not moved on return by itself, and
    // the vector of shared pointers would be copied.
    return std::move(list.levels);
}

// Creates the rig first, then hangs or places the actors in it. The flag, the stop tank and the
// worm are switched on after they are placed; the player's tank is not switched on here.
GameScene::World GameScene::BuildWorld(int zone) {
    World w;
    w.rig = LevelRig::Create();
    // The sky (its picture comes with the level) and the zone's drifting clouds hang under the camera.
    LevelTemplates::Dress(*w.rig.camera->GetComponent<engine::Camera>(), zone);

    // The flag hangs at zero offset under the rig's flag object, so moving that parent to the
    // level's end carries the picture and its component along. The stop tank below is attached in
    // the same way.
    w.flag = engine::Instantiate(*engine::Resources::Load(HudTemplates::flag), &w.rig.flag->transform())->GetComponent<Flag>();
    w.flag->transform().SetLocalPosition({0, 0, 0});
    w.flag->gameObject()->SetActive(true);
    GameObject* endTank = engine::Instantiate(*engine::Resources::Load(BoosterTemplates::kEndTank), &w.rig.stopTank->transform());
    endTank->transform().SetLocalPosition({0, 0, 0});
    endTank->SetActive(true);

    GameObject* worm = engine::Instantiate(*engine::Resources::Load(WormTemplates::kWorm));
    worm->name = "Worm";
    worm->transform().SetPosition({GameScene::kWormStartX, GameScene::kGroundTop, 0});
    worm->SetActive(true);
    w.worm = worm->GetComponent<Worm>();

    GameObject* tank = engine::Instantiate(*engine::Resources::Load(BoosterTemplates::kTank));
    tank->name = "Tank";
    tank->transform().SetPosition({GameScene::kWormStartX, GameScene::kGroundTop, 0});
    w.tank = tank->GetComponent<Tank>();
    // The tank gets its worm here because a template cannot refer to an object that exists only in
    // the scene.
    w.tank->worm = w.worm;

    // The camera keeps the ground's bottom on the view's lower edge and the worm left of centre.
    w.rig.wormCamera->target = worm;
    // With the worm standing at y = 2, the camera's y is 2 + size - 2 = size, so the lower edge of
    // the view, one size further down, falls on 0. In x the camera is 4 ahead, at 5.25 for a worm
    // at 1.25.
    w.rig.wormCamera->shift = {4, LevelRig::kOrthographicSize - GameScene::kGroundTop, -10};
    return w;
}

// Pads to at least two digits and never cuts: 7 gives "level07.json", 42 gives "level42.json" and
// 123 gives "level123.json". The index is expected to be zero or more.
std::string GameScene::LevelFileName(int index) {
    std::string digits = std::to_string(index);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return "level" + digits + ".json";
}

// All or nothing: the list file is checked field by field, then each level is loaded in order, and
// the first fault ends the work. An empty "levels" array passes and gives an empty list without an
// error.
GameScene::LevelList GameScene::LoadLevels(const std::filesystem::path& levelsFolder) {
    LevelList out;
    const std::string listFile = (levelsFolder / "levels.json").string();
    // Levels collected before the fault are dropped, so callers can rely on a non-empty error
    // meaning an empty list.
    auto fail = [&](const std::string& message) {
        out.levels.clear();
        out.error = message;
        return out;
    };
    std::ifstream in(levelsFolder / "levels.json", std::ios::binary);
    if (!in) return fail(listFile + ": cannot be read");
    std::string text;
    // One byte more than the limit is asked for, so a file of exactly 65536 bytes passes and a
    // larger one shows itself at 65537 without being read to its end. A shorter file ends the read
    // early, and gcount gives the true length.
    text.resize(kMaxListBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxListBytes) return fail(listFile + ": larger than " + std::to_string(kMaxListBytes) + " bytes");

    // The last argument turns exceptions off; malformed text comes back as a discarded value,
    // which the next check reports.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail(listFile + ": expected a JSON object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "version" && it.key() != "levels") return fail(listFile + ": " + it.key() + ": unknown field");
    // The contains test has to come first, since reading a missing key from a const JSON object is
    // undefined. A version written as 1.0 is refused too, because it is not stored as an integer.
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<long long>() != kListVersion)
        return fail(listFile + ": version: expected " + std::to_string(kListVersion));
    if (!doc.contains("levels") || !doc["levels"].is_array()) return fail(listFile + ": levels: expected a list of file names");
    const nlohmann::json& names = doc["levels"];
    if (names.size() > kMaxLevels) return fail(listFile + ": levels: more than " + std::to_string(kMaxLevels) + " levels");

    for (size_t i = 0; i < names.size(); ++i) {
        const std::string field = listFile + ": levels[" + std::to_string(i) + "]: ";
        const std::string expected = LevelFileName(static_cast<int>(i));
        // The type test guards the string conversion, which would throw on a number or null. Since
        // entry 0 must be "level00.json", entry 1 "level01.json" and so on, a gap, a duplicate or
        // a changed order is refused.
        if (!names[i].is_string() || names[i].get<std::string>() != expected)
            return fail(field + "expected \"" + expected + "\" (files are named by their index)");
        std::variant<LevelData, LevelFileError> level = ParsedLevels::Load(levelsFolder / expected);
        if (auto* error = std::get_if<LevelFileError>(&level)) return fail(error->message);
        // ParsedLevels gave out a copy, so this shared level belongs to the returned list alone
        // and changing it leaves the cache as it was.
        out.levels.push_back(std::make_shared<LevelData>(std::move(std::get<LevelData>(level))));
    }
    return out;
}

// Works in dependency order: levels and zone, the world, the HUD, the controller with its
// pointers, and at the end the listeners and the panels that need a controller.
void GameScene::Build() {
    std::vector<std::shared_ptr<LevelData>> levels = playedLevel ? std::vector{playedLevel} : ShippedLevels();
    int zone = 0;
    if (playedLevel) {
        zone = playedLevel->zone;
    } else if (!levels.empty()) {
        // The saved index may lie outside the list, for example after the list became shorter:
        // with 10 levels a saved 12 gives level 9. The empty case is excluded above because clamp
        // needs an upper bound not below the lower one.
        const int index = MyPlayerPrefs::GetValue(MyPlayerPrefs::Variables::CurrentLevel, 0);
        zone = levels[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(levels.size()) - 1))]->zone;
    }
    World world = BuildWorld(zone);

    GameObject* canvas = H::Canvas("HudCanvas", 0);
    // A dark badge under the clock keeps it readable over white clouds and the night sky alike.
    H::Picture(canvas, "TimerBadge", "ui_time_badge", kTop, {0, -30}, {270, 86});
    engine::ui::Text* lblTimer = H::Label(canvas, "LblTimer", "00:00", kTop, {28, -33}, {200, 80}, 52);
    // Beside the clock while assist slows the game: its times are not kept.
    GameObject* assistMark = H::Picture(canvas, "AssistBadge", "ui_panel_dark", kTop, {290, -38}, {290, 70})->gameObject();
    engine::ui::Text* lblAssist = H::Label(assistMark, "LblAssist", "", kCenter, {0, 0}, {270, 56}, 32, {1, 0.85f, 0.3f, 1});
    assistMark->SetActive(false);

    engine::ui::Image* bar = H::Picture(canvas, "ProgressBar", "ui_progress_back", kTop, {0, -120}, {800, 40});
    // Anchored to the middle of the bar's left end, which is the starting point of the distance
    // shown.
    auto* slider = H::Picture(bar->gameObject(), "ProgressSlider", game::art::Skins::List().front().bent, {0, 0.5f},
                              {0, 0}, {70, 50});
    auto* progress = bar->gameObject()->AddComponent<Progress>();
    progress->worm = world.worm->gameObject();
    progress->finish = world.flag->gameObject();
    progress->slider = slider->gameObject()->GetComponent<engine::ui::RectTransform>();
    progress->autoinit = false;  // measured by the controller once the level is built

    std::vector<engine::Ref<GameObject>> signs;
    // The signs form a column down the right side at y = -220, -370 and -520. They are 120 high,
    // which leaves 30 between them, and start hidden.
    for (int i = 0; i < kSigns; ++i) {
        GameObject* sign = H::Picture(canvas, "StoneSign" + std::to_string(i), "sign_rock", kTopRight,
                                      {-60, -220 - 150 * static_cast<float>(i)}, {120, 120})->gameObject();
        sign->SetActive(false);
        signs.emplace_back(sign);
    }

    // The dimming layer comes before the start menu and so lies behind it. It ignores taps, as a
    // stretched picture would otherwise catch those meant for things beneath it.
    engine::ui::Image* black = H::Stretch(canvas, "BlackPanel")->gameObject()->AddComponent<engine::ui::Image>();
    black->color = {0, 0, 0, 0.35f};
    black->raycastTarget = false;

    StartMenuParts start = BuildStartMenu(canvas);
    OfferParts offer = BuildOfferPanel(canvas);

    auto* winMenuObject = engine::Instantiate(*engine::Resources::Load(HudTemplates::winMenu), &canvas->transform());
    winMenuObject->name = "WinMenu";
    WinMenu* winMenu = winMenuObject->GetComponent<WinMenu>();

    auto* controller = GameObject::Create("GameController")->AddComponent<GameController>();
    controller->worm = world.worm;
    controller->tank = world.tank;
    controller->lblTimer = lblTimer;
    controller->startMenu = start.menu;
    // One result menu serves both finishes: its first animation celebrates the new star.
    controller->winMenu = winMenu;
    controller->winMenuStar = winMenu;
    controller->generator = world.rig.generator;
    // A played level goes straight to the generator as well as into the controller's list, where
    // it is the single entry.
    if (playedLevel) {
        controller->testLevel = true;
        world.rig.generator->levelData = playedLevel;
    }
    // The list is given away here, so code below this line must not read it; the zone was taken
    // from it earlier.
    controller->levels = std::move(levels);
    controller->progress = progress;
    controller->lblBalance = start.lblBalance;
    controller->stoneSigns = std::move(signs);
    controller->blackPanel = black->gameObject();
    controller->btnShield = start.btnShield;
    controller->btnTank = start.btnTank;
    controller->assistMark = assistMark;
    BuildReplayBadge(canvas);
    controller->lblAssist = lblAssist;
    start.menu->gameController = controller;
    controller->offerBoosterPanel = offer.panel;
    controller->offeredBoosterImage = offer.image;
    controller->offeredShield = engine::SpriteSource::Main().Find("ui_icon_shield");
    controller->offeredTank = engine::SpriteSource::Main().Find("ui_icon_tank");
    offer.accept->onClick.AddListener(controller, &GameController::BoosterForAd);
    offer.refuse->onClick.AddListener(controller, &GameController::RefuseBoosterForAd);
    GameObject* panel = offer.panel;
    // A second listener on the same button: the controller handles the refusal and this one hides
    // the panel. A plain pointer is enough because the button lies inside the panel and cannot be
    // clicked once the panel is gone.
    offer.refuse->onClick.AddListener([panel] { panel->SetActive(false); });

    // The best run, behind the worm; it carries no collider or body.
    GameObject* ghostPicture = GameObject::Create("GhostWorm");
    auto* ghostRenderer = ghostPicture->AddComponent<engine::SpriteRenderer>();
    ghostRenderer->sortingOrder = WormTemplates::kOrder - 1;
    auto* ghost = GameObject::Create("Ghost")->AddComponent<Ghost>();
    ghost->controller = controller;
    ghost->picture = ghostRenderer;
    // Indexed by zone: a missing clip ends the list rather than shifting later zones' music.
    for (int zone = 0; zone < 3; ++zone) {
        auto clip = engine::AudioClipLibrary::Main().Find("music_zone" + std::to_string(zone));
        if (!clip) break;
        controller->music.push_back(clip);
    }
    AddSoundLibrary();

    // The world reports to the controller through these events, so the worm and the flag need no
    // pointer to it from here.
    world.worm->ondeath.AddListener(controller, &GameController::OnWormDeath);
    world.flag->onFinish.AddListener(controller, &GameController::Finish);
    start.btnShield->GetComponent<engine::ui::Button>()->onClick.AddListener(controller, &GameController::Shield);
    start.btnTank->GetComponent<engine::ui::Button>()->onClick.AddListener(controller, &GameController::Tank);
    WireWinMenu(winMenu, controller);
    // The shop and the pause panel both need the controller, and the shop also needs the finished
    // start menu. The pause panel is created last and so covers what was there before it.
    BuildShop(canvas, start, controller);
    BuildPausePanel(canvas, controller);
    // The offer covers the start menu and the shop alike, boosters included.
    offer.panel->transform().SetAsLastSibling();
}
