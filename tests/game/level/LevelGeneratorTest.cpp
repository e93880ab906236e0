/*
 * Builds small levels through a LevelRig and checks what the generator leaves in the scene: tiles,
 * litter, grass, backdrop copies, markers and placed templates. The fixture shares one LevelData
 * with the generator, so a test edits `level`, loads or builds, and reads the result back through
 * World() as plain records in creation order. VexoRandom is one global sequence, so two tests seed
 * it again after a load and replay the draws by hand. The last tests run level files through
 * DumpLevelFile and load into a camera dressed by LevelTemplates.
 */
#include "game/level/LevelGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "game/level/BGFitter.h"
#include "game/level/Clouds.h"
#include "game/level/LevelDump.h"
#include "game/level/LevelRig.h"
#include "game/level/Parallax.h"
#include "game/level/VexoRandom.h"
#include "game/scenes/LevelTemplates.h"
#include "tests/game/level/TestSprites.h"

using engine::GameObject;
using engine::SpriteRenderer;
using TileEditor::TileType;

namespace {

// Flattened view of one generated object. Without a renderer or sprite the name is empty, and
// without a Parallax the depth is 0, so `parallax` is kept apart: depth 0 alone does not say
// whether the component exists.
struct Made {
    std::string name, sprite;
    int order;
    float x, y, scale;
    bool collider, parallax;
    float depth;
};

// What the generator made under a parent, in creation order.
std::vector<Made> Contents(GameObject* parent) {
    std::vector<Made> out;
    for (int i = 0; i < parent->transform().childCount(); ++i) {
        GameObject* g = parent->transform().GetChild(i)->gameObject();
        auto* r = g->GetComponent<SpriteRenderer>();
        auto* p = g->GetComponent<Parallax>();
        out.push_back({g->name, r && r->sprite() ? r->sprite()->name : "", r ? r->sortingOrder : 0,
                       g->transform().position().x, g->transform().position().y, g->transform().localScale().x,
                       g->GetComponent<engine::BoxCollider2D>() != nullptr, p != nullptr, p ? p->depth : 0});
    }
    return out;
}

// Keeps creation order, which the tests rely on when they compute an index, such as 2 * column +
// row for ground tiles.
std::vector<Made> Named(const std::vector<Made>& all, const std::string& name) {
    std::vector<Made> out;
    for (const Made& m : all)
        if (m.name == name) out.push_back(m);
    return out;
}

class LevelGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1920, 1080);
        AddTestSprite("t_ground", 100, 100, 50, 50, 100);
        for (const char* n : {"t_grass0", "t_grass1", "t_grass2"}) AddTestSprite(n, 100, 36, 50, 18, 100);
        for (const char* n : {"t_trash0", "t_trash1"}) AddTestSprite(n, 100, 100, 50, 50, 100);
        AddTestSprite("t_hill", 200, 100, 100, 0, 50);   // 4 x 2 units, standing on its bottom edge
        AddTestSprite("t_cloud", 100, 50, 50, 25, 50);   // 2 x 1 units, centred
        AddTestSprite("t_sky", 400, 200, 200, 100, 100);
        rig = LevelRig::Create();
        level = std::make_shared<LevelData>();
        level->fieldSize = {20, 6};
        level->seed = 77;
        level->background = "t_sky";
        level->ground = "t_ground";
        level->grass = {"t_grass0", "t_grass1", "t_grass2"};
        rig.generator->levelData = level;
        rig.generator->levelName = "test level";
    }

    // Sprites hold textures, which must go before the render module's statics do.
    void TearDown() override { engine::SpriteSource::Main().Clear(); }

    std::vector<Made> World() { return Contents(rig.world); }

    // Gaps are given in sprite widths, not units: with the 4-unit hill, Layer(0.5f, 1) asks for
    // gaps of 2 to 4 units. The depth of 0.25 is what a copy carries unless autoDepth replaces it.
    LevelData::ParalaxObject Layer(float minGap, float maxGap) {
        LevelData::ParalaxObject l;
        l.sprite = "t_hill";
        l.minGap = minGap;
        l.maxGap = maxGap;
        l.depth = 0.25f;
        return l;
    }

    // Declared first so that it is constructed before the rig and destroyed after it.
    engine::Engine engine;
    LevelRig rig;
    std::shared_ptr<LevelData> level;
};

