// The race track spawner: block positions, the finish and who learns it, the grass draws that
// continue the level generator's sequence, a rebuild that leaves one track, and race blocks that
// hold a rock refused when registered.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "game/level/MultiplayerBlock.h"
#include "game/level/ObstacleSpawner.h"
#include "game/level/VexoRandom.h"
#include "game/level/WormCamera.h"
#include "game/obstacles/Mole0.h"
#include "game/obstacles/Rock.h"
#include "game/play/Flag.h"
#include "game/race/WormBot.h"
#include "game/scenes/RaceTemplates.h"
#include "tests/game/level/TestSprites.h"

namespace {

// Sets up by hand what the spawner works on: camera, flag, mole, bot, world parent and one
// backdrop. A test seeds engine::Random, calls Spawn and reads the objects back without running a
// frame. The engine member exists before SetUp, which needs it to create objects, and is destroyed
// after TearDown.
class SpawnerTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* n : {"g0", "g1", "g2", "ground", "hills"}) AddTestSprite(n, 100, 50, 0.5f, 0, 100);
        engine::Resources::Register("Test/Block", [](engine::GameObject&) {});
        // Unlike Test/Block, which carries no MultiplayerBlock, this one declares a length of 2.5
        // that the spawner has to add to the gap.
        engine::Resources::Register("Test/LongBlock", [](engine::GameObject& root) { root.AddComponent<MultiplayerBlock>()->length = 2.5f; });

        auto* cameraObject = engine::GameObject::Create("Main Camera");
        cameraObject->AddComponent<engine::Camera>();
        cam = cameraObject->AddComponent<WormCamera>();
        flag = engine::GameObject::Create("Flag")->AddComponent<Flag>();
        flag->transform().SetPosition({0, 2, 0});
        moleRoot = engine::GameObject::Create("MoleRoot");
        // The mole component sits on a child of MoleRoot, so moving just the component's own
        // object would leave MoleRoot at its old x.
        mole = engine::GameObject::Create("Mole", moleRoot)->AddComponent<Mole0>();
        bot = engine::GameObject::Create("Bot")->AddComponent<WormBot>();
        world = engine::GameObject::Create("World");
        backdrop = engine::GameObject::Create("Hills");
        backdrop->AddComponent<engine::SpriteRenderer>()->SetSprite("hills");
        backdrop->transform().SetPosition({0, 1.9f, 0});
        backdrop->SetActive(false);

        spawner = engine::GameObject::Create("Spawner")->AddComponent<ObstacleSpawner>();
        // Off, so that the track is built when the test calls Spawn, after it has set the seed.
        spawner->generateOnStart = false;
        spawner->cam = cam;
        spawner->ground = engine::SpriteSource::Main().Find("ground");
        for (const char* n : {"g0", "g1", "g2"}) spawner->grass.push_back(engine::SpriteSource::Main().Find(n));
        spawner->paralaxObjects = {backdrop};
        spawner->prefabs = {engine::Resources::Load("Test/Block")};
        spawner->worldParent = world;
        spawner->flag = flag;
        spawner->mole = mole;
        spawner->bots = {bot};
    }
    // SpriteSource::Main() is shared by the whole process, so sprites left here would still be
    // there for the next test.
    void TearDown() override { engine::SpriteSource::Main().Clear(); }

    // Looks at the direct children of World, in child order. The grass test relies on that order
    // to match result j with column j.
    std::vector<engine::GameObject*> Named(const std::string& name) const {
        std::vector<engine::GameObject*> out;
        engine::Transform& t = world->transform();
        for (int i = 0; i < t.childCount(); ++i)
            if (t.GetChild(i)->gameObject()->name == name) out.push_back(t.GetChild(i)->gameObject());
        return out;
    }

    engine::Engine e;
    WormCamera* cam = nullptr;
    Flag* flag = nullptr;
    engine::GameObject* moleRoot = nullptr;
    Mole0* mole = nullptr;
    WormBot* bot = nullptr;
    engine::GameObject* world = nullptr;
    engine::GameObject* backdrop = nullptr;
    ObstacleSpawner* spawner = nullptr;
};

TEST_F(SpawnerTest, FourBlocksEndBetween19And28AndEveryoneLearnsTheFinish) {
    for (int seed = 1; seed <= 200; ++seed) {
        engine::Random::InitState(seed);
        spawner->Spawn();
        const float length = spawner->finish();
        ASSERT_GE(length, 19.0f) << seed;
        ASSERT_LE(length, 28.0f) << seed;
        ASSERT_EQ(bot->targetDist, flag->transform().position().x) << seed;
        ASSERT_EQ(flag->transform().position().x, length);
        // The camera's maxPos lies 3 short of the finish and the mole's root 10 past it: a length
        // of 19 gives 16 and 29.
        ASSERT_EQ(cam->maxPos, length - 3);
        // The mole's whole template moves, its hole and stones with it.
        ASSERT_EQ(moleRoot->transform().position().x, length + 10);
        ASSERT_EQ(spawner->generated.size(), 4u);
    }
}

