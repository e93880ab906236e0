// Building a level: ground, grass, litter and two backdrop layers over 100 to 10,000 columns, up to
// and including the first frame's physics step, which registers the ground's colliders.
// Goal: linear in length (10,000 / 1,000 columns at most 11x), 10,000 columns in 25 ms or less.
// Each iteration builds into a fresh world parent; the old one goes outside the timing.
// BM_Box2DGround and BM_Box2DGroundRebuild are the floor under both: Box2D alone making (and
// remaking) the same ground fixtures, on the same 128-fixture static bodies, and stepping once.
// Its broad phase (tree inserts, the first pairing) grows as n log n, so it is measured beside ours.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteSource.h"
#include "game/level/LevelRig.h"

namespace {

constexpr float kStep = 0.02f;  // one frame of exactly one fixed step

void AddSprite(const char* name, int w, int h, float ppu) {
    auto& source = engine::SpriteSource::Main();
    engine::Sprite s;
    s.name = name;
    s.texture = source.AddTexture(w, h, std::vector<std::uint8_t>(static_cast<size_t>(w * h * 4), 255));
    s.rect = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    s.pivot = {w * 0.5f, 0};
    s.pixelsPerUnit = ppu;
    source.Add(s);
}

// A level of `columns` columns with litter and two gapped backdrop layers, in a fresh rig.
std::shared_ptr<LevelData> MakeLevel(long columns) {
    auto level = std::make_shared<LevelData>();
    level->fieldSize = {static_cast<float>(columns - 10), 6};
    level->ground = "b_ground";
    level->grass = {"b_grass", "b_grass", "b_grass"};
    level->trash = {"b_trash", "b_trash"};
    for (int i = 0; i < 2; ++i) {
        level->parallaxObjects.emplace_back();
        level->parallaxObjects.back().sprite = "b_hills";
        level->parallaxObjects.back().autoDepth = true;
        level->parallaxObjects.back().maxGap = 0.5f;
    }
    return level;
}

void AddSprites() {
    engine::Log::SetStderr(false);
    AddSprite("b_ground", 100, 100, 100);
    AddSprite("b_grass", 100, 36, 100);
    AddSprite("b_trash", 100, 100, 100);
    AddSprite("b_hills", 1000, 220, 50);
}

// First build into an empty world.
void BM_BuildLevel(benchmark::State& state) {
    AddSprites();
    {
        engine::Engine engine;
        LevelRig rig = LevelRig::Create();
        rig.generator->levelData = MakeLevel(state.range(0));
        for (auto _ : state) {
            rig.generator->LoadLevel();
            engine.Frame(kStep);
            state.PauseTiming();
            engine::DestroyImmediate(rig.world);
            engine.Frame(kStep);  // the old colliders leave physics outside the timing
            rig.world = engine::GameObject::Create("World");
            rig.generator->worldParent = rig.world;
            state.ResumeTiming();
        }
        state.SetComplexityN(state.range(0));
    }
    engine::SpriteSource::Main().Clear();
}

// Building over a built level: the old one is deleted first.
void BM_RebuildLevel(benchmark::State& state) {
    AddSprites();
    {
        engine::Engine engine;
        LevelRig rig = LevelRig::Create();
        rig.generator->levelData = MakeLevel(state.range(0));
        rig.generator->LoadLevel();
        engine.Frame(kStep);
        for (auto _ : state) {
            rig.generator->LoadLevel();
            engine.Frame(kStep);
        }
        state.SetComplexityN(state.range(0));
    }
    engine::SpriteSource::Main().Clear();
}

// The ground's fixtures as the physics bridge makes them: two rows of unit boxes per column, their
// outlines in world coordinates on static bodies of 128 fixtures each.
class Box2DGround {
public:
    explicit Box2DGround(long columns) : world_(b2Vec2(0, -9.81f)), columns_(columns) {
        for (long made = 0; made < 2 * columns; made += kChunk) {
            b2BodyDef def;
            bodies_.push_back(world_.CreateBody(&def));
        }
        fixtures_.reserve(static_cast<size_t>(2 * columns));
    }
    void Lay() {
        for (long i = 0; i < columns_; ++i)
            for (int j = 0; j < 2; ++j) {
                b2PolygonShape box;
                box.SetAsBox(0.5f, 0.5f);
                const b2Transform at(b2Vec2(static_cast<float>(i) + 0.5f, static_cast<float>(j) + 0.5f), b2Rot(0));
                b2Vec2 v[4];
                for (int k = 0; k < 4; ++k) v[k] = b2Mul(at, box.m_vertices[k]);
                b2PolygonShape outline;
                outline.Set(v, 4);
                b2FixtureDef fd;
                fd.shape = &outline;
                fd.density = 1;
                fd.friction = 0.4f;
                fixtures_.push_back(bodies_[fixtures_.size() / kChunk]->CreateFixture(&fd));
            }
    }
    void Clear() {
        while (!fixtures_.empty()) {
            bodies_[(fixtures_.size() - 1) / kChunk]->DestroyFixture(fixtures_.back());
            fixtures_.pop_back();
        }
    }
    void Step() { world_.Step(kStep, 8, 3); }

private:
    static constexpr size_t kChunk = 128;
    b2World world_;
    long columns_;
    std::vector<b2Body*> bodies_;
    std::vector<b2Fixture*> fixtures_;
};

void BM_Box2DGround(benchmark::State& state) {
    Box2DGround ground(state.range(0));
    for (auto _ : state) {
        ground.Lay();
        ground.Step();
        state.PauseTiming();
        ground.Clear();
        ground.Step();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_Box2DGroundRebuild(benchmark::State& state) {
    Box2DGround ground(state.range(0));
    ground.Lay();
    ground.Step();
    for (auto _ : state) {
        ground.Clear();
        ground.Lay();
        ground.Step();
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_BuildLevel)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_RebuildLevel)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Box2DGround)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Box2DGroundRebuild)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
