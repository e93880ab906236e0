/*
 * Builds the tutorial out of the normal game world, a tiny fixed level, two moles, trigger zones
 * and a HUD. The level is generated first, because its axe object is looked up afterwards; then
 * the moles and the zones are made, since the zones need the worm and the bullet as the objects
 * they expect. The Tutorial component receives all of these, and the listeners at the end let
 * taps, zones and the worm's death drive its steps. From left to right the worm meets the axe, the
 * begin zone, the hide zone, the sleepy mole and the finish zone.
 */
#include "game/scenes/TutorialScene.h"

#include <memory>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Button.h"
#include "game/meta/Tutorial.h"
#include "game/meta/TutorialMole.h"
#include "game/meta/TutorialTrigger.h"
#include "game/obstacles/Bullet.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/MoleTemplates.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/TemplateParts.h"
#include "game/scenes/TitleParts.h"
#include "game/scenes/TrapTemplates.h"
#include "game/scenes/WormTemplates.h"

using engine::GameObject;
using H = HudTemplates;
using T = TutorialScene;

namespace {

constexpr engine::Color kInk{0.2f, 0.16f, 0.1f, 1};

// The only two cells are the axe and the finish. The level's width follows the flag, with six
// units to spare behind it.
std::shared_ptr<LevelData> TutorialLevel() {
    auto level = std::make_shared<LevelData>();
    level->fieldSize = {T::kFlagX + 6, 6};
    level->seed = 11;
    level->ground = "ground_meadow";
    level->background = "sky_meadow";
    level->grass = {"grass_meadow_0"};
    ObstacleParams axe;
    axe.type = TileEditor::TileType::Axe;
    // Taking off half a unit turns the centre of a cell into its whole-number coordinate: the axe
    // at 3.5 goes into cell 3, the flag at 19.5 into cell 19.
    axe.coord = {T::kAxeX - 0.5f, 2};
    axe.prefab = TrapTemplates::kAxe;
    level->cells.push_back(axe);
    ObstacleParams finish;
    finish.type = TileEditor::TileType::Finish;
    finish.coord = {T::kFlagX - 0.5f, 2};
    level->cells.push_back(finish);
    return level;
}

// An invisible zone standing on the ground, from its left edge `x` to the right.
TutorialTrigger* Zone(const char* name, float x, float width, GameObject* expected) {
    // The box is 3 high and its centre 1.5 above the ground, so its lower edge rests on the
    // ground. With x = 7.6 and a width of 1.5 the centre is 8.35 and the zone ends at 9.1.
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition({x + width / 2, GameScene::kGroundTop + 1.5f, 0});
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->SetSize({width, 3});
    box->SetTrigger(true);
    auto* zone = o->AddComponent<TutorialTrigger>();
    zone->expectedObj = expected;
    return zone;
}

// The tutorial's mole: the level mole's look without its own shooting, its bullet template at the muzzle.
struct MoleParts {
    engine::Armature* armature;
    GameObject* bullet;
    GameObject* stones;
};

// The returned pointers belong to objects in the scene. The stones hang on the mound, outside the
// armature's object, while the bullet is a child of the armature's object, so the muzzle position
// is local to the mole.
MoleParts BuildMole() {
    engine::Armature* armature = game::scenes::MoleFigure("TutorialMole", T::kMoleX);
    GameObject* root = armature->transform().parent()->gameObject();
    GameObject* stones = game::scenes::Picture(*root, "Stones", "mole_stones", 3)->gameObject();
    stones->SetActive(false);
    GameObject* bullet = GameObject::Create("Bullet", armature->gameObject());
    bullet->transform().SetLocalPosition({MoleTemplates::kMuzzleX, MoleTemplates::kFlightHeight, 0});
    bullet->AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
    auto* box = bullet->AddComponent<engine::BoxCollider2D>();
    box->SetSize(MoleTemplates::kProjectileSize);
    box->SetTrigger(true);
    game::scenes::Picture(*bullet, "Picture", "bullet", 8);
    bullet->AddComponent<Bullet>();
    // Stays inactive as the template for shots, so it neither shows nor hits anything by itself.
    bullet->SetActive(false);
    return {armature, bullet, stones};
}

// A second mole further on that only idles and dives when the worm comes near.
void BuildSleepyMole() {
    // This mole gets no bullet. Its trigger sits on the armature's object, 1.25 to either side and
    // from its origin up to 1.5, and TutorialMole on the same object is given the stones.
    engine::Armature* armature = game::scenes::MoleFigure("SleepyMole", T::kSleepyMoleX);
    GameObject* root = armature->transform().parent()->gameObject();
    GameObject* stones = game::scenes::Picture(*root, "SleepyStones", "mole_stones", 3)->gameObject();
    stones->SetActive(false);
    auto* near = armature->gameObject()->AddComponent<engine::BoxCollider2D>();
    near->SetSize({2.5f, 1.5f});
    near->SetOffset({0, 0.75f});
    near->SetTrigger(true);
    armature->gameObject()->AddComponent<TutorialMole>()->stones = stones;
}

// The label is a child of the dark panel, and the panel is what is returned, so one SetActive call
// shows or hides both. The panel ignores raycasts so that it does not take taps meant for the
// game.
GameObject* Hint(GameObject* canvas, const char* name, const char* text, float y, bool shown) {
    engine::ui::Image* back = H::Picture(canvas, std::string(name) + "Back", "ui_panel_dark", {0.5f, 1}, {0, y}, {1100, 130});
    back->raycastTarget = false;
    H::Label(back->gameObject(), name, text, {0.5f, 0.5f}, {0, 0}, {1040, 110}, 60);
    back->gameObject()->SetActive(shown);
    return back->gameObject();
}

}  // namespace

