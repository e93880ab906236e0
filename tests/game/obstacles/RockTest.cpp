/*
 * Plays rocks, shipped hazard variants and a camera-driven prop in a headless world and checks
 * positions, warning signs, sounds and deaths. The rock tests share a fixture that lays the ground
 * and registers the ride templates. Most of them place their objects, run one frame so that the
 * rock sets itself up, call Activate and then run on. Fields that steer the setup are therefore
 * changed before that first frame. The sign tests read a counter on the game controller, which
 * goes up when a rock rolls and down when it is passed.
 */
#include <gtest/gtest.h>

#include <utility>
#include <variant>

#include "engine/core/Resources.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/obstacles/Bone.h"
#include "game/obstacles/Bullet.h"
#include "game/obstacles/Cyber.h"
#include "game/obstacles/Mole0.h"
#include "game/obstacles/ObstacleVariant.h"
#include "game/obstacles/Plasma.h"
#include "game/obstacles/Rock.h"
#include "game/obstacles/VariantFile.h"
#include "game/play/EndTank.h"
#include "game/play/GameController.h"
#include "game/play/Tank.h"
#include "game/scenes/BoosterTemplates.h"
#include "tests/game/obstacles/HazardWorld.h"

namespace {

// The test framework builds a new fixture for each test, so the world, its templates and the death
// count start afresh every time.
class RockTest : public ::testing::Test {
protected:
    void SetUp() override {
        BoosterTemplates::Register();
        hw.Ground();
    }
    // Here x is the rock's place in the level. After the first frame a rock with its default setup
    // stands one turn further right, so tests read the current position through RockX.
    Rock* PlaceRock(float x) { return hw.PlaceAtHeight(RockAndPropTemplates::kRock, x)->GetComponent<Rock>(); }
    float RockX(Rock* r) const { return r->transform().position().x; }

