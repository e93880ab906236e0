// Worms placed in and out of the hazards' killing phases, with real physics on the real templates,
// and the shipped variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "tests/game/obstacles/HazardWorld.h"
#include "engine/anim/Armature.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/obstacles/Axe.h"
#include "game/obstacles/Bullet.h"
#include "game/obstacles/Cargo.h"
#include "game/obstacles/Crane.h"
#include "game/obstacles/Mole0.h"
#include "game/obstacles/ObstacleVariant.h"
#include "game/obstacles/Rock.h"
#include "game/obstacles/Spikes.h"
#include "game/obstacles/VariantFile.h"

namespace {

// The box is 1 high and centred at -0.5, so its top lies at y = 0, the height at which the tests
// put their worms.
void Ground() {
    engine::GameObject* g = engine::GameObject::Create("Ground");
    g->transform().SetPosition({0, -0.5f, 0});
    g->AddComponent<engine::BoxCollider2D>()->SetSize({200, 1});
}

TEST(HazardPlay, RaisedSpikesKillTheWormOnThemAndOnlyThatOne) {
    HazardWorld w;
    Ground();
    Worm* on = w.PlaceWorm(0, false);
    Worm* beside = w.PlaceWorm(1.25f, true);  // bent: 0.75 .. 1.75, clear of the spikes
    Spikes* s = w.Place<Spikes>(TrapTemplates::kSpikes, 0);
    s->offTime = 1;
    s->onTime = 1;
    s->Activate();
    // Stops just short of the 1 s off time, while the spikes are still down.
    w.Run(0.9f);
    EXPECT_TRUE(HazardWorld::Alive(on));  // down: the trigger is under the ground
    // RunUntil gives the seconds since its own call, or a negative number when the limit passes
    // first. 0.2 here is therefore about 1.1 s after activation.
    const float died = w.RunUntil([&] { return !HazardWorld::Alive(on); }, 1);
    EXPECT_NEAR(died, 0.2f, 0.1f);  // on the rise
    EXPECT_TRUE(s->TimeToDeactivate() > 0);
    // With off and on times of 1 s this leaves room for further rises beside the second worm.
    w.Run(6);
    EXPECT_TRUE(HazardWorld::Alive(beside));
}

TEST(HazardPlay, SunkSpikesLetAWormStepOnThem) {
    HazardWorld w;
    Ground();
    Spikes* s = w.Place<Spikes>(TrapTemplates::kSpikes, 0);
    // Waits clear of the spikes, so the first rise does not reach it.
    Worm* worm = w.PlaceWorm(-3, false);
    s->offTime = 2;
    s->onTime = 1;
    s->Activate();
    // The spikes are hidden at the start too. Waiting for them to come up first makes the next
    // wait see a real sinking.
    ASSERT_GE(w.RunUntil([&] { return s->isStarted() && !s->isHidden(); }, 5), 0);
    ASSERT_GE(w.RunUntil([&] { return s->isHidden(); }, 5), 0);  // sunk again
    worm->transform().SetPosition({0, 0, 0});
    w.Run(1.5f);  // rises again after 1.8 s
    EXPECT_TRUE(HazardWorld::Alive(worm));
    // 1.5 s and 0.5 s make 2 s since sinking, past the rise at 1.8 s.
    w.Run(0.5f);
    EXPECT_FALSE(HazardWorld::Alive(worm));
}

// Sets up the ground and one axe at 0, and keeps the armature at hand so that a test can tie a
// death to a point in the swing.
struct AxeRun {
    HazardWorld w;
    Axe* axe = nullptr;
    engine::Armature* swing = nullptr;
    AxeRun() {
        Ground();
        axe = w.Place<Axe>(TrapTemplates::kAxe, 0);
        swing = axe->GetComponent<engine::Armature>();
    }
    // Gives -1 while another animation plays, so that clip's time cannot be taken for a point in
    // the swing.
    float SwingTime() const { return swing->lastAnimationIndex() == Axe::kSwingAnimation ? swing->playTime() : -1; }
};

TEST(HazardPlay, TheBladeKillsABentWormUnderItInAKillingWindowOnly) {
    AxeRun r;
    Worm* under = r.w.PlaceWorm(0, true);
    Worm* flat = r.w.PlaceWorm(0, false);  // a straight worm fits under the blade
    // Half the zone, plus half the width of a bent worm, plus a margin: the worm's near edge stays
    // 0.05 outside the zone on either side.
    const float clear = TrapTemplates::kAxeZone / 2 + 0.5f + 0.05f;
    Worm* left = r.w.PlaceWorm(-clear, true);
    Worm* right = r.w.PlaceWorm(clear, true);
    r.axe->Activate();
    // The run stops on the frame of the death, so SwingTime below is the moment of the kill.
    ASSERT_GE(r.w.RunUntil([&] { return !HazardWorld::Alive(under); }, 3), 0);
    EXPECT_GE(r.SwingTime(), Axe::kFirstStart);
    EXPECT_LE(r.SwingTime(), Axe::kFirstEnd);
    r.w.Run(9);  // two more loops
    EXPECT_TRUE(HazardWorld::Alive(flat));
    EXPECT_TRUE(HazardWorld::Alive(left));
    EXPECT_TRUE(HazardWorld::Alive(right));
}

TEST(HazardPlay, ABentWormUnderTheBladeBetweenItsWindowsLivesUntilTheNextOne) {
    AxeRun r;
    // Parked far from the axe while the first killing window goes by.
    Worm* worm = r.w.PlaceWorm(-20, true);
    r.axe->Activate();
    // 2.15 and the 3.65 below must both lie between kFirstEnd and kSecondStart; if the windows
    // change, these two change with them.
    ASSERT_GE(r.w.RunUntil([&] { return r.SwingTime() >= 2.15f; }, 3), 0);
    worm->transform().SetPosition({0, 0, 0});
    r.w.RunUntil([&] { return r.SwingTime() >= 3.65f; }, 2);
    EXPECT_TRUE(HazardWorld::Alive(worm));
    ASSERT_GE(r.w.RunUntil([&] { return !HazardWorld::Alive(worm); }, 1), 0);
    EXPECT_GE(r.SwingTime(), Axe::kSecondStart);
    EXPECT_LE(r.SwingTime(), Axe::kSecondEnd);
}

TEST(HazardPlay, AFallingCargoKillsTheWormUnderTheHookAndBlinksOutOnTheGround) {
    HazardWorld w;
    Ground();
    Crane* crane = w.Place<Crane>(TrapTemplates::kCrane, 0);
    // A straight worm, which the axe would spare, is still hit by the cargo.
    Worm* flat = w.PlaceWorm(0, false);
    const float clear = TrapTemplates::kCraneZone / 2 + 0.5f + 0.05f;
    Worm* beside = w.PlaceWorm(clear, true);
    crane->Activate();
    ASSERT_GE(w.RunUntil([&] { return crane->hangingCargo() != nullptr; }, 12), 0);
    // The cargo is removed during the test. The Ref then turns false, where a plain pointer would
    // be left dangling.
    const engine::Ref<Cargo> cargo(crane->hangingCargo());
    // The cargo has to hang for at least 0.9 s; the next wait gives it 1 s more to let go.
    w.Run(0.9f);
    EXPECT_TRUE(HazardWorld::Alive(flat));  // hanging above the worm
    ASSERT_GE(w.RunUntil([&] { return crane->hangingCargo() == nullptr; }, 1), 0);
    const float hit = w.RunUntil([&] { return !HazardWorld::Alive(flat); }, 1);
    EXPECT_GE(hit, 0);
    // Counted from the release, so the worm must die while the cargo is still on its way down.
    EXPECT_LT(hit, Crane::kDropTime);
    ASSERT_GE(w.RunUntil([&] { return cargo->isSafe(); }, 1), 0);  // landed
    EXPECT_GE(w.RunUntil([&] { return !cargo; }, 1.5f), 0);
    EXPECT_TRUE(HazardWorld::Alive(beside));
}

// The sprite grid leaves a declared mover's pose uncomputed off screen; a declaration that the
// mover breaks costs the grid a re-filing and logs a warning. Bullets, a rolling rock, a crane's
// cargo and every keyframed part keep to theirs from start to removal.
TEST(HazardPlay, MovingHazardsStayWithinTheMotionTheyDeclare) {
    HazardWorld w;
    w.Ground();
    w.PlaceWorm(-3, false, HazardWorld::kGroundTop);  // what the hazards aim at
    w.PlaceAtHeight(MoleTemplates::kRegularMole, 12)->GetComponentInChildren<Mole0>()->Activate();
    w.Place<Crane>(TrapTemplates::kCrane, 30)->Activate();
    w.Place<Spikes>(TrapTemplates::kSpikes, 4)->Activate();
    Rock* rock = w.PlaceAtHeight(RockAndPropTemplates::kRock, 20)->GetComponent<Rock>();
    const engine::Ref<Rock> rolling(rock);
    w.e().Frame(HazardWorld::kFrame);
    rock->Activate();
    rock->DoActivate();
    int bullets = 0, cargos = 0, undeclared = 0;
    std::vector<const engine::Transform*> seen;
    // A bullet declares its flight at its first move, which may come a frame after it is fired.
    auto check = [&](const engine::Component* c, int& count) {
        // Each object is counted once, at its first sighting, and checked on each frame it is
        // seen. The address of the counter tells bullets from the rest, and they alone are excused
        // on that first frame.
        if (std::find(seen.begin(), seen.end(), &c->transform()) == seen.end()) {
            seen.push_back(&c->transform());
            ++count;
            if (&count == &bullets) return;
        }
        undeclared += c->transform().motionDeclared() ? 0 : 1;
    };
    int rockFrames = 0;
    for (int f = 0; f < 700; ++f) {
        w.e().Frame(HazardWorld::kFrame);
        for (Bullet* b : engine::FindObjectsOfType<Bullet>())
            if (b->gameObject()->activeInHierarchy()) check(b, bullets);
        for (Cargo* c : engine::FindObjectsOfType<Cargo>())
            if (c->gameObject()->activeInHierarchy()) check(c, cargos);
        if (Rock* r = rolling.get()) check(r, rockFrames);
    }
    // These minimums keep the test from passing because nothing was there to check.
    EXPECT_GE(bullets, 2);
    EXPECT_GE(cargos, 1);
    EXPECT_FALSE(rolling) << "the rock rolls off the level";
    EXPECT_EQ(undeclared, 0);
    // Looks for the grid's warning itself, which catches a mover that declared a motion and then
    // left it.
    for (const std::string& line : w.world.log) EXPECT_EQ(line.find("declared motion bounds"), std::string::npos) << line;
}

// A file that fails to load records a failure without ending the test and gives an empty list, so
// the caller goes on to the next file.
std::vector<ObstacleVariant> ShippedVariants(const char* file) {
    VariantFile::Result result = VariantFile::Load(std::string(INCHWORM_SOURCE_DIR "/assets/obstacles/") + file);
    if (auto* error = std::get_if<VariantFileError>(&result)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<std::vector<ObstacleVariant>>(result);
}

TEST(HazardVariants, EveryShippedVariantRegistersAndEveryCraneDropsWithinItsFirstCycle) {
    HazardWorld w;
    Ground();
    w.PlaceWorm(-50, false);
    std::vector<ObstacleVariant> cranes;
    for (const char* file : {"spikes.json", "conveyor.json", "axe.json", "crane.json"}) {
        for (const ObstacleVariant& v : ShippedVariants(file)) {
            const auto problem = v.Check();
            ASSERT_FALSE(problem) << v.name << ": " << problem->detail;
            // Registered only after Check has found no problem, and before Place looks the crane
            // up by its name.
            v.Register();
            if (v.base == TrapTemplates::kCrane) cranes.push_back(v);
        }
    }
    // Without a crane the loops below would have nothing to test and would pass.
    ASSERT_FALSE(cranes.empty());
    // The hook is empty before the cargo appears as well as after the drop, so a drop counts only
    // once a cargo has been seen.
    struct Watch {
        Crane* crane;
        bool hooked = false, dropped = false;
    };
    std::vector<Watch> watches;
    for (size_t i = 0; i < cranes.size(); ++i) {
        // Cranes stand 20 apart, at 20, 40 and so on, away from the worm at -50.
        Crane* c = w.Place<Crane>(cranes[i].name.c_str(), 20.0f * static_cast<float>(i + 1));
        c->Activate();
        watches.push_back({c});
    }
    // The working sway plays once per wait: a looping one shorter than the wait would restart the
    // drop routine before it hooks.
    float sway = 0;
    for (Watch& x : watches) {
        const auto& clip = x.crane->GetComponent<engine::Armature>()->data()->clips[Crane::kWorkAnimation];
        EXPECT_EQ(clip.playTimes, 1) << x.crane->gameObject()->name;
        sway = std::max(sway, clip.duration);
    }
    float longest = 0;
    for (const Watch& x : watches) longest = std::max(longest, x.crane->preDelay + x.crane->frequency);
    // One limit that suits the slowest crane: a longest sway of 2 s and a longest wait of 3 s
    // would give 6.2 s.
    const float cycle = sway + longest + 1.2f;  // the first sway, the wait and the carrying
    // The condition serves as a per-frame observer. It returns false throughout, so the run lasts
    // the full cycle and each crane gets its time.
    w.RunUntil([&] {
        for (Watch& x : watches) {
            if (x.crane->hangingCargo()) x.hooked = true;
            else if (x.hooked) x.dropped = true;
        }
        return false;
    }, cycle);
    for (const Watch& x : watches) EXPECT_TRUE(x.dropped) << "frequency " << x.crane->frequency;
}

}  // namespace
