// Every shipped level is winnable: its recorded run replays headless to the flag, within the
// level's star time, and the level list holds every level file in map order.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>

#include "app/App.h"
#include "app/Replay.h"
#include "game/level/LevelFile.h"
#include "game/scenes/GameScene.h"

#include "tests/levels/HeadlessReplay.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(INCHWORM_SOURCE_DIR) / "assets";

// The number of levels in the shipped list; new levels join the tests by joining the list.
int ShippedLevelCount() {
    const auto list = GameScene::LoadLevels(kAssets / "levels");
    return list.error.empty() ? static_cast<int>(list.levels.size()) : 0;
}

// The last result line printed by a headless replay of `replay` at `level`.
std::string ReplayResult(int level, const fs::path& replay) {
    const auto [code, out] = PlayReplayHeadless(level, replay, kAssets);
    EXPECT_EQ(code, 0) << out;
    std::string line;
    for (size_t at = 0; (at = out.find("result: ", at)) != std::string::npos; at = out.find('\n', at))
        line = out.substr(at, out.find('\n', at) - at);
    return line;
}

TEST(ShippedLevels, ListHoldsEveryLevelFileInOrder) {
    const auto list = GameScene::LoadLevels(kAssets / "levels");
    ASSERT_EQ(list.error, "");
    const int count = static_cast<int>(list.levels.size());
    ASSERT_GT(count, 0);
    // A level file left out of the list would never be played.
    EXPECT_FALSE(fs::exists(kAssets / "levels" / GameScene::LevelFileName(count)));
    for (int i = 0; i < count; ++i) {
        auto loaded = LevelFile::Load(kAssets / "levels" / GameScene::LevelFileName(i));
        ASSERT_TRUE(std::holds_alternative<LevelData>(loaded)) << GameScene::LevelFileName(i);
        EXPECT_EQ(*list.levels[static_cast<size_t>(i)], std::get<LevelData>(loaded)) << i;
    }
}

class ShippedLevel : public testing::TestWithParam<int> {};

TEST_P(ShippedLevel, RecordedRunFinishesWithinTheStarTime) {
    const int level = GetParam();
    char name[32];
    std::snprintf(name, sizeof name, "level%02d", level);
    const fs::path replayFile = kAssets / "replays" / (std::string(name) + ".replay");
    auto loadedLevel = LevelFile::Load(kAssets / "levels" / (std::string(name) + ".json"));
    ASSERT_TRUE(std::holds_alternative<LevelData>(loadedLevel)) << name;
    const LevelData& data = std::get<LevelData>(loadedLevel);
    auto replay = inchworm::Replay::Load(replayFile.string());
    ASSERT_TRUE(std::holds_alternative<inchworm::Replay>(replay)) << replayFile;
    EXPECT_EQ(std::get<inchworm::Replay>(replay).level, level);
    EXPECT_GT(data.reward, 0);

    const std::string line = ReplayResult(level, replayFile);
    int time = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "result: finished time=%d", &time), 1) << name << ": " << line;
    EXPECT_LE(time, data.starTime) << name;
}

INSTANTIATE_TEST_SUITE_P(AllLevels, ShippedLevel, testing::Range(0, ShippedLevelCount()),
                         [](const testing::TestParamInfo<int>& info) { return "level" + std::to_string(info.param); });

}  // namespace
