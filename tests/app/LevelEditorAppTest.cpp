// The level editor end to end, through the program and its script runner: what a designer does
// with the mouse and keyboard, done by clicks on the editor's own buttons and fields.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/App.h"
#include "game/level/LevelFile.h"
#include "game/scenes/GameScene.h"
#include "tests/engine/platform/TempFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kAssets = std::string(INCHWORM_SOURCE_DIR) + "/assets";

// Runs the program headless on `data` with a script; returns its output.
std::string RunEditor(const TempFolder& data, const std::string& script, inchworm::AppOptions o = {}) {
    WriteFile(data / "steps.script", script);
    o.headless = true;
    o.dataDir = data.path().string();
    o.assetsDir = kAssets;
    o.script = (data / "steps.script").string();
    if (o.scene.empty() && o.levelFile.empty()) o.scene = "LevelEditor";
    o.checker = std::string(INCHWORM_BINARY_DIR) + "/app/inchworm";
    testing::internal::CaptureStdout();
    inchworm::RunApp(o);
    return testing::internal::GetCapturedStdout();
}

// Every entry of a store file.
std::map<std::string, std::string> StoreEntries(const fs::path& file) {
    std::map<std::string, std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, value FROM prefs ORDER BY key", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            const auto* v = sqlite3_column_text(st, 1);
            out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = v ? reinterpret_cast<const char*>(v) : "";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// The file names of the level list, read when the tests are listed.
std::vector<std::string> ShippedLevelNames() {
    std::vector<std::string> names;
    const auto list = GameScene::LoadLevels(fs::path(kAssets) / "levels");
    for (size_t i = 0; i < list.levels.size(); ++i) names.push_back(GameScene::LevelFileName(static_cast<int>(i)));
    return names;
}

class LevelEditorRoundTrip : public testing::TestWithParam<std::string> {};

// Opening a shipped level with --edit and saving at once writes the file as it was.
TEST_P(LevelEditorRoundTrip, ShippedLevelSavesIdentically) {
    const std::string name = GetParam();
    const fs::path shipped = fs::path(kAssets) / "levels" / name;
    TempFolder data;
    const fs::path copy = data / name;
    const std::string original = ReadFile(shipped);
    WriteFile(copy, original);
    // A change made and undone marks the level changed, so Save really writes.
    inchworm::AppOptions o;
    o.editFile = copy.string();
    const std::string out = RunEditor(data,
                                "frames 3\n"
                                "expect-text LblTitle " + name + "\n"
                                "click Kind_Axe\nclick FldColumn\ntype 5\nclick BtnPlace\nclick BtnUndo\n"
                                "click BtnSave\n"
                                "expect-text LblStatus \"Saved " + copy.string() + "\"\n",
                                o);
    EXPECT_EQ(out, "script: ok\n");
    EXPECT_EQ(ReadFile(copy), original);
}

INSTANTIATE_TEST_SUITE_P(EveryShippedLevel, LevelEditorRoundTrip, testing::ValuesIn(ShippedLevelNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param.substr(0, info.param.find('.')); });

TEST(LevelEditorApp, ScriptedEditSavesAValidLevelAndUndoesToTheEmptyMap) {
    TempFolder data;
    const std::string out = RunEditor(data,
                                "frames 3\n"
                                "expect-text LblInspTemplate \"0 cells in the level\"\n"
                                "key 4\n"  // the axe's kind
                                "click Palette_Obstacles/Axe\nclick FldColumn\ntype 12\nclick BtnPlace\n"
                                "click Kind_Finish\nclick FldColumn\ntype 30\nclick BtnPlace\n"
                                "expect-text LblInspType \"Finish (marker)\"\n"
                                "click FldSaveAs\ntype test1\nclick BtnSaveAs\n"
                                "expect-text LblTitle test1.json\n"
                                "click BtnCheck\n"
                                "until-text LblStatus \"Check: result: finished time=14\" 120\n"
                                "click BtnUndo\nclick BtnUndo\n"
                                "expect-text LblInspTemplate \"0 cells in the level\"\n"
                                "click BtnUndo\n"
                                "expect-text LblStatus \"Nothing to undo\"\n");
    EXPECT_EQ(out, "script: ok\n");
    const LevelFile::Result saved = LevelFile::Load(data / "levels" / "test1.json");
    ASSERT_TRUE(std::holds_alternative<LevelData>(saved)) << std::get<LevelFileError>(saved).message;
    const LevelData& level = std::get<LevelData>(saved);
    ASSERT_EQ(level.cells.size(), 2u);
    EXPECT_EQ(level.cells[0].prefab, "Obstacles/Axe");
    EXPECT_EQ(level.cells[0].coord.x, 12);
    EXPECT_EQ(level.cells[1].type, TileEditor::TileType::Finish);
    EXPECT_EQ(level.cells[1].coord.x, 30);
    EXPECT_EQ(level.fieldSize.x, 30);

    // The checker plays the saved file as the Check button did.
    inchworm::AppOptions check;
    check.headless = true;
    check.assetsDir = kAssets;
    check.levelFile = (data / "levels" / "test1.json").string();
    check.bot = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(inchworm::RunApp(check), 0);
    const std::string line = testing::internal::GetCapturedStdout();
    EXPECT_EQ(line.rfind("result: finished time=", 0), 0u) << line;
}

TEST(LevelEditorApp, BadValuesAndNamesAreRefusedWithTheReason) {
    TempFolder data;
    const std::string out = RunEditor(data,
                                "frames 3\n"
                                "click FldLength\ntype x\nclick FldSeed\n"  // ends the length's editing
                                "expect-text LblStatus \"Length: a whole number of columns from 1 to 100000\"\n"
                                "expect-text FldLengthText 30\n"
                                "click FldSaveAs\ntype ../x\nclick BtnSaveAs\n"
                                "expect-text LblStatus \"\\\"../x\\\" is no level name: 1 to 64 letters, digits, - and _\"\n"
                                "click BtnSave\n"
                                "expect-text LblStatus \"Type a name and press Save as\"\n");
    EXPECT_EQ(out, "script: ok\n");
    EXPECT_FALSE(fs::exists(data / "levels"));
    EXPECT_FALSE(fs::exists(data.path().parent_path() / "x.json"));
}

// A test play runs over a scratch store: the player's own entries are the same after it.
TEST(LevelEditorApp, TestPlayLeavesThePlayersStoreUnchanged) {
    TempFolder data;
    const std::string setUp = "set-pref Lives 7\nset-pref Balance 3\nframes 3\n";
    ASSERT_EQ(RunEditor(data, setUp), "script: ok\n");
    const auto before = StoreEntries(data / "prefs.db");
    ASSERT_FALSE(before.empty());

    std::string play = "frames 3\nclick Kind_Finish\nclick FldColumn\ntype 3\nclick BtnPlace\n"
                       "click BtnPlay\nuntil-scene Game\nexpect-text LblLives 30\nwait 1\nclick StartTouch\n";
    for (int i = 0; i < 14; ++i) play += "tap\nwait 0.3\n";
    play += "until-active BtnLastNext 10\nclick BtnLastNext\nuntil-scene LevelEditor\n"
            "expect-pref Lives 7\nexpect-pref Balance 3\n"
            "expect-text LblInspTemplate \"1 cells in the level\"\n"  // the edit survived the play
            "click BtnPlay\nuntil-scene Game\nframes 5\nkey escape\nuntil-scene LevelEditor\n"
            "click BtnUndo\nexpect-text LblInspTemplate \"0 cells in the level\"\n";
    EXPECT_EQ(RunEditor(data, play), "script: ok\n");
    EXPECT_EQ(StoreEntries(data / "prefs.db"), before);
    EXPECT_FALSE(fs::exists(data / "editor" / "test-play.db"));
}

// --level-file plays a file outside the level list; here a recorded attempt walks to its flag.
TEST(LevelEditorApp, LevelFilePlaysWithAReplay) {
    TempFolder data;
    LevelData level = std::get<LevelData>(LevelFile::Load(fs::path(kAssets) / "levels" / "level00.json"));
    level.cells.clear();
    ObstacleParams finish;
    finish.type = TileEditor::TileType::Finish;
    finish.coord = {4, 2};
    level.cells.push_back(finish);
    ASSERT_FALSE(LevelFile::Save(level, data / "flat.json").has_value());
    // The start menu takes a click after its first moments; then a step every 0.3 s.
    std::string replay = "inchworm-replay 1\nlevel 0\nseed 1\nscreen 1920 1080\nframes 900 0.0166666675\n"
                         "mouse 60 0 down 960 300\nmouse 61 0 up 960 300\n";
    for (int i = 0; i < 16; ++i) {
        const int f = 90 + 18 * i;
        replay += "key " + std::to_string(f) + " space down\nkey " + std::to_string(f + 1) + " space up\n";
    }
    WriteFile(data / "walk.replay", replay);
    inchworm::AppOptions o;
    o.headless = true;
    o.dataDir = data.path().string();
    o.assetsDir = kAssets;
    o.levelFile = (data / "flat.json").string();
    o.replay = (data / "walk.replay").string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(inchworm::RunApp(o), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("result: finished time=", 0), 0u) << out;
    // A level outside the list leaves the player's progress alone.
    EXPECT_EQ(StoreEntries(data / "prefs.db").count("StoredBestTime0"), 0u);

    o.levelFile = (data / "missing.json").string();
    EXPECT_EQ(inchworm::RunApp(o), 2);
}

}  // namespace
