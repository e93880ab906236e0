// The peer scene stepped by raw Box2D alone, to set beside our engine's run: one static ground body
// with 2,020 boxes, 50 kinematic blades with sensor boxes posed each step, and the worm as a
// dynamic body without gravity or sleep (Box2D's own answer to kinematic sensors) whose two sensor
// shapes are switched by their filter. Box2D sensors overlap with its polygon skin.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <chrono>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "PeerScene.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr uint16 kGround = 1, kWorm = 2, kHazard = 4;

struct Counter : b2ContactListener {
    b2Body* worm = nullptr;
    b2Body* ground = nullptr;
    std::unordered_map<b2Fixture*, int> now, before;
    std::vector<b2Fixture*> touchedGround, touchedBlades;
    peer::ObjectRule groundRule, bladeRule;

    void Note(b2Contact* c, int d) {
        b2Fixture* a = c->GetFixtureA();
        b2Fixture* b = c->GetFixtureB();
        if (b->GetBody() == worm) std::swap(a, b);
        if (a->GetBody() != worm) return;
        now[b] += d;
        (b->GetBody() == ground ? touchedGround : touchedBlades).push_back(b);
    }
    void BeginContact(b2Contact* c) override { Note(c, +1); }
    void EndContact(b2Contact* c) override { Note(c, -1); }
    void Judge() {
        groundRule.Judge(now, before, touchedGround);
        bladeRule.Judge(now, before, touchedBlades);
    }
};

b2Filter Filter(uint16 category, uint16 mask) {
    b2Filter f;
    f.categoryBits = category;
    f.maskBits = mask;
    return f;
}

void BM_PeerSceneBox2D(benchmark::State& state) {
    for (auto _ : state) {
        const auto buildStart = Clock::now();
        b2World world(b2Vec2(0, -9.81f));
        Counter counter;
        world.SetContactListener(&counter);

        b2BodyDef gd;
        b2Body* ground = world.CreateBody(&gd);
        b2PolygonShape box;
        for (int row = 0; row < 2; ++row)
            for (int c = 0; c < peer::kColumns; ++c) {
                box.SetAsBox(0.5f, 0.5f, b2Vec2(c - 4.5f, -0.5f - row), 0);
                b2FixtureDef fd;
                fd.shape = &box;
                fd.filter = Filter(kGround, kWorm);  // Box2D needs both masks to agree
                ground->CreateFixture(&fd);
            }

        std::vector<b2Body*> blades;
        b2PolygonShape blade;
        blade.SetAsBox(0.1f, 0.7f);
        for (int i = 0; i < peer::kHazards; ++i) {
            b2BodyDef bd;
            bd.type = b2_kinematicBody;
            bd.position.Set(peer::PivotX(i), peer::kPivotY - 0.7f);
            b2Body* b = world.CreateBody(&bd);
            b2FixtureDef fd;
            fd.shape = &blade;
            fd.isSensor = true;
            fd.filter = Filter(kHazard, kWorm);
            b->CreateFixture(&fd);
            blades.push_back(b);
        }

        b2BodyDef wd;
        wd.type = b2_dynamicBody;
        wd.gravityScale = 0;
        wd.allowSleep = false;
        wd.position.Set(peer::WormX(0), peer::kWormY);
        b2Body* worm = world.CreateBody(&wd);
        b2Fixture* poses[2];
        b2PolygonShape p0, p1;
        p0.SetAsBox(0.5f, 0.2f, b2Vec2(0, 0.20f), 0);
        p1.SetAsBox(0.75f, 0.15f, b2Vec2(0, 0.15f), 0);
        for (int p = 0; p < 2; ++p) {
            b2FixtureDef fd;
            fd.shape = p ? &p1 : &p0;
            fd.isSensor = true;
            fd.filter = Filter(kWorm, p == 0 ? kGround | kHazard : 0);
            poses[p] = worm->CreateFixture(&fd);
        }
        counter.worm = worm;
        counter.ground = ground;
        const double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - buildStart).count();

        std::vector<double> frameUs(peer::kFrames);
        double callbackSeconds = 0;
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
                const int pose = peer::WormPose(f);
                poses[1 - pose]->SetFilterData(Filter(kWorm, 0));
                poses[pose]->SetFilterData(Filter(kWorm, kGround | kHazard));
            }
            callbackSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            world.Step(peer::kDt, 8, 3);
            const auto now = Clock::now();
            frameUs[static_cast<size_t>(f)] = std::chrono::duration<double, std::micro>(now - last).count();
            last = now;
        }
        const double totalMs = std::chrono::duration<double, std::milli>(last - start).count();
        state.SetIterationTime(totalMs / 1000.0);
        counter.Judge();
        double steady = 0;
        for (int f = 1; f < peer::kFrames; ++f) steady += frameUs[static_cast<size_t>(f)];
        steady /= peer::kFrames - 1;
        state.counters["build_ms"] = buildMs;
        state.counters["total_ms"] = totalMs;
        state.counters["us_per_frame"] = totalMs * 1000.0 / peer::kFrames;
        state.counters["steady_us_per_frame"] = steady;
        state.counters["first_frame_us"] = frameUs[0];
        state.counters["callback_us_per_frame"] = callbackSeconds * 1e6 / peer::kFrames;
        state.counters["ground_enter"] = counter.groundRule.enters;
        state.counters["ground_exit"] = counter.groundRule.exits;
        state.counters["blade_enter"] = counter.bladeRule.enters;
        state.counters["blade_exit"] = counter.bladeRule.exits;
        std::printf("box2d: build %.2f ms, total %.1f ms, %.2f us/frame, steady %.2f us/frame, first frame %.0f us, "
                    "callback %.2f us/frame, ground %d/%d, blades %d/%d\n",
                    buildMs, totalMs, totalMs * 1000.0 / peer::kFrames, steady, frameUs[0],
                    callbackSeconds * 1e6 / peer::kFrames, counter.groundRule.enters, counter.groundRule.exits,
                    counter.bladeRule.enters, counter.bladeRule.exits);
    }
}
BENCHMARK(BM_PeerSceneBox2D)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
