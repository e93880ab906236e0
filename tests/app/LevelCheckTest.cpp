// The level checker: a bot at full skill plays a story level headless and reports the result as
// replays do; the exit code says whether it reached the flag, and bad arguments stop it at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/App.h"
#include "engine/core/Log.h"
#include "game/level/LevelFile.h"
#include "tests/engine/platform/TempFolder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(INCHWORM_SOURCE_DIR) / "assets";

struct CheckRun {
    int code = -1;
    std::string line;               // the last result line
    std::vector<std::string> log;   // every engine log line
};

CheckRun Check(int level, int seed = 1, const fs::path& assets = kAssets, bool withReplay = false) {
    inchworm::AppOptions o;
    o.headless = true;
    o.bot = true;
    o.level = level;
    o.seed = seed;
    o.assetsDir = assets.string();
    if (withReplay) o.replay = (kAssets / "replays" / "level00.replay").string();
    CheckRun r;
    const int sink = engine::Log::AddSink([&r](engine::Log::Level, std::string_view m) { r.log.emplace_back(m); });
    testing::internal::CaptureStdout();
    r.code = inchworm::RunApp(o);
    const std::string out = testing::internal::GetCapturedStdout();
    engine::Log::RemoveSink(sink);
    for (size_t at = 0; (at = out.find("result: ", at)) != std::string::npos; at = out.find('\n', at))
        r.line = out.substr(at, out.find('\n', at) - at);
    return r;
}

int Logged(const CheckRun& r, const std::string& line) {
    int n = 0;
    for (const auto& l : r.log) n += l == line;
    return n;
}

TEST(LevelCheck, FirstLevelFinishesTheSameWayForOneSeed) {
    const CheckRun first = Check(0);
    int time = -1;
    EXPECT_EQ(std::sscanf(first.line.c_str(), "result: finished time=%d", &time), 1) << first.line;
    EXPECT_EQ(first.code, 0);

    auto loaded = LevelFile::Load(kAssets / "levels" / "level00.json");
    ASSERT_TRUE(std::holds_alternative<LevelData>(loaded));
    // Every cell copies a hazard except the two markers and the scenery props.
    int hazards = 0;
    for (const auto& cell : std::get<LevelData>(loaded).cells)
        hazards += cell.type != TileEditor::TileType::StopTank && cell.type != TileEditor::TileType::Finish &&
                   cell.prefab != "Obstacles/Stego" && cell.prefab != "Obstacles/Cyber";
    EXPECT_EQ(Logged(first, "Found " + std::to_string(hazards) + " obstacles"), 1);

    // Its data went to a folder of its own, gone with the run.
    std::string device;
    for (const auto& l : first.log)
        if (l.find("device identifier in '") != std::string::npos) device = l.substr(l.find('\'') + 1);
    ASSERT_NE(device, "");
    const fs::path data = fs::path(device.substr(0, device.find('\''))).parent_path();
    EXPECT_EQ(data.filename().string().rfind("inchworm-check-", 0), 0u) << data;
    EXPECT_FALSE(fs::exists(data)) << data;

    const CheckRun a = Check(0, 7), b = Check(0, 7);
    EXPECT_EQ(a.line, b.line);
    EXPECT_EQ(a.code, b.code);
}

// The shipped assets with a level list of one level: a rolling rock in the worm's way.
class RockLevel {
public:
    RockLevel() {
        for (const auto& entry : fs::directory_iterator(kAssets))
            if (entry.path().filename() != "levels") fs::create_directory_symlink(entry.path(), folder.path() / entry.path().filename());
        fs::create_directory(folder.path() / "levels");
        std::ofstream(folder.path() / "levels" / "levels.json") << R"({"version": 1, "levels": ["level00.json"]})";
        std::ifstream in(kAssets / "levels" / "level00.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string stego = "\"prefab\": \"Obstacles/Stego\"";
        const size_t at = text.find(stego);
        if (at != std::string::npos) text.replace(at, stego.size(), "\"prefab\": \"Obstacles/RockNear\"");
        std::ofstream(folder.path() / "levels" / "level00.json") << text;
    }
    fs::path assets() const { return folder.path(); }

private:
    TempFolder folder;
};

TEST(LevelCheck, ARockInTheWayDefeatsTheBot) {
    RockLevel level;
    const CheckRun r = Check(0, 1, level.assets());
    EXPECT_EQ(r.line.rfind("result: died x=", 0), 0u) << r.line;
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Logged(r, "Found 1 obstacles"), 1);
}

TEST(LevelCheck, BadArgumentsStopWithOneLine) {
    for (const CheckRun& r : {Check(999), Check(-1), Check(0, 1, kAssets, true)}) {
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.line, "");
        ASSERT_EQ(r.log.size(), 1u);
        EXPECT_NE(r.log[0].find("--"), std::string::npos) << r.log[0];
    }
}

}  // namespace