TEST_F(SpawnerTest, WholeSnapsEveryBlockToWholeUnitsAndBlockLengthsAddRoom) {
    spawner->whole = true;
    for (int seed = 1; seed <= 100; ++seed) {
        engine::Random::InitState(seed);
        spawner->Spawn();
        for (auto& copy : spawner->generated) {
            const float x = copy->transform().position().x;
            ASSERT_EQ(x, std::floor(x)) << seed;
        }
        // As x is already known to be whole, these two bounds leave 4 and 5 as the possible places
        // for the first block.
        ASSERT_GE(spawner->generated.front()->transform().position().x, 4.0f);
        ASSERT_LE(spawner->generated.front()->transform().position().x, 5.0f);
    }
    // Long blocks: each advance is its gap (3 to 5) plus 2.5, rounded.
    spawner->prefabs = {engine::Resources::Load("Test/LongBlock")};
    engine::Random::InitState(9);
    spawner->Spawn();
    for (size_t i = 1; i < spawner->generated.size(); ++i) {
        const float a = spawner->generated[i]->transform().position().x - spawner->generated[i - 1]->transform().position().x;
        // The advance before rounding lies between 3 + 2.5 = 5.5 and 5 + 2.5 = 7.5, which round to
        // 6 and 8.
        EXPECT_GE(a, 6.0f);
        EXPECT_LE(a, 8.0f);
    }
}

TEST_F(SpawnerTest, GroundEveryOtherColumnAndGrassContinuesTheLevelSequence) {
    VexoRandom::Init(77);
    VexoRandom::Range(0, 5);  // a story level's draws before the race
    std::vector<std::string> expected;
    {
        // Takes the sequence in advance, then initialises the generator again with the same seed
        // and the same first draw, so that Spawn starts where the expected list starts. 60 draws
        // are enough: a finish of at most 28 gives 38 columns.
        VexoRandom::Init(77);
        VexoRandom::Range(0, 5);
        for (int j = 0; j < 60; ++j) expected.push_back(std::string("g").append(std::to_string(VexoRandom::Range(0, 3))));
        VexoRandom::Init(77);
        VexoRandom::Range(0, 5);
    }
    engine::Random::InitState(4);
    spawner->Spawn();
    // The cast drops the fraction: a finish of 23.7 gives 23 + 10 = 33 columns.
    const int columns = static_cast<int>(spawner->finish()) + 10;
    const auto grass = Named("Grass");
    ASSERT_EQ(static_cast<int>(grass.size()), columns);
    for (int j = 0; j < columns; ++j) {
        EXPECT_EQ(grass[static_cast<size_t>(j)]->GetComponent<engine::SpriteRenderer>()->sprite()->name, expected[static_cast<size_t>(j)]) << j;
        EXPECT_EQ(grass[static_cast<size_t>(j)]->transform().position().x, static_cast<float>(j) + 0.5f);
    }
    const auto ground = Named("GroundTile");
    // One tile per two columns, rounded up, so 33 columns need 34 / 2 = 17 tiles.
    ASSERT_EQ(static_cast<int>(ground.size()), (columns + 1) / 2);
    EXPECT_EQ(ground[1]->transform().position().x, 3.0f);
    EXPECT_EQ(ground[1]->transform().position().y, 1.0f);
    EXPECT_EQ(ground[1]->transform().localScale().x, 2.0f);
    // The template has no parent, so a Hills found under World is a copy of it.
    EXPECT_FALSE(Named("Hills").empty());
}

TEST_F(SpawnerTest, ASecondSpawnLeavesOneTrack) {
    // Both builds use seed 2, so they have the same finish and their piece counts can be compared.
    engine::Random::InitState(2);
    spawner->Spawn();
    // A copy of the list, since Spawn refills generated. A Ref turns false once its object is
    // destroyed, where a raw pointer would dangle.
    std::vector<engine::Ref<engine::GameObject>> first = spawner->generated;
    const int worldPieces = world->transform().childCount();
    engine::Random::InitState(2);
    spawner->Spawn();
    for (auto& old : first) EXPECT_FALSE(old) << "a block of the first track survived";
    EXPECT_EQ(spawner->generated.size(), 4u);
    // No frame runs between the second build and this count, so the old pieces must leave World
    // during Spawn itself.
    EXPECT_EQ(world->transform().childCount(), worldPieces);
    // The copies have no parent, so clearing the world leaves them.
    spawner->DeleteWorld();
    EXPECT_EQ(world->transform().childCount(), 0);
    for (auto& block : spawner->generated) EXPECT_TRUE(block);
}

TEST(RaceBlocks, ABlockHoldingARockIsRefusedWithTheReason) {
    engine::Engine e;
    engine::Resources::Register("Test/Rocky", [](engine::GameObject& root) {
        // The rock hangs on a child and its block is the second part listed, so the check has to
        // look below the root and past the first part.
        engine::GameObject::Create("Inner", &root)->AddComponent<Rock>();
    });
    engine::Resources::Register("Test/Plain", [](engine::GameObject&) {});
    const auto refused = RaceTemplates::RegisterBlock({"RaceBlocks/Rocky", 1, {{"Test/Plain", 0}, {"Test/Rocky", 3}}});
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("\"RaceBlocks/Rocky\" refused: \"Test/Rocky\" holds a Rock"), std::string::npos) << *refused;
    EXPECT_FALSE(engine::Resources::Has("RaceBlocks/Rocky"));
    // A false result means success here: RegisterBlock returns a reason when it refuses.
    EXPECT_FALSE(RaceTemplates::RegisterBlock({"RaceBlocks/Fine", 2, {{"Test/Plain", 0}}}));
    EXPECT_EQ(RaceTemplates::Blocks(), std::vector<std::string>{"RaceBlocks/Fine"});
    EXPECT_EQ(engine::Resources::Load("RaceBlocks/Fine")->GetComponent<MultiplayerBlock>()->length, 2.0f);
}

}  // namespace
