/*
 * Assembles the whole race scene in one pass: camera, two worms, flag, finish mole, track spawner,
 * HUD, menus and the race object that ties them together. Parts are linked by plain pointers, so
 * each is created before whatever refers to it, and the event wiring comes last, when the race
 * exists. Control then flows through events: the countdown starts the game, the worms report
 * deaths, the flag reports finishes and the buttons call the menu operations. The spawner, the
 * race and the progress bar work on the same worm, bot and flag objects built here.
 */
#include "game/scenes/MultiplayerLevelScene.h"

#include "game/ads/AdsController.h"
#include "game/ads/AdsProvider.h"

#include <string>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "engine/ui/Canvas.h"
#include "game/art/Skins.h"
#include "game/audio/ButtonSound.h"
#include "game/level/LevelRig.h"
#include "game/level/ObstacleSpawner.h"
#include "game/level/WormCamera.h"
#include "game/obstacles/Mole0.h"
#include "game/play/CountDown.h"
#include "game/play/Flag.h"
#include "game/play/Progress.h"
#include "game/play/Worm.h"
#include "game/race/MultiplayerLevel.h"
#include "game/race/NameTag.h"
#include "game/race/WormBot.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/LevelTemplates.h"
#include "game/scenes/MoleTemplates.h"
#include "game/scenes/RaceTemplates.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/WormTemplates.h"

using engine::GameObject;
using engine::Vector2;
using H = HudTemplates;

namespace {

constexpr Vector2 kCenter{0.5f, 0.5f}, kTop{0.5f, 1}, kTopLeft{0, 1}, kTopRight{1, 1}, kBottom{0.5f, 0};
constexpr engine::Color kInk{0.2f, 0.16f, 0.1f, 1};
constexpr engine::Color kPlayerInk{1, 0.86f, 0.2f, 1};
constexpr engine::Color kOpponentTint{1, 0.72f, 0.72f, 1};
constexpr const char* kZone = "meadow";
constexpr float kFinishMoleWake = 10;  // world units between the finish mole and the player

// Copies the worm template, renames it, puts it on the start position and hangs a name canvas on
// it. The label is created empty, so its text has to be filled in elsewhere. NameTag gets the worm
// as target and labelHeight as the vertical offset. Activation comes last, so the worm is switched
// on with its position and tag already in place. The worm template must be registered beforehand,
// because the load result is dereferenced unchecked.
Worm* MakeWorm(const std::string& name, const std::string& label, engine::Color ink, float labelHeight) {
    GameObject* worm = engine::Instantiate(*engine::Resources::Load(WormTemplates::kWorm));
    worm->name = name;
    worm->transform().SetPosition({MultiplayerLevelScene::kWormStartX, GameScene::kGroundTop, 0});
    // The name rides on a canvas among the worm's children, so it goes and comes with the worm.
    GameObject* tagCanvas = H::Canvas(name + "NameCanvas", 1);
    tagCanvas->transform().SetParent(&worm->transform(), false);
    // Wide enough for twelve characters, the longest nickname the lobby's field takes.
    engine::ui::Text* text = H::Label(tagCanvas, label, "", {0, 0}, {0, 0}, {340, 70}, 44, ink);
    text->alignment = engine::ui::Text::Anchor::MiddleCenter;
    text->GetComponent<engine::ui::RectTransform>()->SetPivot({0.5f, 0});  // centred over the worm
    auto* tag = tagCanvas->AddComponent<NameTag>();
    tag->target = worm;
    tag->label = text->GetComponent<engine::ui::RectTransform>();
    tag->offset = {0, labelHeight, 0};
    worm->SetActive(true);
    return worm->GetComponent<Worm>();
}

// ButtonWith gets an empty string where other calls name an icon, and the caption is laid over the
// button as a child. The label is 30 smaller than the button in each direction: a 260 by 120
// button gets a 230 by 90 caption box.
engine::ui::Button* CaptionButton(GameObject* parent, const std::string& name, const char* sprite, const std::string& caption,
                                  Vector2 anchor, Vector2 at, Vector2 size) {
    engine::ui::Button* b = H::ButtonWith(parent, name, sprite, "", anchor, at, size);
    H::Label(b->gameObject(), name + "Caption", caption, kCenter, {0, 4}, {size.x - 30, size.y - 30}, 48);
    return b;
}

// Makes an inactive, static picture at x 0 for the spawner's parallax list. The caller picks the
// height and the sorting order, which decides what the layer passes behind.
GameObject* Backdrop(const std::string& name, const std::string& sprite, float y, int order) {
    GameObject* t = GameObject::Create(name);
    auto* r = t->AddComponent<engine::SpriteRenderer>();
    r->SetSprite(sprite);
    r->sortingOrder = order;
    t->transform().SetPosition({0, y, 0});
    t->isStatic = true;
    t->SetActive(false);  // a template: the spawner copies it
    return t;
}

}  // namespace

