#include "game/meta/LivesRecoverer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/WallClock.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/core/Settings.h"
#include "game/meta/LocalTimeStamp.h"

using V = MyPlayerPrefs::Variables;

LivesRecoverer* LivesRecoverer::Instance() {
    if (!instance) engine::GameObject::Create("LivesRecoverer")->AddComponent<LivesRecoverer>();
    return instance;
}

void LivesRecoverer::Awake() {
    if (instance && instance != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void LivesRecoverer::Start() {
    if (instance != this) return;  // a second copy, on its way out
    timeToNextLive = -1;
    if (MyPlayerPrefs::HasKey(V::LastTimeStamp)) {
        // A damaged entry reads as the empty text, which does not parse either.
        const auto parsed = LocalTimeStamp::Parse(MyPlayerPrefs::GetValue(V::LastTimeStamp, std::string{}));
        if (parsed) {
            liveTimer = *parsed;
        } else {
            liveTimer = engine::WallClock::Now();
            StoreTimer();
        }
    }
    StartCoroutine(Job());
}

void LivesRecoverer::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void LivesRecoverer::StoreTimer() { MyPlayerPrefs::SetValue(V::LastTimeStamp, LocalTimeStamp::Format(liveTimer)); }

engine::Routine LivesRecoverer::Job() {
    bool hasKey = MyPlayerPrefs::HasKey(V::LastTimeStamp);
    for (;;) {
        lives = MyPlayerPrefs::GetValue(V::Lives, Settings::maxLives);
        if (lives >= Settings::maxLives) {
            // Full: no period runs. The count is left as stored, so one above the maximum stays.
            if (hasKey) {
                hasKey = false;
                MyPlayerPrefs::DeleteKey(V::LastTimeStamp);
            }
            timeToNextLive = -1;
            // Full lives change only by a write to the store: until one comes, each frame's check
            // would read the same entry and pass its checksum again, so it waits for the write.
            const uint64_t seen = engine::PlayerPrefs::ChangeCount();
            do co_await engine::NextFrame{};
            while (engine::PlayerPrefs::ChangeCount() == seen);
            continue;
        }
        const auto now = engine::WallClock::Now();
        if (!hasKey) {
            liveTimer = now;
            StoreTimer();
            hasKey = true;
        }

        // Each side in seconds first: the difference of two far-apart clock values would not fit
        // the clock's own ticks. Negative when the clock was set back before the stamp.
        using Secs = std::chrono::duration<double>;
        double ahead = Secs(liveTimer.time_since_epoch()).count() - Secs(now.time_since_epoch()).count();
        if (ahead > nextLiveTime) {
            // Stamped while the clock ran far ahead (set to a later year, then corrected): waiting
            // for the clock to catch up would stop recovery for years, so the period starts now.
            liveTimer = now;
            StoreTimer();
            ahead = 0;
        }
        float elapsed = static_cast<float>(-ahead);

        // Whole periods by division, not by repeated subtraction: a stamp far in the past would
        // take forever, and once elapsed is large enough subtracting one period changes nothing.
        // Never more than the lives still missing (also guards a zero or broken period length).
        const int64_t missing = static_cast<int64_t>(Settings::maxLives) - lives;
        int64_t credited = 0;
        if (elapsed >= nextLiveTime) {
            double periods = std::floor(static_cast<double>(elapsed) / nextLiveTime);
            if (!(periods >= 0)) periods = 0;
            credited = periods < static_cast<double>(missing) ? static_cast<int64_t>(periods) : missing;
            elapsed = static_cast<float>(static_cast<double>(elapsed) - static_cast<double>(credited) * nextLiveTime);
        }
        if (credited > 0) {
            // The credited lives and the new period's stamp land together: a stamp kept without
            // its lives would lose them, lives kept without the stamp would be credited twice.
            MyPlayerPrefs::Batch credit;
            // A new period starts now; the part of elapsed beyond whole periods is not carried.
            liveTimer = now;
            StoreTimer();
            lives = static_cast<int>(std::min<int64_t>(lives + credited, Settings::maxLives));
            MyPlayerPrefs::SetValue(V::Lives, lives);
        }
        // Without a credit the count is the one just read and checked: writing it back would
        // change nothing but cost a commit every second.
        timeToNextLive = lives >= Settings::maxLives ? -1 : nextLiveTime - elapsed;

        // Just refilled: full lives are watched every frame, so the stamp goes on the next one.
        if (lives >= Settings::maxLives) co_await engine::NextFrame{};
        else co_await engine::Seconds{1};
    }
}