    HazardWorld hw;
};

TEST_F(RockTest, WaitsOneTurnRightOfItsPlace) {
    Rock* rock = PlaceRock(30);
    hw.world.engine->Frame(HazardWorld::kFrame);
    // One turn covers the circumference, 2 * pi * 2.17, about 13.63 units, so a rock placed at 30
    // waits at about 43.63.
    EXPECT_NEAR(RockX(rock), 30 + 2 * engine::Mathf::PI * 2.17f, 1e-3f);
    // 105.6 degrees is about 0.293 of a turn, and 0.293 times 13.63 units gives a rolling speed of
    // about 4 units per second.
    EXPECT_NEAR(rock->rotSpeed * 360, 105.6f, 0.1f);
    // The logged position is the original place, not the waiting one. Its height is the ground top
    // at 2 plus the radius of 2.17.
    EXPECT_TRUE(hw.Logged("SafePos (30, 4.17, 0)"));
}

TEST_F(RockTest, RideEndingPastTheRockRemovesIt) {
    struct Row {
        float rockX;
        bool tankBought;
        bool removed;
    };
    // The ride ends at 50. A rock at 48 goes when the ride is active, one at 49.5 stays, and
    // without the ride even the rock at 48 stays.
    const Row rows[] = {{48, true, true}, {49.5f, true, false}, {48, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "rock at " << row.rockX << (row.tankBought ? " with ride" : " no ride"));
        engine::GameObject* tank = engine::Instantiate(*engine::Resources::Load(BoosterTemplates::kTank));
        // The tank exists in each row, and its active state alone says whether the ride was
        // bought.
        tank->SetActive(row.tankBought);
        engine::GameObject* end = hw.PlaceAtHeight(BoosterTemplates::kEndTank, 50);
        Rock* rock = PlaceRock(row.rockX);
        // The reference reads as null once the object is destroyed, which the raw rock pointer
        // could not show.
        engine::Ref<engine::GameObject> alive(rock->gameObject());
        hw.world.engine->Frame(HazardWorld::kFrame);
        rock->Activate();
        hw.world.engine->Frame(HazardWorld::kFrame);
        EXPECT_EQ(alive.get() == nullptr, row.removed);
        // The rows share one world, so a leftover rock, marker or tank could affect the next row.
        if (alive) engine::DestroyImmediate(alive.get());
        engine::DestroyImmediate(end);
        engine::DestroyImmediate(tank);
    }
}

// The sign is asked for when the rock starts rolling and released once the worm is 2 units past it,
// which may come first.
TEST_F(RockTest, WarningSignCountsRequestsAndReleases) {
    engine::GameObject* controllerObject = engine::GameObject::Create("GameController");
    GameController* controller = controllerObject->AddComponent<GameController>();
    engine::GameObject* sign = engine::GameObject::Create("Sign");
    sign->SetActive(false);
    controller->stoneSigns.push_back(sign);
    hw.PlaceAtHeight(BoosterTemplates::kEndTank, 90);

    {
        SCOPED_TRACE("rolls, then the worm gets past");
        // The rock placed at 20 waits at about 33.63, so this worm is far to its left and has not
        // passed it.
        Worm* worm = hw.PlaceWorm(1.25f, false, HazardWorld::kGroundTop);
        Rock* rock = PlaceRock(20);
        hw.world.engine->Frame(HazardWorld::kFrame);
        const float start = RockX(rock);
        rock->Activate();
        hw.Run(2);
        EXPECT_EQ(controller->signRequests, 1);
        EXPECT_TRUE(sign->activeSelf());
        // Rolling left, friction bringing it up to about 4 units per second within the first second.
        EXPECT_LT(RockX(rock), start - 4);
        // 8 units is what 2 seconds at the full 4 units per second would give. Starting from rest,
        // the rock has to stay below that.
        EXPECT_GT(RockX(rock), start - 8);
        // 4.5 units right of the centre is more than the radius of 2.17 plus the 2 units needed.
        // The worm is counted as past and does not touch the rock, so the death count stays at 0.
        worm->transform().SetPosition({RockX(rock) + 4.5f, HazardWorld::kGroundTop, 0});
        hw.Run(0.1f);
        EXPECT_EQ(controller->signRequests, 0);
        EXPECT_FALSE(sign->activeSelf());
        EXPECT_EQ(hw.deaths, 0);
        // Both objects go so that the second case counts requests from its own rock and worm
        // alone.
        engine::DestroyImmediate(rock->gameObject());
        engine::DestroyImmediate(worm->gameObject());
    }
    {
        SCOPED_TRACE("the worm gets past before it rolls");
        Rock* rock = PlaceRock(20);
        // Keeps the rock at 20 instead of one turn further right. At about 33.63 it would still be
        // ahead of the worm at 26.
        rock->setup = false;
        Worm* worm = hw.PlaceWorm(26, false, HazardWorld::kGroundTop);
        hw.world.engine->Frame(HazardWorld::kFrame);
        // The release came before the request, so the counter goes below zero. The later request
        // brings it back to 0, and the sign stays hidden throughout.
        EXPECT_EQ(controller->signRequests, -1);
        EXPECT_FALSE(sign->activeSelf());
        rock->Activate();
        hw.Run(0.1f);
        EXPECT_EQ(controller->signRequests, 0);
        EXPECT_FALSE(sign->activeSelf());
        (void)worm;
    }
}

// Removed by the ride, the rock must not start in the frame before it goes: a sign asked for then
// would never be released.
TEST_F(RockTest, ARockRemovedByTheRideNeitherRollsNorAsksForASign) {
    auto* library = engine::GameObject::Create("SFX")->AddComponent<SFXLibrary>();
    library->movingStone = SoundTestWorld::Clip("stone", 1);
    GameController* controller = engine::GameObject::Create("GameController")->AddComponent<GameController>();
    engine::GameObject* sign = engine::GameObject::Create("Sign");
    sign->SetActive(false);
    controller->stoneSigns.push_back(sign);
    engine::Instantiate(*engine::Resources::Load(BoosterTemplates::kTank))->SetActive(true);
    hw.PlaceAtHeight(BoosterTemplates::kEndTank, 50);
    hw.PlaceWorm(40, false, HazardWorld::kGroundTop);
    Rock* rock = PlaceRock(48);
    // With no delay and a negative distance the rock is ready to roll in the same frame in which
    // the ride removes it, which is the case under test.
    rock->preDelay = 0;
    rock->activationDistance = -1;  // wakes at once
    engine::Ref<engine::GameObject> alive(rock->gameObject());
    hw.world.engine->Frame(HazardWorld::kFrame);
    rock->Activate();
    hw.Run(0.5f);
    EXPECT_FALSE(alive);
    EXPECT_EQ(controller->signRequests, 0);
    EXPECT_FALSE(sign->activeSelf());
    // The counter and the sign's state would look the same after a request and a release. The log
    // shows whether the sign was ever turned on.
    EXPECT_FALSE(hw.Logged("Show sign 0"));
    EXPECT_FALSE(SFXPlayer::Instance()->IsPlaying(library->movingStone));
}

TEST_F(RockTest, RollingSoundStopsWhenTheRockGoes) {
    auto* library = engine::GameObject::Create("SFX")->AddComponent<SFXLibrary>();
    library->movingStone = SoundTestWorld::Clip("stone", 1);
    hw.PlaceWorm(1.25f, false, HazardWorld::kGroundTop);
    Rock* rock = PlaceRock(20);
    hw.world.engine->Frame(HazardWorld::kFrame);
    rock->Activate();
    hw.Run(1.5f);  // longer than the clip: it loops
    // Checked first, because a rock that is not rolling would say nothing about the sound.
    ASSERT_TRUE(rock->isRunning());
    EXPECT_TRUE(SFXPlayer::Instance()->IsPlaying(library->movingStone));
    // Destroy is followed by a frame before the sound is checked, which gives the removal time to
    // take effect.
    engine::Destroy(rock->gameObject());
    hw.world.engine->Frame(HazardWorld::kFrame);
    EXPECT_FALSE(SFXPlayer::Instance()->IsPlaying(library->movingStone));
}

// The centres are 4.75 units apart, and less the radius about 2.6 units remain to roll. The rock
// covers more than that in 2 seconds.
TEST_F(RockTest, KillsTheWormItRollsInto) {
    hw.PlaceWorm(5.25f, false, HazardWorld::kGroundTop);
    Rock* rock = PlaceRock(10);
    rock->setup = false;
    hw.world.engine->Frame(HazardWorld::kFrame);
    rock->Activate();
    hw.Run(2);
    EXPECT_EQ(hw.deaths, 1);
}

}  // namespace