TEST_F(LevelGeneratorTest, TwentyUnitsGiveThirtyColumns) {
    rig.generator->BuildLevel();
    const auto all = World();
    const auto ground = Named(all, "GroundTile"), grass = Named(all, "Grass");
    ASSERT_EQ(ground.size(), 60u);
    ASSERT_EQ(grass.size(), 30u);
    EXPECT_EQ(all.size(), 90u);  // no litter sprites, no layers
    for (size_t i = 0; i < 30; ++i) {
        const float x = static_cast<float>(i) + 0.5f;
        for (size_t j = 0; j < 2; ++j) {
            // Ground comes column by column, bottom row first: the upper tile of column 3 is entry
            // 2 * 3 + 1 = 7.
            const Made& t = ground[2 * i + j];
            EXPECT_EQ(t.x, x);
            EXPECT_EQ(t.y, static_cast<float>(j) + 0.5f);
            EXPECT_EQ(t.sprite, "t_ground");
            EXPECT_EQ(t.order, 0);
            EXPECT_TRUE(t.collider);
        }
        EXPECT_EQ(grass[i].x, x);
        EXPECT_FLOAT_EQ(grass[i].y, 1.85f);
        EXPECT_EQ(grass[i].order, 6);
        EXPECT_FALSE(grass[i].collider);
    }
    EXPECT_EQ(rig.wormCamera->maxPos, 17);
    EXPECT_EQ(rig.flag->transform().position(), engine::Vector3(20, LevelRig::kMarkerY, 0));
    EXPECT_FALSE(rig.generator->gameObject()->activeSelf());
}

// Litter chance draws come before each grass draw, so a level's grass depends on whether it has litter.
TEST_F(LevelGeneratorTest, DrawOrderDecidesGrassAndLitter) {
    struct Case {
        std::vector<std::string> trash;
    };
    std::vector<std::string> grassWithout;
    // The case without litter must run first, since its grass list is the baseline for the other
    // two.
    for (const Case& c : {Case{{}}, Case{{"t_trash0"}}, Case{{"t_trash0", "t_trash1"}}}) {
        level->trash = c.trash;
        // The load leaves the global sequence wherever its own draws ended, so the replay has to
        // seed again after it, not before.
        rig.generator->LoadLevel();
        // The same sequence, drawn by hand in the documented order.
        VexoRandom::Init(level->seed);
        std::vector<Made> expected;
        const int t = static_cast<int>(c.trash.size());
        for (int i = 0; i < 30; ++i) {
            for (int j = 0; j < 2; ++j) {
                expected.push_back({"GroundTile", "t_ground", 0, i + 0.5f, j + 0.5f, 1, true, false, 0});
                // Range excludes 10, so 0 and 1 pass: two chances in ten for a tile. With no
                // litter sprites the && stops before the draw, and the sequence is not advanced.
                if (t > 0 && VexoRandom::Range(0, 10) <= 1) {
                    // The sprite index is a second draw, taken only after the chance succeeds,
                    // even with a single sprite to choose from. A tile therefore uses one or two
                    // draws.
                    expected.push_back(
                        {"Trash", c.trash[static_cast<size_t>(VexoRandom::Range(0, t))], 1, i + 0.5f, j + 0.5f, 1, false, false, 0});
                }
            }
            expected.push_back({"Grass", level->grass[static_cast<size_t>(VexoRandom::Range(0, 3))], 6, i + 0.5f,
                                1.85f, 1, false, false, 0});
        }
        const auto all = World();
        ASSERT_EQ(all.size(), expected.size()) << t;
        for (size_t k = 0; k < all.size(); ++k) {
            EXPECT_EQ(all[k].name, expected[k].name) << k;
            EXPECT_EQ(all[k].sprite, expected[k].sprite) << k;
            EXPECT_EQ(all[k].order, expected[k].order) << k;
            EXPECT_EQ(all[k].x, expected[k].x) << k;
            EXPECT_FLOAT_EQ(all[k].y, expected[k].y) << k;
        }
        std::vector<std::string> grass;
        for (const Made& m : Named(all, "Grass")) grass.push_back(m.sprite);
        if (t == 0) {
            grassWithout = grass;
        } else {
            EXPECT_NE(grass, grassWithout) << "litter draws must shift the grass choices";
            EXPECT_FALSE(Named(all, "Trash").empty());
        }
    }
}

