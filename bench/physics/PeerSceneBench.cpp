// The peer scene of bench/PEER-SCENE.md with our engine, headless: game objects with colliders,
// one script component doing the script phase in FixedUpdate, Engine::Frame at 1/50 s, no drawing.
// Sprites are the engine's own renderers of a 1x1 texel texture, scaled to size as the peer scales
// its sprites, so they do what a headless game's sprites do (join the sprite grid, hear the moves).
// Build (from making the texture) and first frame are one figure, as the peer reports them:
// colliders register with physics at the first step.
// One run per process (the peer's own way); --benchmark_repetitions=N gives more.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "PeerScene.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

// Of the pairs among these layers, BM_PeerScene leaves only worm with ground and worm with hazard
// switched on.
constexpr int kGroundLayer = 8, kWormLayer = 9, kHazardLayer = 10;

// One texel, one world unit.
std::shared_ptr<const Sprite> UnitSprite() {
    // The rect is one texel at one pixel per unit, so a local scale of {0.2, 1.4} draws 0.2 by 1.4
    // world units. The pivot is the texel's middle, so scaling spreads evenly about the object's
    // position.
    auto s = std::make_shared<Sprite>();
    s->name = "unit";
    s->texture = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255});
    s->rect = {0, 0, 1, 1};
    s->pivot = {0.5f, 0.5f};
    s->pixelsPerUnit = 1;
    return s;
}

void AddSprite(GameObject* o, const std::shared_ptr<const Sprite>& sprite) {
    o->AddComponent<SpriteRenderer>()->SetSprite(sprite);
}

// A child that carries a sprite scaled to `size`, as the peer's Sprite nodes are.
void AddSizedSprite(GameObject* parent, Vector3 at, Vector2 size, const std::shared_ptr<const Sprite>& sprite) {
    // `at` is a world position even under a parent. The scale sits on this child alone, which
    // keeps it off the parent that carries the collider. A null parent gives layer 0.
    GameObject* o = GameObject::Create("Sprite", parent);
    o->transform().SetPosition(at);
    o->transform().SetLocalScale({size.x, size.y, 1});
    o->layer = parent ? parent->layer : 0;
    AddSprite(o, sprite);
}

// On the worm's body object: it hears the contacts of both pose colliders.
class WormCounter : public Component {
public:
    // Overlapping shapes per other object, keyed the same for both poses. On a swap over one box
    // the old pose's exit takes 1 to 0 and the new pose's enter brings it back to 1, so if both
    // arrive before the next Judge it finds 1 against 1 and counts nothing.
    std::unordered_map<GameObject*, int> now, before;
    // Objects noted since the last Judge, which empties both lists. An object may be listed twice:
    // the first visit copies now into before, so the second sees no change.
    std::vector<GameObject*> touchedGround, touchedBlades;
    peer::ObjectRule ground, blades;

    void OnTriggerEnter2D(Collider2D* other) override { Note(other, +1); }
    void OnTriggerExit2D(Collider2D* other) override { Note(other, -1); }
    void Judge() {
        ground.Judge(now, before, touchedGround);
        blades.Judge(now, before, touchedBlades);
    }

private:
    // The other object's layer picks the rule, and whatever is not a hazard counts as ground. That
    // holds while the layer pairs set in BM_PeerScene let the worm meet only those two.
    void Note(Collider2D* other, int d) {
        GameObject* o = other->gameObject();
        now[o] += d;
        (o->layer == kHazardLayer ? touchedBlades : touchedGround).push_back(o);
    }
};

// Plays the whole scene from the step number alone, so each run repeats the same motion. The
// pointers don't own their targets, and BM_PeerScene must fill them before the first
// Engine::Frame, because FixedUpdate uses them unchecked.
class PeerScript : public Component {
public:
    std::vector<Transform*> blades;
    Transform* worm = nullptr;
    GameObject* poses[2] = {};
    Transform* camera = nullptr;
    WormCounter* counter = nullptr;
    int frame = 0;
    // Sums the time inside FixedUpdate, the judging included; the physics step itself is outside
    // it.
    double callbackSeconds = 0;