namespace {

// The shipped variants of these hazards load, and each changes only its own copy of the template.
TEST(HazardVariants2, ShippedVariantsApplyToTheirOwnCopies) {
    HazardWorld hw;
    VariantFile::Result loaded = VariantFile::Load(std::filesystem::path(INCHWORM_SOURCE_DIR) / "assets" / "obstacles" / "moles-and-rocks.json");
    ASSERT_TRUE(std::holds_alternative<std::vector<ObstacleVariant>>(loaded)) << std::get<VariantFileError>(loaded).message;
    for (const ObstacleVariant& v : std::get<std::vector<ObstacleVariant>>(loaded)) {
        // Check and Register go in pairs, in file order, so that a variant can name an earlier one
        // from the same file as its base.
        ASSERT_FALSE(v.Check().has_value()) << v.name;
        v.Register();
    }
    // Looks at the registered template itself rather than at a placed copy. The true argument
    // includes inactive objects in the search.
    auto mole = [](const char* name) { return engine::Resources::Load(name)->GetComponentInChildren<Mole0>(true); };
    EXPECT_FLOAT_EQ(mole("Obstacles/RegularMoleFast")->frequency, 1.5f);
    EXPECT_FLOAT_EQ(mole("Obstacles/RegularMoleFast")->bulletPrefab->GetComponent<Bullet>()->speed, 3.5f);
    // The regular mole's bullet still has speed 2 while the fast variant's has 3.5, so the two do
    // not share one bullet template.
    EXPECT_FLOAT_EQ(mole(MoleTemplates::kRegularMole)->bulletPrefab->GetComponent<Bullet>()->speed, 2);
    EXPECT_FLOAT_EQ(mole("Obstacles/EnergoMoleFast")->bulletPrefab->GetComponent<Plasma>()->rayOffTime, 1.3f);
    EXPECT_FLOAT_EQ(mole("Obstacles/BoneMoleSlow")->bulletPrefab->GetComponent<Bone>()->flighttime, 5);
    EXPECT_FLOAT_EQ(engine::Resources::Load("Obstacles/RockFast")->GetComponentInChildren<Rock>(true)->speed, 6);
}

}  // namespace

namespace {

TEST(Cyber, FrameFollowsTheCamerasTravel) {
    HazardWorld hw;
    engine::GameObject* cam = engine::GameObject::Create("Camera");
    Cyber* cyber = hw.PlaceAtHeight(RockAndPropTemplates::kCyber, 12)->GetComponent<Cyber>();
    cyber->cam = cam;
    // The expected values repeat every 2.5 units of camera x: 6.25 / 2.5 is 2.5, which leaves 0.5;
    // 7.5 / 2.5 is 3, which leaves 0; 1 / 2.5 is 0.4. The last row also moves the camera back to
    // the left.
    for (auto [x, progress] : {std::pair{6.25f, 0.5f}, {7.5f, 0.0f}, {1.0f, 0.4f}}) {
        cam->transform().SetPosition({x, 0, 0});
        hw.world.engine->Frame(HazardWorld::kFrame);
        EXPECT_NEAR(cyber->progress, progress, 1e-5f) << "camera at " << x;
    }
}

}  // namespace