void TutorialScene::Build() {
    GameScene::World world = GameScene::BuildWorld(0);
    // The level data has to be in place before BuildLevel runs, and the search for the axe below
    // needs the objects it makes.
    world.rig.generator->levelData = TutorialLevel();
    world.rig.generator->levelName = "tutorial";
    world.rig.generator->BuildLevel();
    // Takes the first child that has an Obstacle component and stops there; the pointer stays null
    // if there is none.
    Obstacle* axe = nullptr;
    for (int i = 0; !axe && i < world.rig.obstacles->transform().childCount(); ++i)
        axe = world.rig.obstacles->transform().GetChild(i)->gameObject()->GetComponent<Obstacle>();
    world.worm->disableControl = true;

    MoleParts mole = BuildMole();
    BuildSleepyMole();
    GameObject* wormObject = world.worm->gameObject();
    GameObject* target = GameObject::Create("CameraTarget");
    // The point lies 4 units left of the mole, at x = 9.5.
    target->transform().SetPosition({T::kMoleX - 4, 5, -10});

    // The first step ends when the worm bends inside this zone: it then waits bent, and the tap
    // asked for while time stands still straightens it under the first bullet.
    GameObject* bentPose = wormObject->transform().Find(WormTemplates::kBentCollider)->gameObject();
    TutorialTrigger* begin = Zone("BeginZone", T::kBeginX, 1.5f, bentPose);
    // kPauseX is a centre but Zone wants a left edge, hence the 0.4; the zone runs from 7.7 to
    // 8.5. It lies inside the begin zone, and the two are told apart by the object each expects:
    // the bullet here, the bent pose there.
    TutorialTrigger* pause = Zone("PauseZone", T::kPauseX - 0.4f, 0.8f, mole.bullet);
    TutorialTrigger* hide = Zone("HideZone", T::kHideX, 1, wormObject);
    TutorialTrigger* finish = Zone("FinishZone", T::kFinishX, 1, wormObject);

    GameObject* canvas = H::Canvas("HudCanvas", 0);
    // The three hints share one place on the screen, so only one should be active at a time; the
    // first is the one shown at the start.
    GameObject* lblTapToGo = Hint(canvas, "LblTapToGo", "TAP TO CRAWL PAST THE AXE", -60, true);
    GameObject* lblBend = Hint(canvas, "LblBend", "TAP NOW: LIE FLAT!", -60, false);
    GameObject* lblCrawl = Hint(canvas, "LblCrawl", "KEEP CRAWLING TO THE END", -60, false);

    // A full-screen button. Its fully transparent image gives taps something to land on, and the
    // hand picture ignores raycasts so that it does not cover the button.
    GameObject* startPanel = H::Stretch(canvas, "StartTouch")->gameObject();
    engine::ui::Button* start = startPanel->AddComponent<engine::ui::Button>();
    startPanel->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0};
    H::Picture(startPanel, "TapHand", "ui_tap_hand", {0.5f, 0.5f}, {0, -40}, {140, 170})->raycastTarget = false;

    // The dimming image is the parent of the whole panel, so switching this one object shows or
    // hides the complete message.
    engine::ui::Image* congrats = H::Stretch(canvas, "Congrats")->gameObject()->AddComponent<engine::ui::Image>();
    congrats->color = {0, 0, 0, 0.45f};
    GameObject* panel = H::Picture(congrats->gameObject(), "CongratsPanel", "ui_panel", {0.5f, 0.5f}, {0, 0}, {800, 560})->gameObject();
    H::Label(panel, "LblWellDone", "WELL DONE!", {0.5f, 1}, {0, -110}, {720, 120}, 96, kInk);
    H::Label(panel, "LblReady", "Ready for the real levels!", {0.5f, 0.5f}, {0, 10}, {740, 80}, 44, kInk);
    engine::ui::Button* letsWorm = H::ButtonWith(panel, "BtnLetsWorm", "ui_button_green", "ui_icon_play", {0.5f, 0}, {0, 110},
                                                 {320, 130});
    congrats->gameObject()->SetActive(false);

    auto* tutorial = GameObject::Create("Tutorial")->AddComponent<Tutorial>();
    tutorial->cam = world.rig.wormCamera;
    tutorial->worm = world.worm;
    tutorial->axe = axe;
    tutorial->mole = mole.armature;
    tutorial->bulletPrefab = mole.bullet;
    tutorial->stones = mole.stones;
    tutorial->cameraTargetPoint = target;
    tutorial->lblTapToGo = lblTapToGo;
    tutorial->lblBend = lblBend;
    tutorial->lblCrawl = lblCrawl;
    // Only the begin zone is listed here; the other three zones reach the tutorial through their
    // listeners alone.
    tutorial->triggers = {begin->gameObject()};
    tutorial->congrats = congrats->gameObject();
    tutorial->congratsSFX = engine::AudioClipLibrary::Main().Find("win");
    tutorial->music = engine::AudioClipLibrary::Main().Find("music_zone0");

    // The first tap starts the tutorial and the second listener then removes the panel, so later
    // taps are no longer caught by it.
    start->onClick.AddListener(tutorial, &Tutorial::StartTutorial);
    start->onClick.AddListener([startPanel] { startPanel->SetActive(false); });
    begin->onTrigger.AddListener(tutorial, &Tutorial::Begin);
    begin->onTrigger.AddListener([lblTapToGo] { lblTapToGo->SetActive(false); });
    pause->onTrigger.AddListener(tutorial, &Tutorial::Pause);
    hide->onTrigger.AddListener(tutorial, &Tutorial::Hide);
    finish->onTrigger.AddListener(tutorial, &Tutorial::Finish);
    letsWorm->onClick.AddListener(tutorial, &Tutorial::LetsWorm);
    world.worm->ondeath.AddListener(tutorial, &Tutorial::OnWormDeath);
    AddSoundLibrary();
}