TEST_F(LevelGeneratorTest, LayerWithoutGapTilesEdgeToEdgeAndDrawsNothing) {
    level->parallaxObjects = {Layer(0, 0)};
    level->parallaxObjects[0].height = 1.5f;
    rig.generator->LoadLevel();
    // Probes how far the sequence has advanced. It must be the first draw after LoadLevel, or the
    // comparison below would be off.
    const int next = VexoRandom::Range(0, 1000000);
    VexoRandom::Init(level->seed);
    for (int i = 0; i < 30; ++i) VexoRandom::Range(0, 3);  // the grass draws only
    // Equal only if the load used exactly thirty draws; a zero gap that still drew a random value
    // would show up here.
    EXPECT_EQ(next, VexoRandom::Range(0, 1000000));

    const auto copies = Named(World(), "Parallax");
    ASSERT_EQ(copies.size(), 8u);  // 4 units wide over 30 columns
    for (size_t k = 0; k < copies.size(); ++k) {
        // Each copy starts where the previous one ends. Starts at 0, 4 and so on up to 28 lie
        // short of 30, which gives eight, and the last one overhangs to 32.
        EXPECT_EQ(copies[k].x, 0.5f + 4.0f * static_cast<float>(k));
        EXPECT_EQ(copies[k].y, 0 + 1.5f + 0.5f);  // pivot on the bottom edge: hs * 0 + height
        EXPECT_EQ(copies[k].order, -5);
        EXPECT_TRUE(copies[k].parallax);
        EXPECT_EQ(copies[k].depth, 0.25f);
    }
}

TEST_F(LevelGeneratorTest, GapsLieBetweenTheirBoundsAndTheLayerReachesTheEnd) {
    // The crossed pair 3 and 1 ends as a fixed gap of 1 width, the upper value, not as a range
    // from 1 to 3.
    level->parallaxObjects = {Layer(0.5f, 1), Layer(3, 1)};  // the second has its bounds crossed
    level->parallaxObjects[1].sprite = "t_cloud";
    level->parallaxObjects[1].upToDown = true;
    level->parallaxObjects[1].height = 0.5f;
    rig.generator->LoadLevel();
    const auto copies = Named(World(), "Parallax");
    std::vector<Made> hills, clouds;
    for (const Made& m : copies) (m.sprite == "t_hill" ? hills : clouds).push_back(m);
    // Expected values in world units, the gap factors times the width w: 0.5 * 4 = 2 and 1 * 4 = 4
    // for the hill, 1 * 2 = 2 at both ends for the cloud.
    struct Case {
        std::vector<Made>* copies;
        float w, minGap, maxGap, y;
    };
    // Cloud hung from the top of a 10-unit view: 10 - 0.5 - 1 * 0.5, plus the half-unit lift.
    for (const Case& c : {Case{&hills, 4, 2, 4, 0.5f}, Case{&clouds, 2, 2, 2, 9.5f}}) {
        ASSERT_GE(c.copies->size(), 2u);
        // Right edge of the layer so far, measured without the half-unit shift. With the cloud's
        // fixed gap of 2, the first copy stands at x 2.5, the edge moves to 4, and the eighth copy
        // brings it to 32.
        float s = 0;
        for (const Made& m : *c.copies) {
            EXPECT_LT(s, 30.0f);  // a copy starts only while the layer is short of the last column
            const float gap = m.x - 0.5f - s;
            EXPECT_GE(gap, c.minGap - 1e-4f);
            EXPECT_LE(gap, c.maxGap + 1e-4f);
            EXPECT_FLOAT_EQ(m.y, c.y);
            s = m.x - 0.5f + c.w;
        }
        EXPECT_GE(s, 30.0f);
    }
}

