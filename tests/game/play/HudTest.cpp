// The level HUD pieces on their own: the time text, the distance bar, the finish flag and the
// countdown.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Armature.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/play/CountDown.h"
#include "game/play/Flag.h"
#include "game/play/Progress.h"
#include "game/play/SecondsToTime.h"
#include "game/play/Worm.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/WormTemplates.h"

namespace {

// Each part has its own edge case. 75 splits into 1 minute and 15 seconds, while 6000 gives 100
// minutes, since minutes neither wrap into hours nor stop at two digits. The negative rows cover
// both parts: -1 and -59 have no whole minute, -60 and -600 have no leftover seconds, and -61 has
// both.
TEST(SecondsToTime, MinutesAndSecondsWithNegativeCountsAsZero) {
    const std::pair<int, const char*> rows[] = {
        {75, "01:15"}, {600, "10:00"}, {6000, "100:00"}, {9, "00:09"}, {0, "00:00"},
        {-1, "00:00"}, {-59, "00:00"}, {-60, "00:00"}, {-61, "00:00"}, {-600, "00:00"},
    };
    for (auto [seconds, text] : rows) EXPECT_EQ(SecondsToTime::Convert(seconds), text) << seconds;
}

TEST(Progress, MarkerFromStartToFlagClampedAtBothEnds) {
    engine::Engine e;
    engine::GameObject* canvas = HudTemplates::Canvas("Canvas", 0);
    engine::ui::RectTransform* bar = HudTemplates::Rect(canvas, "Bar", {0.5f, 0.5f}, {0, 0}, {800, 40});
    engine::ui::RectTransform* slider = HudTemplates::Rect(bar->gameObject(), "Slider", {0, 0.5f}, {0, 0}, {60, 60});
    auto* worm = engine::GameObject::Create("Worm");
    worm->transform().SetPosition({2, 2, 0});
    auto* flag = engine::GameObject::Create("Flag");
    flag->transform().SetPosition({12, 2, 0});
    auto* p = bar->gameObject()->AddComponent<Progress>();
    // The references must be set before the first frame, because that frame measures the start,
    // the flag distance and the bar.
    p->worm = worm;
    p->finish = flag;
    p->slider = slider;
    e.Frame(0.02f);  // starts and measures
    ASSERT_TRUE(p->inited);
    // The travel is the bar's width less the marker's own, 800 - 60 = 740, so the marker stays
    // inside the bar at the flag.
    EXPECT_FLOAT_EQ(p->maxPos, 740);

    // The run goes from x 2 to x 12, so 7 is halfway and gives 370. Without clamping, 15 would
    // give 962 and 0.5 would give -111.
    const std::pair<float, float> rows[] = {{2, 0}, {7, 370}, {12, 740}, {15, 740}, {0.5f, 0}};
    for (auto [x, marker] : rows) {
        worm->transform().SetPosition({x, 2, 0});
        e.Frame(0.02f);
        EXPECT_NEAR(slider->anchoredPosition().x, marker, 1e-3) << "worm at " << x;
        EXPECT_FLOAT_EQ(slider->anchoredPosition().y, 0);
    }
}

TEST(Flag, RisesOnceForTheFirstWormUnlessEveryArrivalCounts) {
    // Each mode gets a new engine, flag and pair of worms, so no arrival carries over from the
    // other mode.
    for (bool multifinish : {false, true}) {
        SCOPED_TRACE(multifinish);
        engine::Log::SetStderr(false);
        engine::Engine e;
        std::vector<std::string> log;
        // The sink writes into a vector local to this pass, so it has to be removed before the
        // pass ends.
        const int sink = engine::Log::AddSink([&](engine::Log::Level, std::string_view m) { log.emplace_back(m); });
        SetAssetsFolder(std::filesystem::path(INCHWORM_SOURCE_DIR) / "assets");
        WormTemplates::Register();
        HudTemplates::Register();
        engine::GameObject* f = engine::Instantiate(*engine::Resources::Load(HudTemplates::flag));
        f->transform().SetPosition({5, 2, 0});
        f->SetActive(true);
        Flag* flag = f->GetComponent<Flag>();
        flag->multifinish = multifinish;
        int finishes = 0;
        std::vector<Worm*> arrived;
        flag->onFinish.AddListener([&] { ++finishes; });
        flag->onFinish2.AddListener([&](Worm* w) { arrived.push_back(w); });

        Worm* worms[2];
        for (Worm*& w : worms) {
            engine::GameObject* o = engine::Instantiate(*engine::Resources::Load(WormTemplates::kWorm));
            o->transform().SetPosition({0, 2, 0});
            o->SetActive(true);
            w = o->GetComponent<Worm>();
            w->disableControl = true;
        }
        // Both worms stand five units from the flag here, so these frames show that it stays down
        // with nobody near.
        e.RunFrames(3, 0.02f);
        auto* anim = f->GetComponent<engine::Armature>();
        EXPECT_EQ(anim->lastAnimationIndex(), 0);
        EXPECT_EQ(finishes, 0);

        worms[0]->transform().SetPosition({5, 2, 0});
        e.RunFrames(3, 0.02f);
        EXPECT_EQ(finishes, 1);
        EXPECT_EQ(arrived, std::vector<Worm*>{worms[0]});
        EXPECT_EQ(anim->lastAnimationIndex(), 1);
        e.RunFrames(60, 0.02f);
        EXPECT_EQ(anim->lastAnimationIndex(), 2);  // raised after the raising loop

        // The first worm is still standing at the flag. A total of 2 with multifinish therefore
        // also shows that a worm that stays is counted once, not on every frame.
        worms[1]->transform().SetPosition({5, 2, 0});
        e.RunFrames(3, 0.02f);
        EXPECT_EQ(finishes, multifinish ? 2 : 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "Flag up"), multifinish ? 2 : 1);
        engine::Log::RemoveSink(sink);
        // The assets folder is global, so the relative path is put back for whatever runs next.
        SetAssetsFolder("assets");
    }
}

