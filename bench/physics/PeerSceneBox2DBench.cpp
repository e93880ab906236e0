// The peer scene stepped by raw Box2D alone, built as our engine builds it, so that the ratio of the
// two runs is what the engine's bridge costs: the 2,020 ground boxes as fixtures of static bodies of
// at most 128 fixtures each, 50 kinematic blades and a kinematic worm whose pose box is swapped by
// destroying one fixture and creating the other. Box2D makes no contacts between bodies of which
// neither is dynamic, so after each step the worm's box is tested by hand against what Box2D's
// broad-phase finds under it, exactly (no polygon skin), as the engine's trigger pass does.
// One run per process, like the engine's run; --benchmark_repetitions=N gives more.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "PeerScene.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr uint16 kGround = 1, kWorm = 2, kHazard = 4;
constexpr int kGroundChunk = 128;  // fixtures per static ground body, as in the engine

b2Filter Filter(uint16 category, uint16 mask) {
    b2Filter f;
    f.categoryBits = category;
    f.maskBits = mask;
    return f;
}

// An exact box: Box2D's skin would widen every overlap test.
b2PolygonShape Box(float hw, float hh, b2Vec2 centre, float angle = 0) {
    b2PolygonShape s;
    s.SetAsBox(hw, hh, centre, angle);
    s.m_radius = 0;
    return s;
}

// The worm's overlaps after each step, turned into begins and ends and judged by the object rule.
struct Counter : b2QueryCallback {
    b2Fixture* pose = nullptr;
    std::unordered_map<b2Fixture*, int> now, before;
    std::vector<b2Fixture*> touchedGround, touchedBlades, seen, overlapping;
    peer::ObjectRule groundRule, bladeRule;

    bool ReportFixture(b2Fixture* f) override {
        if (f->GetBody() == pose->GetBody()) return true;
        if ((f->GetFilterData().categoryBits & pose->GetFilterData().maskBits) == 0) return true;
        if (b2TestOverlap(pose->GetShape(), 0, f->GetShape(), 0, pose->GetBody()->GetTransform(), f->GetBody()->GetTransform()))
            overlapping.push_back(f);
        return true;
    }
    void Overlaps(b2World& world, b2Fixture* active) {
        pose = active;
        overlapping.clear();
        world.QueryAABB(this, active->GetAABB(0));
        std::sort(overlapping.begin(), overlapping.end());
        for (b2Fixture* f : seen)
            if (!std::binary_search(overlapping.begin(), overlapping.end(), f)) Note(f, -1);
        for (b2Fixture* f : overlapping)
            if (!std::binary_search(seen.begin(), seen.end(), f)) Note(f, +1);
        seen.swap(overlapping);
    }
    // A pose swap ends the old box's overlaps, as deactivating a collider does.
    void Forget() {
        for (b2Fixture* f : seen) Note(f, -1);
        seen.clear();
    }
    void Note(b2Fixture* f, int d) {
        now[f] += d;
        (f->GetBody()->GetType() == b2_staticBody ? touchedGround : touchedBlades).push_back(f);
    }
    void Judge() {
        groundRule.Judge(now, before, touchedGround);
        bladeRule.Judge(now, before, touchedBlades);
    }
};

b2Fixture* AddSensor(b2Body* body, const b2PolygonShape& shape, b2Filter filter) {
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.isSensor = true;
    fd.filter = filter;
    return body->CreateFixture(&fd);
}

