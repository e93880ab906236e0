// A recorded run played headless in a fresh data folder, with what it printed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/App.h"
#include "tests/engine/platform/TempFolder.h"

struct HeadlessReplay {
    int code = 0;
    std::string out;
};

inline HeadlessReplay PlayReplayHeadless(int level, const std::filesystem::path& replay,
                                         const std::filesystem::path& assets) {
    // Lives until the function returns, so the whole run has its data folder, and no run sees what
    // an earlier one saved.
    TempFolder data;
    inchworm::AppOptions o;
    o.headless = true;
    o.level = level;
    o.replay = replay.string();
    o.assetsDir = assets.string();
    o.dataDir = data.path().string();
    // Capture begins just before the run and must be ended by GetCapturedStdout after it; gtest
    // allows one stdout capture at a time.
    testing::internal::CaptureStdout();
    HeadlessReplay run;
    run.code = inchworm::RunApp(o);
    run.out = testing::internal::GetCapturedStdout();
    return run;
}
