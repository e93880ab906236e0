/*
 * Builds the level map screen object by object and connects it to the components that run it.
 * Build works from back to front, since later canvas children lie over earlier ones: the scrolling
 * map with its road points and worm, the counters, the jar buttons and panels, then the no-lives
 * panel and the input block. The helpers return pointers to what they create, and these end up in
 * the fields of LevelSelect and JarController, which share one balance label. LevelSelect is added
 * last because it is given pieces from all the earlier steps. An error in the level list or an
 * animation file is logged and building goes on.
 */
#include "game/scenes/LevelSelectScene.h"

#include "game/ads/AdsController.h"

#include <string>
#include <vector>

#include "engine/anim/AnimationFileError.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Armature.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "game/art/MapArt.h"
#include "game/art/Skins.h"
#include "game/audio/ButtonSound.h"
#include "game/meta/DancingWorm.h"
#include "game/meta/JarController.h"
#include "game/meta/JarKinds.h"
#include "game/meta/LevelSelect.h"
#include "game/meta/LivesRecoverer.h"
#include "game/meta/MapScroll.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/MapTemplates.h"
#include "game/scenes/SceneAssets.h"

using engine::GameObject;
using engine::Vector2;
using H = HudTemplates;
using game::art::MapArt;

namespace {

// Anchors are fractions of the parent's rectangle with y growing upwards, so {0, 1} is the top
// left corner. Offsets from a top anchor are therefore negative to move down, and offsets from a
// right anchor negative to move left.
constexpr Vector2 kCenter{0.5f, 0.5f}, kTopLeft{0, 1}, kTopRight{1, 1}, kBottomRight{1, 0};
constexpr engine::Color kInk{0.2f, 0.16f, 0.1f, 1};
constexpr float kReferenceWidth = 1920;  // the map's width on a 16:9 screen, before ResizeMap
constexpr float kBarWidth = 28;
constexpr float kHudBand = 180;  // the counters' band at the top; the map scrolls below it

// Loads the whole level list just to count it. An error does not stop the scene: it is logged, and
// the count is whatever the list still holds, so the map may get fewer icons or none.
int LevelCount() {
    GameScene::LevelList list = GameScene::LoadLevels(AssetsFolder() / "levels");
    if (!list.error.empty()) engine::Log::Error(list.error);
    return static_cast<int>(list.levels.size());
}

// Adds an image with a colour and no sprite, used both as a tint and as a surface for input. Even
// at alpha 0 it takes taps and drags, so a blank that is only decoration needs raycastTarget
// switched off by the caller.
engine::ui::Image* Blank(engine::ui::RectTransform* rect, engine::Color color) {
    auto* image = rect->gameObject()->AddComponent<engine::ui::Image>();
    image->color = color;
    return image;
}

// Carries the pieces of the scroll view from BuildMapView to Build, which hangs the points and the
// worm on the map and gives the bar to LevelSelect.
struct MapView {
    engine::ui::ScrollRect* scroll = nullptr;
    engine::ui::RectTransform* map = nullptr;
    engine::ui::Scrollbar* bar = nullptr;
};

MapView BuildMapView(GameObject* canvas) {
    MapView v;
    engine::ui::RectTransform* port = H::Stretch(canvas, "MapView");
    // Leaves the top band free: shrinking by 180 about the centre opens 90 units at both ends, and
    // moving down by 90 closes the lower gap and makes the upper one 180. Both lines have to
    // change together with kHudBand.
    port->SetSizeDelta({0, -kHudBand});
    port->SetAnchoredPosition({0, -kHudBand / 2});
    Blank(port, {0, 0, 0, 0});  // takes the drags that scroll the map
    port->gameObject()->AddComponent<engine::ui::RectMask2D>();

    // The map starts at the bottom of the view and is fitted to its picture's height at start.
    v.map = H::Rect(port->gameObject(), "Map", {0.5f, 0}, {0, 0}, {0, kReferenceWidth * MapArt::kHeight / MapArt::kWidth});
    // Anchored to both sides with a width delta of 0, the map is as wide as the view on any
    // screen. Vertically both anchors stay at 0, so the height is the size given above and not a
    // share of the view.
    v.map->SetAnchorMin({0, 0});
    v.map->SetAnchorMax({1, 0});
    v.map->gameObject()->AddComponent<engine::ui::Image>()->SetSprite(MapArt::kPicture);
    // The picture lets input through, so a drag that starts on the painted map lands on the view's
    // clear image behind it.
    v.map->gameObject()->GetComponent<engine::ui::Image>()->raycastTarget = false;

    v.scroll = port->gameObject()->AddComponent<engine::ui::ScrollRect>();
    v.scroll->content = v.map;
    v.scroll->horizontal = false;

    // With its pivot on the right edge, the bar covers the strip from 10 to 38 units off the
    // screen's right side. The race button, 60 units in, is placed to clear it.
    engine::ui::RectTransform* track = H::Rect(canvas, "MapScrollbar", {1, 0.5f}, {-10, 0}, {kBarWidth, 0});
    // The height delta is 0, so the anchors alone set the bar's length. The top one is 1 - 210 /
    // 1080, about 0.806: on a canvas 1080 units high the bar ends 210 below the top, 30 below the
    // counters' band.
    track->SetAnchorMin({1, 0.05f});
    track->SetAnchorMax({1, 1 - (kHudBand + 30) / 1080});
    track->SetPivot({1, 0.5f});
    Blank(track, {0.18f, 0.14f, 0.25f, 0.45f});
    engine::ui::RectTransform* handle = H::Stretch(track->gameObject(), "MapScrollHandle");
    // The handle takes no input of its own; presses go to the track under it, which carries the
    // Scrollbar.
    Blank(handle, {1, 0.95f, 0.85f, 0.9f})->raycastTarget = false;
    v.bar = track->gameObject()->AddComponent<engine::ui::Scrollbar>();
    v.bar->handleRect = handle;
    v.bar->direction = engine::ui::Scrollbar::Direction::TopToBottom;

    // After the scroll view, before the map: it starts in between (see MapScroll).
    auto* link = port->gameObject()->AddComponent<MapScroll>();
    link->view = v.scroll;
    link->bar = v.bar;
    return v;
}

// ---- the prize jar: the jar buttons, the panel a jar opens in and the video offer

constexpr Vector2 kBottomLeft{0, 0}, kTop{0.5f, 1}, kBottom{0.5f, 0};

// An animation file that does not load leaves its piece without data: it stands still.
template <std::shared_ptr<const engine::AnimationSet> (*Load)(const std::string&)>
std::shared_ptr<const engine::AnimationSet> LoadAnimationFile(const std::string& file) {
    // The loader is a template argument, so armatures and animators share this one handler. Only
    // AnimationFileError is caught; any other exception leaves Build with the scene half made.
    // Callers pass the result straight to SetData, null included.
    try {
        return Load((AssetsFolder() / "anim" / file).string());
    } catch (const engine::AnimationFileError& e) {
        engine::Log::Error(e.what());
        return nullptr;
    }
}

// Makes the jar's pieces first and the armature over them last. The glow comes before the body so
// that it lies behind it.
engine::Armature* BuildJarArmature(GameObject* parent) {
    GameObject* root = H::Rect(parent, "Jar", kCenter, {0, 40}, {320, 380})->gameObject();
    H::Picture(root, "JarGlow", "ui_glow", kCenter, {0, 0}, {400, 400});
    GameObject* body = H::Picture(root, "JarBody", "ui_jar_body", kCenter, {0, -40}, {250, 250})->gameObject();
    // Each kind gets two lids on the same body, a closed one in place and an "Open" one up and to
    // the right. Neither is hidden here, so a new kind in the list adds two more pieces to the
    // jar.
    for (const JarKind& kind : JarKinds::List()) {
        H::Picture(body, kind.lid, kind.lidSprite, kCenter, {0, 140}, {163, 55});
        H::Picture(body, kind.lid + "Open", kind.lidSprite, kCenter, {95, 215}, {163, 55});
    }
    auto* armature = root->AddComponent<engine::Armature>();
    armature->SetData(LoadAnimationFile<&engine::AnimationLibrary::LoadArmature>("jar.json"));
    return armature;
}

// Creates the controller first, then fills its fields while the buttons and both panels are made,
// and connects the clicks at the end. The position of a kind in JarKinds::List() is its number
// throughout, and kind 0 is treated as the free jar.
JarController* BuildJar(GameObject* canvas, engine::ui::Text* lblBalance) {
    auto* jar = GameObject::Create("JarController", canvas)->AddComponent<JarController>();

    // A column at the left edge, clear of the road and its icons, the counters and the race button:
    // the free jar at the bottom over its timer, each paid kind above it over its price.
    const std::vector<JarKind>& kinds = JarKinds::List();
    std::vector<engine::ui::Button*> buttons;
    for (size_t k = 0; k < kinds.size(); ++k) {
        const std::string& label = kinds[k].name;
        // Each kind moves up by 270. Kind 1 has its button at 100 + 270 = 370 and its price at 30
        // + 270 = 300, which leaves 70 units for a price 66 high.
        const float y = 270 * static_cast<float>(k);
        buttons.push_back(H::ButtonWith(canvas, "Btn" + label + "Jar", kinds[k].button, "", kBottomLeft, {40, 100 + y}, {150, 180}));
        // The free jar has no price; the timer badge made after the loop takes that place under
        // its button.
        if (k == 0) continue;
        GameObject* price = H::Rect(canvas, label + "JarPrice", kBottomLeft, {20, 30 + y}, {210, 66})->gameObject();
        H::Picture(price, label + "JarCoin", "ui_coin", {0, 0.5f}, {20, 0}, {56, 56});
        H::Label(price, "Lbl" + label + "JarPrice", std::to_string(kinds[k].reward.price), {1, 0.5f}, {-20, 2}, {120, 60}, 46);
    }
    // The icon animation belongs to the free jar alone, which is the first button. This needs at
    // least one kind in the list, since front() of an empty vector is undefined.
    auto* icon = buttons.front()->gameObject()->AddComponent<engine::Animator>();
    icon->SetData(LoadAnimationFile<&engine::AnimationLibrary::LoadAnimator>("jar_icon.json"));
    icon->SetEnabled(false);  // the jar animates only while it is ready
    jar->jarIcon = icon;
    GameObject* timer = H::Picture(canvas, "JarTimerBadge", "ui_time_badge", kBottomLeft, {20, 24}, {210, 66})->gameObject();
    jar->lblTimer = H::Label(timer, "LblJarTimer", "FREE", {1, 0.5f}, {-8, 2}, {150, 60}, 42);

    // The panel a jar opens in: over the whole map, so nothing behind it takes a tap.
    engine::ui::RectTransform* panel = H::Stretch(canvas, "TakePrizePanel");
    // The dimming colour also makes the panel a full-screen target for input, so its raycastTarget
    // must stay on.
    Blank(panel, {0, 0, 0, 0.6f});
    GameObject* box = H::Picture(panel->gameObject(), "TakePrizeBox", "ui_panel", kCenter, {0, 0}, {900, 820})->gameObject();
    H::Label(box, "LblPrizeJar", "PRIZE JAR", kTop, {0, -45}, {800, 100}, 72, kInk);
    jar->jar = BuildJarArmature(box);
    // Below the jar, where the open button was.
    GameObject* prize = H::Rect(box, "Prize", kCenter, {0, -265}, {700, 200})->gameObject();
    auto* appear = prize->AddComponent<engine::Animator>();
    appear->SetData(LoadAnimationFile<&engine::AnimationLibrary::LoadAnimator>("jar_prize.json"));
    jar->prize = appear;
    H::Picture(prize, "PrizeBack", "ui_panel_dark", kCenter, {0, 0}, {700, 190});
    jar->lblLivesPrize = H::Label(prize, "LblLivesPrize", "", kCenter, {-110, 0}, {190, 100}, 72);
    jar->lblLivesPrize->alignment = engine::ui::Text::Anchor::MiddleLeft;
    // The heart is a child of the lives label, and the coin below a child of the coins label, so
    // showing or hiding a label takes its icon along.
    H::Picture(jar->lblLivesPrize->gameObject(), "PrizeHeart", "ui_heart_fill", {0, 0.5f}, {-130, 0}, {110, 100});
    // The infinity sign overlaps the lives label but is a separate object under the prize, so
    // either can be shown without the other.
    jar->imgInfinity = H::Picture(prize, "ImgInfinity", "ui_infinity", kCenter, {-60, 0}, {150, 84});
    jar->lblCoinsPrize = H::Label(prize, "LblCoinsPrize", "", kCenter, {230, 0}, {190, 100}, 72);
    jar->lblCoinsPrize->alignment = engine::ui::Text::Anchor::MiddleLeft;
    H::Picture(jar->lblCoinsPrize->gameObject(), "PrizeCoin", "ui_coin", {0, 0.5f}, {-120, 0}, {96, 96});
    engine::ui::Button* open = H::ButtonWith(box, "BtnOpenJar", "ui_button_green", "", kBottom, {0, 50}, {320, 120});
    H::Label(open->gameObject(), "LblOpenJar", "OPEN", kCenter, {0, 4}, {260, 80}, 60);
    jar->btnOpenJar = open->gameObject();
    jar->takePrizePanel = panel->gameObject();
    // Hidden only after its contents are built and the controller has its pointers; the controller
    // opens it through takePrizePanel.
    panel->gameObject()->SetActive(false);

    // The offer to open the counting-down free jar for a rewarded video.
    engine::ui::RectTransform* offer = H::Stretch(canvas, "OpenJarNowPanel");
    Blank(offer, {0, 0, 0, 0.6f});
    GameObject* offerBox = H::Picture(offer->gameObject(), "OpenJarNowBox", "ui_panel", kCenter, {0, 0}, {1000, 600})->gameObject();
    H::Label(offerBox, "LblOpenJarNow", "THE JAR IS REFILLING", {0.5f, 1}, {0, -60}, {900, 100}, 64, kInk);
    H::Picture(offerBox, "OpenJarNowJar", "ui_jar", kCenter, {-280, 10}, {150, 180});
    const char* hint[] = {"WATCH A VIDEO", "TO OPEN IT NOW"};
    for (int i = 0; i < 2; ++i) {
        engine::ui::Text* line = H::Label(offerBox, "LblOpenJarNowHint" + std::to_string(i), hint[i], kCenter,
                                          {110, 40 - 60 * static_cast<float>(i)}, {560, 60}, 44, kInk);
        line->alignment = engine::ui::Text::Anchor::MiddleLeft;
    }
    // The two buttons are 300 wide and centred at -170 and 170, which leaves a gap of 40 between
    // them.
    engine::ui::Button* watch = H::ButtonWith(offerBox, "BtnWatchForJar", "ui_button_green", "ui_icon_video", {0.5f, 0}, {-170, 50}, {300, 120});
    engine::ui::Button* noThanks = H::ButtonWith(offerBox, "BtnOpenJarNowClose", "ui_button_blue", "", {0.5f, 0}, {170, 50}, {300, 120});
    H::Label(noThanks->gameObject(), "LblOpenJarNowClose", "LATER", kCenter, {0, 4}, {260, 80}, 52);
    jar->openJarNowPanel = offer->gameObject();
    offer->gameObject()->SetActive(false);

    jar->lblBalance = lblBalance;
    jar->rewards = JarKinds::Rewards();
    // Opening the free jar early is paid with a rewarded video through the ads facade.
    jar->isRewardedReady = [] { return AdsController::IsAdReady(AdsProvider::AdType::unskipablevideo); };
    jar->showRewarded = [](std::function<void(bool)> done) {
        AdsController::ShowAd(AdsProvider::AdType::unskipablevideo, std::move(done));
    };

    // Every listener copies its own index, so the second button still passes kind 1 after the loop
    // has ended. The reference is tested on each click, and a click without a controller does
    // nothing.
    for (size_t k = 0; k < buttons.size(); ++k)
        buttons[k]->onClick.AddListener([jar = engine::Ref<JarController>(jar), kind = static_cast<int>(k)] {
            if (jar) jar->ShowTakePrizePanel(kind);
        });
    open->onClick.AddListener(jar, &JarController::OpenJar);
    watch->onClick.AddListener(jar, &JarController::OpenJarNow);
    // Declining only closes the offer, so it is handled here and does not go through the
    // controller.
    noThanks->onClick.AddListener([p = engine::Ref<GameObject>(offer->gameObject())] {
        if (!p) return;
        ButtonSound::PlayYes();
        p->SetActive(false);
    });
    return jar;
}

}  // namespace