TEST_F(LevelGeneratorTest, AutoDepthAndFittedHeight) {
    level->parallaxObjects = {Layer(0, 0), Layer(0, 0), Layer(0, 0), Layer(0, 0)};
    for (auto& l : level->parallaxObjects) l.autoDepth = true;
    level->parallaxObjects[3].adjustHeight = true;
    rig.generator->LoadLevel();
    const auto copies = Named(World(), "Parallax");
    const float kFit = (2 + (2 * 5 - 2 - 1.5f)) / 2;  // 4.25: view height less 1.5 units
    struct Expect {
        int order;
        bool parallax;
        float depth, scale;
    };
    // By list index i: order -9 - i and, with four layers, depth i / 8 in place of the 0.25 they
    // were given. The first layer gets no Parallax component. Only the last is fitted, growing
    // from 2 units high to 2 * 4.25 = 8.5.
    const Expect layers[] = {{-9, false, 0, 1}, {-10, true, 0.125f, 1}, {-11, true, 0.25f, 1}, {-12, true, 0.375f, kFit}};
    size_t k = 0;
    for (int i = 0; i < 4; ++i) {
        const Expect& e = layers[i];
        const float w = 4 * e.scale;
        // A wider copy means fewer of them: unscaled layers need ceil(30 / 4) = 8, while the
        // fitted one is 4 * 4.25 = 17 units wide and needs ceil(30 / 17) = 2.
        const size_t count = static_cast<size_t>(std::ceil(30 / w));
        for (size_t c = 0; c < count; ++c, ++k) {
            ASSERT_LT(k, copies.size());
            EXPECT_EQ(copies[k].order, e.order) << i;
            EXPECT_EQ(copies[k].parallax, e.parallax) << i;
            EXPECT_EQ(copies[k].depth, e.depth) << i;
            EXPECT_EQ(copies[k].scale, e.scale) << i;
            EXPECT_FLOAT_EQ(copies[k].x, 0.5f + w * static_cast<float>(c)) << i;
        }
    }
    EXPECT_EQ(k, copies.size());
}