void BM_PeerSceneBox2D(benchmark::State& state) {
    for (auto _ : state) {
        // Build and first frame are one figure, as the peer reports them.
        const auto buildStart = Clock::now();
        b2World world(b2Vec2(0, -9.81f));

        b2Body* ground = nullptr;
        int inChunk = kGroundChunk;
        for (int row = 0; row < 2; ++row)
            for (int c = 0; c < peer::kColumns; ++c) {
                if (inChunk == kGroundChunk) {
                    b2BodyDef gd;
                    ground = world.CreateBody(&gd);
                    inChunk = 0;
                }
                const b2PolygonShape box = Box(0.5f, 0.5f, b2Vec2(c - 4.5f, -0.5f - row));
                b2FixtureDef fd;
                fd.shape = &box;
                fd.filter = Filter(kGround, 0);
                ground->CreateFixture(&fd);
                ++inChunk;
            }

        std::vector<b2Body*> blades;
        const b2PolygonShape blade = Box(0.1f, 0.7f, b2Vec2_zero);
        for (int i = 0; i < peer::kHazards; ++i) {
            b2BodyDef bd;
            bd.type = b2_kinematicBody;
            bd.position.Set(peer::PivotX(i), peer::kPivotY - 0.7f);
            b2Body* b = world.CreateBody(&bd);
            AddSensor(b, blade, Filter(kHazard, kWorm));
            blades.push_back(b);
        }

        b2BodyDef wd;
        wd.type = b2_kinematicBody;
        wd.position.Set(peer::WormX(0), peer::kWormY);
        b2Body* worm = world.CreateBody(&wd);
        const b2PolygonShape poses[2] = {Box(0.5f, 0.2f, b2Vec2(0, 0.20f)), Box(0.75f, 0.15f, b2Vec2(0, 0.15f))};
        const b2Filter wormFilter = Filter(kWorm, kGround | kHazard);
        b2Fixture* pose = AddSensor(worm, poses[0], wormFilter);
        Counter counter;

        std::vector<double> frameUs(peer::kFrames);
        double callbackSeconds = 0, buildMs = 0;
        auto last = Clock::now();
        const auto start = last;
        for (int f = 0; f < peer::kFrames; ++f) {
            const auto t0 = Clock::now();
            counter.Judge();
            const double theta = peer::Theta(f);
            const float rad = static_cast<float>(theta * peer::kPi / 180.0);
            for (int i = 0; i < peer::kHazards; ++i)
                blades[static_cast<size_t>(i)]->SetTransform(
                    b2Vec2(peer::PivotX(i) + 0.7f * std::sin(rad), peer::kPivotY - 0.7f * std::cos(rad)), rad);
            if (f > 0 && f % 6 == 0) {
                worm->SetTransform(b2Vec2(peer::WormX(f), peer::kWormY), 0);
                worm->DestroyFixture(pose);
                counter.Forget();
                pose = AddSensor(worm, poses[peer::WormPose(f)], wormFilter);
            }
            callbackSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            world.Step(peer::kDt, 8, 3);
            counter.Overlaps(world, pose);
            const auto now = Clock::now();
            if (f == 0) buildMs = std::chrono::duration<double, std::milli>(now - buildStart).count();
            frameUs[static_cast<size_t>(f)] = std::chrono::duration<double, std::micro>(now - last).count();
            last = now;
        }
        const double totalMs = std::chrono::duration<double, std::milli>(last - start).count();
        state.SetIterationTime(totalMs / 1000.0);
        counter.Judge();
        double steady = 0;
        for (int f = 1; f < peer::kFrames; ++f) steady += frameUs[static_cast<size_t>(f)];
        steady /= peer::kFrames - 1;
        state.counters["build_first_frame_ms"] = buildMs;
        state.counters["total_ms"] = totalMs;
        state.counters["us_per_frame"] = totalMs * 1000.0 / peer::kFrames;
        state.counters["steady_us_per_frame"] = steady;
        state.counters["first_frame_us"] = frameUs[0];
        state.counters["callback_us_per_frame"] = callbackSeconds * 1e6 / peer::kFrames;
        state.counters["ground_enter"] = counter.groundRule.enters;
        state.counters["ground_exit"] = counter.groundRule.exits;
        state.counters["blade_enter"] = counter.bladeRule.enters;
        state.counters["blade_exit"] = counter.bladeRule.exits;
        std::printf("box2d: build+first frame %.2f ms, total %.1f ms, %.2f us/frame, steady %.2f us/frame, "
                    "first frame %.0f us, callback %.2f us/frame, ground %d/%d, blades %d/%d\n",
                    buildMs, totalMs, totalMs * 1000.0 / peer::kFrames, steady, frameUs[0],
                    callbackSeconds * 1e6 / peer::kFrames, counter.groundRule.enters, counter.groundRule.exits,
                    counter.bladeRule.enters, counter.bladeRule.exits);
    }
}
BENCHMARK(BM_PeerSceneBox2D)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