// Builds everything in dependency order. The worms come before the camera target, the bot, the
// spawner and the race that point at them, and the flag comes before the progress bar that
// measures to it. When moving a block, check which later lines use its local pointers. The
// templates loaded here must already be registered, since their load results are dereferenced
// without a null check.
void MultiplayerLevelScene::Build() {
    // Camera with the sky and the clouds, as a story level's.
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform().SetPosition({0, LevelRig::kOrthographicSize, -10});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographicSize = LevelRig::kOrthographicSize;
    auto* wormCamera = cameraObject->AddComponent<WormCamera>();
    // Zone 0 is the meadow entry of LevelTemplates::kZones. It has to agree with kZone, which
    // names the ground, grass, hills and trees, or the clouds would belong to another zone than
    // the track.
    LevelTemplates::Dress(*camera, 0);
    GameObject* world = GameObject::Create("World");

    Worm* player = MakeWorm("Worm", "LblPlayerName", kPlayerInk, 1.0f);
    // Both worms start at the same x, so their names get different heights, 1.0 and 1.6, to keep
    // one from covering the other on the start line.
    Worm* enemy = MakeWorm("EnemyWorm", "LblEnemyName", {1, 1, 1, 1}, 1.6f);
    if (auto* r = enemy->GetComponent<engine::SpriteRenderer>()) {
        r->color = kOpponentTint;
        r->sortingOrder -= 1;  // the player's worm in front where they overlap
    }
    auto* bot = enemy->gameObject()->AddComponent<WormBot>();
    bot->worm = enemy;
    bot->player = player;
    wormCamera->target = player->gameObject();
    // The y part is the camera height minus the ground top, so a target standing on the ground
    // plus this shift gives kOrthographicSize, the height the camera was placed at above. The z
    // part repeats the camera's -10 for the same reason.
    wormCamera->shift = {4, LevelRig::kOrthographicSize - GameScene::kGroundTop, -10};

    GameObject* flagObject = engine::Instantiate(*engine::Resources::Load(HudTemplates::flag));
    flagObject->transform().SetPosition({0, LevelRig::kMarkerY, 0});
    flagObject->SetActive(true);
    auto* flag = flagObject->GetComponent<Flag>();
    flag->multifinish = true;
    // A regular mole: its shots fly over a straight worm, and finished worms are straightened.
    GameObject* moleRoot = engine::Instantiate(*engine::Resources::Load(MoleTemplates::kRegularMole));
    moleRoot->SetActive(true);
    // The spawner stands it 10 units past the flag: it wakes as the player reaches the flag, where a
    // finished worm is straightened, rather than at the start, when its shots would fly back over
    // the whole track at worms waiting at other hazards.
    moleRoot->GetComponentInChildren<Mole0>(true)->activationDistance = kFinishMoleWake;

    auto* spawner = GameObject::Create("ObstacleSpawner")->AddComponent<ObstacleSpawner>();
    spawner->cam = wormCamera;
    spawner->ground = engine::SpriteSource::Main().Find(std::string("ground_") + kZone);
    // Tries three grass pictures and keeps those that are found, so a zone with fewer leaves no
    // null entries in the list.
    for (int g = 0; g < 3; ++g)
        if (auto s = engine::SpriteSource::Main().Find(std::string("grass_") + kZone + "_" + std::to_string(g))) spawner->grass.push_back(s);
    // Both layers stand 0.1 below the ground top and sort behind the ground at 0. Trees at -6 pass
    // in front of hills at -7, and both stay well in front of the clouds at -50.
    spawner->paralaxObjects = {Backdrop("HillsTemplate", std::string("hills_range_") + kZone, GameScene::kGroundTop - 0.1f, -7),
                               Backdrop("TreesTemplate", std::string("trees_") + kZone, GameScene::kGroundTop - 0.1f, -6)};
    // The spawner is handed the loaded block templates themselves; unlike the flag and the mole,
    // nothing is instantiated here.
    for (const std::string& path : RaceTemplates::Blocks()) spawner->prefabs.emplace_back(engine::Resources::Load(path));
    spawner->worldParent = world;
    spawner->whole = true;  // blocks on whole units, so their hazards keep the levels' half-unit grid
    spawner->flag = flag;
    spawner->mole = moleRoot->GetComponentInChildren<Mole0>(true);
    // The same bot is also given to race->bots below. Another opponent would have to be added to
    // both lists, and to the loop that listens for deaths.
    spawner->bots = {bot};

    // ---- HUD
    GameObject* canvas = H::Canvas("HudCanvas", 2);
    engine::ui::Image* bar = H::Picture(canvas, "ProgressBar", "ui_progress_back", kTop, {150, -60}, {640, 40});
    // The marker is the bent picture of the first skin in the list. It is a child of the bar,
    // anchored to the middle of its left edge, which is where the track's start lies.
    auto* slider = H::Picture(bar->gameObject(), "ProgressSlider", game::art::Skins::List().front().bent, {0, 0.5f}, {0, 0}, {70, 50});
    auto* progress = bar->gameObject()->AddComponent<Progress>();
    progress->worm = player->gameObject();
    progress->finish = flagObject;
    progress->slider = slider->gameObject()->GetComponent<engine::ui::RectTransform>();
    progress->autoinit = false;  // measured once the worms stand on the start line

    GameObject* place = H::Picture(canvas, "PlaceBadge", "ui_panel", kTopLeft, {30, -30}, {260, 200})->gameObject();
    H::Label(place, "LblPlaceCaption", "PLACE", kTop, {0, -18}, {220, 56}, 40, kInk);
    engine::ui::Text* lblPlace = H::Label(place, "LblPlace", "1", kCenter, {0, -22}, {200, 110}, 96, kInk);
    GameObject* deaths = H::Picture(canvas, "DeathBadge", "ui_panel_dark", kTopLeft, {310, -30}, {420, 200})->gameObject();
    H::Label(deaths, "LblDeathCaption", "DEATHS", kTop, {0, -16}, {380, 50}, 38);
    // Caption and number share an x within the badge: -100 for the player's pair and 100 for the
    // rival's. Move them together.
    H::Label(deaths, "LblYouCaption", "YOU", kCenter, {-100, 0}, {180, 44}, 32, kPlayerInk);
    H::Label(deaths, "LblEnemyCaption", "RIVAL", kCenter, {100, 0}, {180, 44}, 32);
    engine::ui::Text* lblDeath = H::Label(deaths, "LblDeath", "0", kCenter, {-100, -55}, {180, 70}, 60, kPlayerInk);
    engine::ui::Text* lblDeathEnemy = H::Label(deaths, "LblDeathEnemy", "0", kCenter, {100, -55}, {180, 70}, 60);

    engine::ui::Button* pause = H::ButtonWith(canvas, "BtnPause", "ui_button_orange", "ui_icon_menu", kTopRight, {-30, -30}, {150, 140});

    // The countdown: its animation calls Next once a second and starts with its object.
    GameObject* countObject = H::Rect(canvas, "CountDown", kCenter, {0, 80}, {500, 300})->gameObject();
    engine::ui::Text* lblCount = H::Label(countObject, "Label", "3", kCenter, {0, 0}, {480, 260}, 200, kPlayerInk);
    lblCount->alignment = engine::ui::Text::Anchor::MiddleCenter;
    auto* countAnim = countObject->AddComponent<engine::Animator>();
    countAnim->SetData(engine::AnimationLibrary::LoadAnimator((AssetsFolder() / "anim" / "countdown.json").string()));
    auto* countDown = countObject->AddComponent<CountDown>();
    countDown->anim = countAnim;
    countDown->lblCountDown = lblCount;
    // The string names the animation's callback, so it must stay the same as the name used in
    // countdown.json, or the count would not advance.
    countAnim->Callback("Next").AddListener(countDown, &CountDown::Next);

    // ---- the pause and result menu
    engine::ui::Image* shade = H::Stretch(canvas, "RaceMenu")->gameObject()->AddComponent<engine::ui::Image>();
    shade->color = {0, 0, 0, 0.5f};
    GameObject* menu = shade->gameObject();
    GameObject* box = H::Picture(menu, "RaceMenuBox", "ui_panel", kCenter, {0, 0}, {1000, 700})->gameObject();
    engine::ui::Text* congrats = H::Label(box, "LblCongrats", "Pause", kTop, {0, -50}, {900, 120}, 90, kInk);
    engine::ui::Text* lucky = H::Label(box, "LblNextTimeLucky", "Next time you'll be lucky!", kTop, {0, -200}, {900, 80}, 48, kInk);
    // The consolation line and both prize labels sit at the same height, y -200, so they are
    // alternatives that would overlap if shown together. This prize is left active within the
    // hidden menu, while the other two are switched off below.
    engine::ui::Text* prize = H::Label(box, "LblPrize", "+20", kTop, {40, -200}, {400, 110}, 90, kInk);
    H::Picture(prize->gameObject(), "PrizeCoin", "ui_coin", {0, 0.5f}, {-40, 0}, {90, 90});
    engine::ui::Text* prize2 = H::Label(box, "LblPrize2", "+40", kTop, {40, -200}, {400, 110}, 90, kInk);
    H::Picture(prize2->gameObject(), "Prize2Coin", "ui_coin", {0, 0.5f}, {-40, 0}, {90, 90});
    engine::ui::Button* x2 = H::ButtonWith(box, "BtnX2", "ui_button_purple", "", kCenter, {0, -30}, {340, 130});
    H::Picture(x2->gameObject(), "X2Video", "ui_icon_video", kCenter, {-70, 4}, {100, 80});
    H::Label(x2->gameObject(), "LblX2", "x2", kCenter, {60, 4}, {140, 90}, 64);
    engine::ui::Button* close = CaptionButton(box, "BtnClose", "ui_button_blue", "CLOSE", kBottom, {-300, 60}, {260, 120});
    engine::ui::Button* rematch = CaptionButton(box, "BtnRestart", "ui_button_green", "AGAIN", kBottom, {0, 60}, {260, 120});
    engine::ui::Button* exit = CaptionButton(box, "BtnExit", "ui_button_red", "EXIT", kBottom, {300, 60}, {260, 120});
    lucky->gameObject()->SetActive(false);
    prize2->gameObject()->SetActive(false);
    x2->gameObject()->SetActive(false);
    menu->SetActive(false);

    engine::ui::Image* loadingShade = H::Stretch(canvas, "LoadingPanel")->gameObject()->AddComponent<engine::ui::Image>();
    loadingShade->color = {0, 0, 0, 0.7f};
    GameObject* loading = loadingShade->gameObject();
    H::Picture(loading, "LoadingSpinner", "ui_spinner", kCenter, {0, 60}, {160, 160});
    H::Label(loading, "LblLoading", "FINDING AN OPPONENT...", kCenter, {0, -80}, {1200, 90}, 60);
    loading->SetActive(false);

    // ---- the race
    auto* race = GameObject::Create("MultiplayerLevel")->AddComponent<MultiplayerLevel>();
    race->player = player;
    race->bots = {bot};
    race->countDown = countDown;
    race->music = engine::AudioClipLibrary::Main().Find("music_zone1");
    race->progress = progress;
    race->lblPlace = lblPlace;
    race->lblDeath = lblDeath;
    // The reward is doubled for a rewarded video through the ads facade.
    race->isAdReady = [] { return AdsController::IsAdReady(AdsProvider::AdType::unskipablevideo); };
    race->showAd = [](std::function<void(bool)> done) {
        AdsController::ShowAd(AdsProvider::AdType::unskipablevideo, std::move(done));
    };
    race->lblDeathEnemy = lblDeathEnemy;
    race->loadingPanel = loading;
    race->menu = menu;
    race->lblCongrats = congrats;
    race->lblNextTimeLucky = lucky;
    race->lblPrize = prize;
    race->lblPrize2 = prize2;
    race->btnX2 = x2->gameObject();
    race->btnPause = pause->gameObject();

    countDown->onStart.AddListener(race, &MultiplayerLevel::StartGame);
    // Both worms share one handler, so each listener carries its own worm to tell the race which
    // one died. The race and the worm are held as Refs and tested first, so the call is skipped
    // when either is no longer there.
    for (Worm* w : {player, enemy}) {
        w->ondeath.AddListener([race = engine::Ref<MultiplayerLevel>(race), worm = engine::Ref<Worm>(w)] {
            if (race && worm) race->OnWormDeath(worm.get());
        });
    }
    flag->onFinish2.AddListener(race, &MultiplayerLevel::WormFinished);
    // Turns a race method into a callable that plays the click sound and then runs the method. The
    // method pointer is captured by value, because the callable outlives this call.
    auto sound = [](void (MultiplayerLevel::*op)()) {
        return [op](MultiplayerLevel* r) {
            ButtonSound::PlayYes();
            (r->*op)();
        };
    };
    // Pairs a button with the race method it triggers, so that one loop wires all five. A click on
    // AGAIN, for example, tests the race Ref, plays the sound and then calls Restart.
    struct Wire {
        engine::ui::Button* button;
        void (MultiplayerLevel::*op)();
    };
    for (const Wire& w : {Wire{pause, &MultiplayerLevel::ShowMenu}, Wire{close, &MultiplayerLevel::CloseMenu},
                          Wire{rematch, &MultiplayerLevel::Restart}, Wire{exit, &MultiplayerLevel::Exit},
                          Wire{x2, &MultiplayerLevel::X2}}) {
        w.button->onClick.AddListener([r = engine::Ref<MultiplayerLevel>(race), call = sound(w.op)] {
            if (r) call(r.get());
        });
    }
    AddSoundLibrary();
}