// The order of the steps matters: the sound library is added before the music is looked up in it,
// canvas children are made from back to front, and LevelSelect comes after the objects it is
// given.
void LevelSelectScene::Build() {
    AddSoundLibrary();
    auto* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<engine::Camera>();
    LivesRecoverer::Instance();  // before the map, so the lives are read when the map first asks

    GameObject* canvas = H::Canvas("MapCanvas", 0);
    MapView view = BuildMapView(canvas);
    GameObject* mapObject = view.map->gameObject();

    std::vector<engine::Ref<engine::ui::RectTransform>> points;
    // Each point is anchored at its stop's fraction of the map with no offset, so it stays on the
    // painted road when the map changes size. Names count from 1: stop 0 is "MapPoint1".
    for (int i = 0; i < MapArt::kStops; ++i) {
        const Vector2 at = MapArt::Stop(i);
        engine::ui::RectTransform* point = H::Rect(mapObject, "MapPoint" + std::to_string(i + 1), at, {0, 0}, {20, 20});
        points.emplace_back(point);
    }

    // The worm wears the first skin of the list, which therefore must not be empty. As a child of
    // the map it scrolls with the road.
    const game::art::SkinInfo& skin = game::art::Skins::List().front();
    engine::ui::Image* wormPicture = H::Picture(mapObject, "DancingWorm", skin.unbent, {0.5f, 0}, {0, 0}, {150, 80});
    wormPicture->GetComponent<engine::ui::RectTransform>()->SetPivot({0.5f, 0.35f});  // over the face, where the number was
    auto* dance = wormPicture->gameObject()->AddComponent<DancingWorm>();
    dance->image = wormPicture;
    dance->poses = {skin.unbent, skin.bent};

    // ---- counters and buttons in a band above the map, clear of the road and its icons
    engine::ui::RectTransform* band = H::Rect(canvas, "HudBand", kTopLeft, {0, 0}, {0, kHudBand});
    // Moving only the right anchor stretches the band across the screen: its width delta is 0 and
    // its height stays kHudBand.
    band->SetAnchorMax({1, 1});
    Blank(band, {0.12f, 0.09f, 0.18f, 0.6f})->raycastTarget = false;
    engine::ui::Button* back = H::ButtonWith(canvas, "BtnBack", "ui_button_blue_round", "ui_arrow_left", kTopLeft, {40, -16}, {140, 148});
    GameObject* lives = H::Rect(canvas, "LivesPanel", kTopLeft, {220, -20}, {360, 140})->gameObject();
    H::Picture(lives, "ImgHeart", "ui_heart", {0, 0.5f}, {0, 0}, {110, 100});
    // Lies exactly over ImgHeart with the same size, so wherever the vertical fill leaves the red
    // heart out, the heart beneath shows.
    engine::ui::Image* redHeart = H::Picture(lives, "RedHeart", "ui_heart_fill", {0, 0.5f}, {0, 0}, {110, 100});
    redHeart->type = engine::ui::Image::Type::Filled;
    redHeart->fillMethod = engine::ui::Image::FillMethod::Vertical;
    engine::ui::Text* plusOne = H::Label(lives, "LblPlusOne", "+1", {0, 0.5f}, {20, 0}, {70, 50}, 32);
    engine::ui::Text* lblLives = H::Label(lives, "LblLives", "x30", {0, 0.5f}, {125, 0}, {230, 90}, 64);
    lblLives->alignment = engine::ui::Text::Anchor::MiddleLeft;  // next to its heart, however many digits
    engine::ui::Text* lblNextLife = H::Label(lives, "LblNextLife", "02:00", {0, 0.5f}, {340, -4}, {190, 60}, 44, {1, 0.86f, 0.6f, 1});
    lblNextLife->alignment = engine::ui::Text::Anchor::MiddleLeft;

    engine::ui::Button* gear = H::ButtonWith(canvas, "BtnSettings", "ui_button_purple_round", "ui_icon_gear", kTopRight, {-40, -16}, {140, 148});
    GameObject* coins = H::Rect(canvas, "BalancePanel", kTopRight, {-220, -20}, {320, 140})->gameObject();
    H::Picture(coins, "ImgCoin", "ui_coin", {0, 0.5f}, {0, 0}, {96, 96});
    engine::ui::Text* lblBalance = H::Label(coins, "LblBalance", "0", {0, 0.5f}, {110, 0}, {250, 90}, 64);
    lblBalance->alignment = engine::ui::Text::Anchor::MiddleLeft;

    // Right of the road's widest swing, above the scroll bar's lower end.
    engine::ui::Button* race = H::ButtonWith(canvas, "BtnRace", "ui_button_orange_round", "", kBottomRight, {-60, 40}, {160, 168});
    H::Label(race->gameObject(), "LblRace", "RACE", kCenter, {0, 4}, {150, 60}, 40);

    // Built before the no-lives panel and the block, so those lie over the jar's panels. The
    // returned controller is not needed here: its object hangs on the canvas.
    BuildJar(canvas, lblBalance);

    // ---- the no-lives panel and the introduction's input block, over everything
    engine::ui::RectTransform* noLives = H::Stretch(canvas, "NoLivesPanel");
    Blank(noLives, {0, 0, 0, 0.55f});
    GameObject* box = H::Picture(noLives->gameObject(), "NoLivesBox", "ui_panel", kCenter, {0, 0}, {900, 560})->gameObject();
    H::Label(box, "LblNoLives", "NO LIVES LEFT", {0.5f, 1}, {0, -70}, {800, 100}, 72, kInk);
    H::Picture(box, "NoLivesHeart", "ui_heart", kCenter, {0, 45}, {140, 127});
    H::Label(box, "LblNoLivesHint", "A NEW LIFE COMES EVERY 2 MINUTES", kCenter, {0, -70}, {840, 60}, 34, kInk);
    engine::ui::Button* close = H::ButtonWith(box, "BtnNoLivesClose", "ui_button_green", "", {0.5f, 0}, {0, 50}, {280, 100});
    H::Label(close->gameObject(), "LblNoLivesClose", "OK", kCenter, {0, 0}, {200, 80}, 56);
    GameObject* noLivesPanel = noLives->gameObject();
    close->onClick.AddListener([panel = engine::Ref<GameObject>(noLivesPanel)] {
        if (panel) panel->SetActive(false);
    });
    noLivesPanel->SetActive(false);

    // Clear but still a target for input, and the last child of the canvas, so while it is active
    // it takes the taps meant for anything below. Unlike the panels it is left active here, and
    // LevelSelect gets it to switch.
    engine::ui::RectTransform* block = H::Stretch(canvas, "Block");
    Blank(block, {0, 0, 0, 0});

    // ---- the map itself, last, so the views and icons it reads at start are there
    auto* levelSelect = canvas->AddComponent<LevelSelect>();
    levelSelect->scroller = view.bar;
    levelSelect->music = engine::AudioClipLibrary::Main().Find("music_map");
    levelSelect->points = points;
    levelSelect->levelIconPrefab = MapTemplates::kLevelIcon;
    levelSelect->dancingWorm = wormPicture->GetComponent<engine::ui::RectTransform>();
    levelSelect->map = view.map;
    levelSelect->block = block->gameObject();
    levelSelect->lblLives = lblLives;
    // The same label went to JarController above, so both components write to one balance display.
    levelSelect->lblBalance = lblBalance;
    levelSelect->redHeart = redHeart;
    levelSelect->plusOne = plusOne;
    levelSelect->pnlNoLives = noLivesPanel;
    levelSelect->lblNextLife = lblNextLife;
    // Only levels that exist get an icon: a stop past the list can never start a level.
    levelSelect->PlaceIcons(LevelCount());

    // These buttons were made long before, but they can be connected only now that their receiver
    // exists.
    back->onClick.AddListener(levelSelect, &LevelSelect::FirstScene);
    race->onClick.AddListener(levelSelect, &LevelSelect::Multiplayer);
    gear->onClick.AddListener(levelSelect, &LevelSelect::OpenSettings);
}