TEST_F(LevelGeneratorTest, CellsMoveMarkersAndCopyTemplates) {
    // The template has its own position so the test can tell which parts placement replaces: x is
    // set from the cell, while y 3 and z -1 survive, and the cell's y of 2 has no effect.
    engine::Resources::Register("Test/Block", [](GameObject& root) {
        root.transform().SetPosition({-4, 3, -1});
        root.AddComponent<SpriteRenderer>()->sortingOrder = 2;
    });
    ObstacleParams block;
    block.type = TileType::Axe;
    block.coord = {5, 2};
    block.prefab = "Test/Block";
    ObstacleParams finish;
    finish.type = TileType::Finish;
    // A fractional column: the half-unit shift gives 42.2 for the flag, and the camera limit three
    // units before it, 39.2, ends up as 39.
    finish.coord = {41.7f, 0};
    ObstacleParams stop;
    stop.type = TileType::StopTank;
    stop.coord = {12, 0};
    ObstacleParams missing = block;
    // Nothing is registered under this path. It stands between valid cells to show that placement
    // stops here instead of skipping on.
    missing.prefab = "Test/Nothing";
    ObstacleParams after = block;
    after.coord = {30, 0};
    level->cells = {block, finish, stop, missing, after};

    std::vector<std::string> errors;
    const int sink = engine::Log::AddSink([&](engine::Log::Level l, std::string_view m) {
        if (l == engine::Log::Level::Error) errors.emplace_back(m);
    });
    rig.generator->BuildLevel();
    // BuildLevel has already placed the obstacles once. This pass must clear the first one's
    // block, and it reports the missing template again, hence two errors below.
    rig.generator->PlaceObstacles();  // again: still one set
    // Must be removed before the first ASSERT, which can leave the function early and would leave
    // a sink holding a reference to the dead `errors`.
    engine::Log::RemoveSink(sink);

    const auto placed = Contents(rig.obstacles);
    ASSERT_EQ(placed.size(), 1u);  // placement stopped at the missing template
    EXPECT_EQ(placed[0].name, "Block");
    EXPECT_EQ(placed[0].x, 5.5f);
    EXPECT_EQ(placed[0].y, 3);
    EXPECT_EQ(rig.obstacles->transform().GetChild(0)->position().z, -1);
    EXPECT_FLOAT_EQ(rig.flag->transform().position().x, 42.2f);
    EXPECT_EQ(rig.flag->transform().position().y, LevelRig::kMarkerY);
    EXPECT_EQ(rig.wormCamera->maxPos, 39);
    EXPECT_EQ(rig.stopTank->transform().position().x, 12.5f);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("test level"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("cell 3"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Test/Nothing"), std::string::npos) << errors[0];
}

TEST_F(LevelGeneratorTest, BuildingTwiceLeavesOneIdenticalSet) {
    level->trash = {"t_trash0", "t_trash1"};
    level->parallaxObjects = {Layer(0.2f, 0.9f)};
    rig.generator->BuildLevel();
    std::ostringstream first;
    LevelDump::Write(*rig.generator, first);
    const int firstCount = rig.world->transform().childCount();
    // Ground, litter, grass and backdrop copies alike are marked as never moving.
    for (int i = 0; i < firstCount; ++i) {
        const GameObject* g = rig.world->transform().GetChild(i)->gameObject();
        EXPECT_TRUE(g->isStatic) << g->name << " " << i;
    }
    // Inactive leftovers go too.
    GameObject::Create("Stray", rig.world)->SetActive(false);
    rig.generator->BuildLevel();
    std::ostringstream second;
    LevelDump::Write(*rig.generator, second);
    EXPECT_EQ(rig.world->transform().childCount(), firstCount);
    EXPECT_EQ(first.str(), second.str());
    EXPECT_EQ(first.str().find("{\"name\":\"GroundTile\",\"sprite\":\"t_ground\",\"sortingOrder\":0,\"x\":0.5,\"y\":0.5,"
                               "\"scale\":1}\n"),
              0u);
    EXPECT_NE(first.str().find("\"name\":\"Grass\""), std::string::npos);
    EXPECT_NE(first.str().find("\"y\":1.85,"), std::string::npos);

    rig.generator->DeleteWorld();
    EXPECT_EQ(rig.world->transform().childCount(), 0);
    EXPECT_TRUE(rig.world->activeSelf());
}

TEST_F(LevelGeneratorTest, CloudsSkyAndGenerate) {
    auto addClouds = [&](bool active) {
        GameObject* g = GameObject::Create("Clouds", rig.camera);
        g->AddComponent<Clouds>();
        g->SetActive(active);
        return g;
    };
    GameObject* shown = addClouds(true);
    // One of the two starts inactive, because a search that skips inactive objects would miss it
    // and never switch it on.
    GameObject* hidden = addClouds(false);
    GameObject* sky = GameObject::Create("Sky", rig.camera);
    sky->AddComponent<SpriteRenderer>();
    sky->AddComponent<BGFitter>();
    for (bool clouds : {true, false}) {
        level->clouds = clouds;
        rig.generator->LoadLevel();
        EXPECT_EQ(shown->activeSelf(), clouds);
        EXPECT_EQ(hidden->activeSelf(), clouds);
    }
    EXPECT_EQ(sky->GetComponent<SpriteRenderer>()->sprite()->name, "t_sky");

    // Generate: a new seed from 0 to 9999, the world rebuilt, the obstacles left alone.
    GameObject::Create("Kept", rig.obstacles);
    level->seed = -5;
    rig.generator->Generate();
    EXPECT_GE(level->seed, 0);
    EXPECT_LT(level->seed, 10000);
    EXPECT_EQ(rig.world->transform().childCount(), 90);
    EXPECT_EQ(rig.obstacles->transform().childCount(), 1);

    rig.generator->InsertParalaxObject(-3);
    rig.generator->InsertParalaxObject(99);
    EXPECT_EQ(level->parallaxObjects.size(), 2u);
    // Removal is stricter than insertion: 5 is past the two entries and changes nothing, while 0
    // takes one away.
    rig.generator->RemoveParalaxObject(5);
    rig.generator->RemoveParalaxObject(0);
    EXPECT_EQ(level->parallaxObjects.size(), 1u);
}

TEST_F(LevelGeneratorTest, NoLevelBuildsNothing) {
    rig.generator->levelData = nullptr;
    GameObject::Create("Old", rig.obstacles);
    rig.generator->BuildLevel();
    EXPECT_EQ(rig.world->transform().childCount(), 0);
    EXPECT_EQ(rig.obstacles->transform().childCount(), 0);  // cleared before the level is looked at
    EXPECT_EQ(rig.wormCamera->maxPos, 10);
}

// Runs without the fixture, so DumpLevelFile has to bring up whatever it needs, and the sprite
// source is cleared by hand at the end.
TEST(LevelDumpFile, ShippedLevelBuildsAndBadFileFails) {
    std::ostringstream out, err;
    const std::string path = std::string(INCHWORM_SOURCE_DIR) + "/assets/levels/level00.json";
    ASSERT_EQ(DumpLevelFile(path, out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::string line;
    int ground = 0, total = 0;
    while (std::getline(lines, line)) {
        ++total;
        if (line.find("\"name\":\"GroundTile\"") == 1) ++ground;
        EXPECT_EQ(line.find("\"sprite\":\"\""), std::string::npos) << line;  // every sprite was found
    }
    EXPECT_GT(ground, 0);
    EXPECT_GT(total, ground);

    const auto bad = std::filesystem::path(INCHWORM_BINARY_DIR) / "generator_bad_level.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(bad) << "{\"version\": 1}";
    std::ostringstream out2, err2;
    EXPECT_EQ(DumpLevelFile(bad.string(), out2, err2), 1);
    EXPECT_TRUE(out2.str().empty());
    EXPECT_NE(err2.str().find("fieldSize"), std::string::npos) << err2.str();
    engine::SpriteSource::Main().Clear();
}

}  // namespace

namespace {

TEST_F(LevelGeneratorTest, DressedCameraShowsTheLevelsSkyAndClouds) {
    AddTestSprite("clouds_canyon_0", 100, 50, 50, 25, 50);
    AddTestSprite("clouds_canyon_1", 100, 50, 50, 25, 50);
    LevelTemplates::Register();
    LevelTemplates::Dress(*rig.camera->GetComponent<engine::Camera>(), 1);
    level->clouds = false;
    rig.generator->LoadLevel();
    // The argument true includes inactive objects; the load has just switched the clouds off, so a
    // plain search would find none.
    const auto clouds = rig.camera->GetComponentsInChildren<Clouds>(true);
    ASSERT_EQ(clouds.size(), 2u);
    for (Clouds* c : clouds) EXPECT_FALSE(c->gameObject()->activeSelf());
    auto* fitter = rig.camera->GetComponentInChildren<BGFitter>();
    ASSERT_NE(fitter, nullptr);
    EXPECT_EQ(fitter->back->sprite()->name, "t_sky");
    // Scale and position are read after one frame. The sky is 4 x 2 units: filling the height
    // needs 10 / 2 = 5, the width only about 17.8 / 4 = 4.4, and the larger factor covers both.
    engine.Frame(0.02f);
    // 400 x 200 at 100 per unit over a 10-unit-high 16:9 view: height fit, scale 5.
    EXPECT_FLOAT_EQ(fitter->transform().localScale().x, 5);
    EXPECT_EQ(fitter->transform().position().x, rig.camera->transform().position().x);
}

}  // namespace