// The shipped countdown animation calls Next once a second; the label must read 3, 2, 1, the text,
// and only the fourth call may start the action.
TEST(CountDown, ReadsThreeTwoOneThenItsTextAndTheFourthStepStarts) {
    engine::Engine e;
    engine::GameObject* canvas = HudTemplates::Canvas("Canvas", 0);
    engine::GameObject* panel = HudTemplates::Rect(canvas, "Panel", {0.5f, 0.5f}, {0, 0}, {400, 400})->gameObject();
    engine::ui::Text* label = HudTemplates::Label(panel, "Label", "", {0.5f, 0.5f}, {0, 0}, {300, 200}, 120);
    // The clip, the label and the Next listener are all connected while the panel is inactive, so
    // no step can fire before the countdown can receive it.
    panel->SetActive(false);  // the animation starts with its object
    auto* anim = panel->AddComponent<engine::Animator>();
    anim->SetData(engine::AnimationLibrary::LoadAnimator(
        (std::filesystem::path(INCHWORM_SOURCE_DIR) / "assets" / "anim" / "example_countdown.json").string()));
    auto* countDown = engine::GameObject::Create("CountDown")->AddComponent<CountDown>();
    countDown->anim = anim;
    countDown->lblCountDown = label;
    countDown->text = "GO";
    anim->Callback("Next").AddListener(countDown, &CountDown::Next);
    int starts = 0;
    countDown->onStart.AddListener([&] { ++starts; });
    panel->SetActive(true);

    std::vector<std::string> shown;
    for (int second = 0; second < 5; ++second) {
        // The single first frame shifts the samples to 0.1, 1.1, 2.1, 3.1 and 4.1 s. Each falls
        // just after a whole second, so rounding in the summed frame times cannot move a step
        // across a sample.
        e.RunFrames(second == 0 ? 1 : 10, 0.1f);
        shown.push_back(label->text());
        EXPECT_EQ(starts, second < 4 ? 0 : 1) << "after " << second << " s";
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "GO", "GO"}));
    EXPECT_FALSE(panel->activeSelf());
    // Two more seconds would reveal a looping clip or a late step starting the action again.
    e.RunFrames(20, 0.1f);
    EXPECT_EQ(starts, 1);
}

}  // namespace