    void FixedUpdate() override {
        const auto t0 = Clock::now();
        counter->Judge();  // the previous step's contacts
        const double theta = peer::Theta(frame);
        const float rad = static_cast<float>(theta * peer::kPi / 180.0);
        // The blade's centre hangs 0.7, half its length, from the pivot, so its upper end stays on
        // the pivot as it swings. At frame 50, t is 1 s and theta 60 degrees, which gives about
        // (0.61, -0.35).
        const Vector3 local{0.7f * std::sin(rad), -0.7f * std::cos(rad), 0};
        for (Transform* b : blades) {
            b->SetLocalPosition(local);
            // The rotation is passed in degrees; only the sine and cosine above need radians.
            b->SetLocalRotation(static_cast<float>(theta));
        }
        const float x = peer::WormX(frame);
        // Frame 0 is skipped because the build already set its place and pose. At frame 6 the worm
        // goes to x = 10.35 in pose 1, at frame 12 to 10.6 in pose 0.
        if (frame > 0 && frame % 6 == 0) {
            worm->SetPosition({x, peer::kWormY, 0});
            const int pose = peer::WormPose(frame);
            // The old pose goes off before the new one comes on, so the two are not active
            // together at any point of the swap.
            poses[1 - pose]->SetActive(false);
            poses[pose]->SetActive(true);
        }
        camera->SetPosition({x, 2.0f, 0});
        // Raised only after the swing, the place and the pose have been read, so all three belong
        // to the same step.
        ++frame;
        callbackSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
};

// Takes a world position, also under a parent; a null parent is allowed. The layer is set before
// callers add any collider.
GameObject* Make(const char* name, GameObject* parent, Vector3 at, int layer) {
    GameObject* o = GameObject::Create(name, parent);
    o->transform().SetPosition(at);
    o->layer = layer;
    return o;
}

// One iteration is a whole run of kFrames frames in a new Engine. Only the frame loop is reported
// as the iteration's time; the build goes into a counter of its own.
void BM_PeerScene(benchmark::State& state) {
    for (auto _ : state) {
        Engine engine;
        // Taken after the Engine is constructed, so its start-up is not part of the build figure.
        const auto buildStart = Clock::now();
        const std::shared_ptr<const Sprite> unit = UnitSprite();
        Physics2D::IgnoreLayerCollision(kGroundLayer, kGroundLayer);
        Physics2D::IgnoreLayerCollision(kGroundLayer, kHazardLayer);
        Physics2D::IgnoreLayerCollision(kHazardLayer, kHazardLayer);
        Physics2D::IgnoreLayerCollision(kWormLayer, kWormLayer);
        GameObject* groundRoot = GameObject::Create("Ground");
        // Row centres lie at y = -0.5 and -1.5, so the ground's top is y = 0. The worm's boxes
        // reach down to -0.05 and thus overlap the upper row only.
        for (int row = 0; row < 2; ++row)
            for (int c = 0; c < peer::kColumns; ++c) {
                GameObject* box = Make("Box", groundRoot, {c - 4.5f, -0.5f - row, 0}, kGroundLayer);
                box->AddComponent<BoxCollider2D>();
                AddSprite(box, unit);
            }
        GameObject* grassRoot = GameObject::Create("Grass");
        for (int c = 0; c < peer::kColumns; ++c)
            AddSizedSprite(grassRoot, {c - 4.5f, 0.125f, 0}, {1, 0.25f}, unit);

        GameObject* level = GameObject::Create("Level");
        // The script exists before the things it moves. This works because no frame runs until its
        // pointers are filled further down.
        auto* script = level->AddComponent<PeerScript>();
        GameObject* hazards = GameObject::Create("Hazards");
        for (int i = 0; i < peer::kHazards; ++i) {
            GameObject* pivot = Make("Hazard", hazards, {peer::PivotX(i), peer::kPivotY, 0}, kHazardLayer);
            // At rest the blade spans y = 0.1 to 1.5, clear of the ground but low enough to cut
            // the worm's boxes, whose tops are at 0.35 and 0.25.
            GameObject* blade = Make("Blade", pivot, {peer::PivotX(i), peer::kPivotY - 0.7f, 0}, kHazardLayer);
            blade->AddComponent<Rigidbody2D>()->SetKinematic(true);
            auto* box = blade->AddComponent<BoxCollider2D>();
            box->SetSize({0.2f, 1.4f});
            box->SetTrigger(true);
            // Placed at the blade's own position, the sprite has no offset and swings with it.
            AddSizedSprite(blade, blade->transform().position(), {0.2f, 1.4f}, unit);
            script->blades.push_back(&blade->transform());
        }

        GameObject* worm = Make("Worm", nullptr, {peer::WormX(0), peer::kWormY, 0}, kWormLayer);
        worm->AddComponent<Rigidbody2D>()->SetKinematic(true);
        AddSizedSprite(worm, {peer::WormX(0), peer::kWormY + 0.2f, 0}, {1.0f, 0.4f}, unit);
        script->counter = worm->AddComponent<WormCounter>();
        const Vector2 sizes[2] = {{1.0f, 0.4f}, {1.5f, 0.3f}};
        // Each centre is half its pose's height, so both boxes share a bottom edge at the worm's y
        // and a swap doesn't lift it off the ground.
        const float centres[2] = {0.20f, 0.15f};
        for (int p = 0; p < 2; ++p) {
            GameObject* pose = Make(p ? "Pose1" : "Pose0", worm, {peer::WormX(0), peer::kWormY + centres[p], 0}, kWormLayer);
            auto* box = pose->AddComponent<BoxCollider2D>();
            box->SetSize(sizes[p]);
            box->SetTrigger(true);
            // Must agree with WormPose(0), since the script makes no swap before frame 6.
            pose->SetActive(p == 0);
            script->poses[p] = pose;
        }
        script->worm = &worm->transform();
        GameObject* camera = Make("Camera", nullptr, {peer::WormX(0), 2.0f, 0}, 0);
        camera->tag = "MainCamera";
        camera->AddComponent<Camera>();  // the current camera, as the peer's
        script->camera = &camera->transform();
        std::vector<double> frameUs(peer::kFrames);
        double buildMs = 0;
        auto last = Clock::now();
        const auto start = last;
        for (int f = 0; f < peer::kFrames; ++f) {
            engine.Frame(peer::kDt);
            const auto now = Clock::now();
            // Runs from buildStart to the end of frame 0, so that frame is counted here as well as
            // in totalMs.
            if (f == 0) buildMs = std::chrono::duration<double, std::milli>(now - buildStart).count();
            // Measured from the end of the frame before, so the loop's own bookkeeping is included
            // and the entries add up to totalMs.
            frameUs[static_cast<size_t>(f)] = std::chrono::duration<double, std::micro>(now - last).count();
            last = now;
        }
        const double totalMs = std::chrono::duration<double, std::milli>(last - start).count();
        state.SetIterationTime(totalMs / 1000.0);
        // The last step has no later FixedUpdate to judge its contacts, so they are judged here,
        // before the counters are read and outside the timing.
        script->counter->Judge();

        double steady = 0;
        // Frame 0 is left out because the colliders register in it; the mean is over the other
        // 9,999 frames.
        for (int f = 1; f < peer::kFrames; ++f) steady += frameUs[static_cast<size_t>(f)];
        steady /= peer::kFrames - 1;
        WormCounter& wc = *script->counter;
        state.counters["build_first_frame_ms"] = buildMs;
        state.counters["total_ms"] = totalMs;
        state.counters["us_per_frame"] = totalMs * 1000.0 / peer::kFrames;
        state.counters["steady_us_per_frame"] = steady;
        state.counters["first_frame_us"] = frameUs[0];
        state.counters["callback_us_per_frame"] = script->callbackSeconds * 1e6 / peer::kFrames;
        state.counters["ground_enter"] = wc.ground.enters;
        state.counters["ground_exit"] = wc.ground.exits;
        state.counters["blade_enter"] = wc.blades.enters;
        state.counters["blade_exit"] = wc.blades.exits;
        std::printf("engine: build+first frame %.2f ms, total %.1f ms, %.2f us/frame, steady %.2f us/frame, first frame %.0f us, "
                    "callback %.2f us/frame, ground %d/%d, blades %d/%d\n",
                    buildMs, totalMs, totalMs * 1000.0 / peer::kFrames, steady, frameUs[0],
                    script->callbackSeconds * 1e6 / peer::kFrames, wc.ground.enters, wc.ground.exits, wc.blades.enters,
                    wc.blades.exits);
    }
}
// UseManualTime makes the library report what SetIterationTime was given, in seconds.
BENCHMARK(BM_PeerScene)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same number of objects and components with no physics and no sprites, moved the same way:
// what the core's frame costs by itself.
class Plain : public Component {};

void BM_PeerSceneCoreOnly(benchmark::State& state) {
    for (auto _ : state) {
        Engine engine;
        GameObject* root = GameObject::Create("Ground");
        for (int i = 0; i < 2 * peer::kColumns; ++i) {
            GameObject* o = GameObject::Create("Box", root);
            // Two empty components take the place of the box's collider and sprite renderer.
            o->AddComponent<Plain>();
            o->AddComponent<Plain>();
        }
        for (int c = 0; c < peer::kColumns; ++c) GameObject::Create("Grass", root)->AddComponent<Plain>();
        std::vector<Transform*> blades;
        for (int i = 0; i < peer::kHazards; ++i) {
            GameObject* pivot = GameObject::Create("Hazard", root);
            GameObject* blade = GameObject::Create("Blade", pivot);
            blade->AddComponent<Plain>();
            blade->AddComponent<Plain>();
            GameObject::Create("Sprite", blade)->AddComponent<Plain>();
            blades.push_back(&blade->transform());
        }
        // The clock starts after the build, so only frames and blade moves are timed.
        const auto start = Clock::now();
        for (int f = 0; f < peer::kFrames; ++f) {
            // With no script component here, the loop moves the blades itself before each frame,
            // from the same Theta.
            const float rad = static_cast<float>(peer::Theta(f) * peer::kPi / 180.0);
            for (Transform* b : blades) {
                b->SetLocalPosition({0.7f * std::sin(rad), -0.7f * std::cos(rad), 0});
                b->SetLocalRotation(static_cast<float>(peer::Theta(f)));
            }
            engine.Frame(peer::kDt);
        }
        const double totalMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.SetIterationTime(totalMs / 1000.0);
        state.counters["us_per_frame"] = totalMs * 1000.0 / peer::kFrames;
        std::printf("core only: %.2f us/frame\n", totalMs * 1000.0 / peer::kFrames);
    }
}
// Each of the three repetitions builds its own Engine and scene.
BENCHMARK(BM_PeerSceneCoreOnly)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
