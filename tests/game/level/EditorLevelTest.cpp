/*
 * Exercises the level editor's document and its file saving. The document tests place, erase and
 * change cells, then walk the undo and redo history and compare whole levels by value. The file
 * tests save into temporary folders and check which names are accepted, where the files land and
 * what is left after a failed write. A round trip over the shipped levels ties both halves
 * together: load, open in the editor, save, compare bytes.
 */
#include "game/level/editor/EditorLevel.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/level/LevelFile.h"
#include "game/scenes/GameScene.h"
#include "tests/engine/platform/TempFolder.h"

namespace fs = std::filesystem;
using TileEditor::TileType;

namespace {

// Builds a cell on the ground row, so a test only has to vary type and column. The finish passes
// an empty prefab in place of the default.
ObstacleParams Cell(TileType type, int column, std::string prefab = "Obstacles/Axe") {
    ObstacleParams c;
    c.type = type;
    c.coord = {static_cast<float>(column), EditorLevel::kGroundRow};
    c.prefab = std::move(prefab);
    return c;
}

// Lists the columns in stored order, without sorting, because the order of the cells is what the
// test checks.
std::vector<int> Columns(const LevelData& level) {
    std::vector<int> out;
    for (const ObstacleParams& c : level.cells) out.push_back(static_cast<int>(c.coord.x));
    return out;
}

TEST(EditorLevel, NewCellsGoInByColumnAndLoadedOrderStays) {
    LevelData level = EditorLevel::NewLevel();
    EXPECT_EQ(level.fieldSize.x, 30);
    EXPECT_EQ(level.seed, 1);
    EXPECT_EQ(level.zone, 0);
    EXPECT_EQ(level.ground, "ground_meadow");
    // A loaded level whose cells are not sorted keeps their order.
    level.cells = {Cell(TileType::Axe, 20), Cell(TileType::Spikes, 8, "Obstacles/Spikes"), Cell(TileType::Axe, 14)};
    EditorLevel doc(level);
    doc.Place(Cell(TileType::Crane, 10, "Obstacles/Crane"));  // just before the first cell of a greater column
    doc.Place(Cell(TileType::Axe, 30));
    doc.Place(Cell(TileType::Axe, 8));                           // replaces the spikes in their place
    // The loaded order is 20, 8, 14. Column 10 goes before 20, the first greater column; 30 finds
    // no greater one and goes last; the second 8 takes over the slot of the first.
    EXPECT_EQ(Columns(doc.level()), (std::vector<int>{10, 20, 8, 14, 30}));
    EXPECT_EQ(doc.level().cells[0].type, TileType::Crane);
    EXPECT_EQ(doc.level().cells[2].type, TileType::Axe);
    // Erasing where no cell stands reports false; a successful erase closes the gap and leaves the
    // order of the others alone.
    EXPECT_FALSE(doc.Erase(9, EditorLevel::kGroundRow, EditorLevel::kObstacles));
    EXPECT_TRUE(doc.Erase(20, EditorLevel::kGroundRow, EditorLevel::kObstacles));
    EXPECT_EQ(Columns(doc.level()), (std::vector<int>{10, 8, 14, 30}));
}

TEST(EditorLevel, EveryEditIsOneUndoStep) {
    EditorLevel doc;
    // A copy by value, so later edits cannot change what the final undo is compared with.
    const LevelData empty = doc.level();
    doc.Place(Cell(TileType::Axe, 12));
    doc.Place(Cell(TileType::Finish, 30, ""));
    // An edit that leaves the level equal reports false and records nothing. Were it a step, the
    // four undos below would not reach the empty level.
    EXPECT_FALSE(doc.Change([](LevelData&) {}));  // no change, no step
    EXPECT_TRUE(doc.Change([](LevelData& l) { l.fieldSize.x = 50; }));
    EXPECT_TRUE(doc.Change([](LevelData& l) { l.RemoveParalaxObject(0); }));
    const LevelData edited = doc.level();

    // Takes back the layer removal and then the new length, so both layers and the length of 30
    // return while the two placed cells stay.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.level().fieldSize.x, 30);
    EXPECT_EQ(doc.level().parallaxObjects.size(), 2u);
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.level(), empty);
    EXPECT_FALSE(doc.Undo());
    // Four redos for four recorded edits: two placements, the length and the layer removal.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(doc.level(), edited);
    EXPECT_FALSE(doc.Redo());
    // A new edit after an undo drops what could have been redone.
    doc.Undo();
    doc.Place(Cell(TileType::Axe, 3));
    EXPECT_FALSE(doc.CanRedo());
}

TEST(EditorLevel, ShippedLevelsSaveBackUnchanged) {
    const fs::path folder = fs::path(INCHWORM_SOURCE_DIR) / "assets" / "levels";
    const GameScene::LevelList list = GameScene::LoadLevels(folder);
    ASSERT_TRUE(list.error.empty()) << list.error;
    // Without this check an empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE(list.levels.empty());
    TempFolder tmp;
    for (size_t i = 0; i < list.levels.size(); ++i) {
        const std::string name = GameScene::LevelFileName(static_cast<int>(i));
        const std::string original = ReadFile(folder / name);
        EditorLevel doc(*list.levels[i]);
        ASSERT_FALSE(LevelFile::Save(doc.level(), tmp / name).has_value());
        // Compares with the original parsed and written again, so a failure here means that the
        // level's content changed. If only the next check fails, the content is right and the
        // shipped file's formatting differs.
        EXPECT_EQ(ReadFile(tmp / name), LevelFile::Serialize(std::get<LevelData>(LevelFile::Parse(original, name)))) << name;
        EXPECT_EQ(ReadFile(tmp / name), original) << name << " is not in the writer's canonical form";
    }
}

TEST(EditorFiles, SaveAsTakesPlainNamesOnlyAndWritesIntoTheLevelsFolder) {
    TempFolder data;
    const LevelData level = EditorLevel::NewLevel();
    // 64 characters is the longest accepted name; the refused list holds one of 65.
    const std::string longest(64, 'a');
    for (const std::string& good : {std::string("test1"), std::string("A-b_9"), longest}) {
        EXPECT_FALSE(EditorFiles::SaveAs(level, data.path(), good).has_value()) << good;
        EXPECT_TRUE(fs::exists(data / "levels" / (good + ".json"))) << good;
    }
    // The explicit length of 8 keeps the zero byte inside the name; otherwise the string would end
    // at "nul", which has only accepted characters.
    const std::string refused[] = {"../x", "a/b", "", std::string(65, 'a'), std::string("nul\0byte", 8), "..", ".", "a b",
                                   "/etc/passwd", "x.json", "\xc3\xa9t\xc3\xa9"};
    for (const std::string& bad : refused) {
        EXPECT_FALSE(EditorFiles::IsValidName(bad)) << bad;
        EXPECT_FALSE(EditorFiles::SaveAsPath(data.path(), bad).has_value()) << bad;
        // The refusal must also come from SaveAs itself, not only from the two helpers a caller
        // might skip.
        const auto error = EditorFiles::SaveAs(level, data.path(), bad);
        ASSERT_TRUE(error.has_value()) << bad;
        EXPECT_NE(error->message.find("letters, digits"), std::string::npos) << error->message;
    }
    // Nothing but the accepted files, all inside <data>/levels.
    std::vector<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(data.path()))
        if (e.is_regular_file()) written.push_back(fs::relative(e.path(), data.path()).string());
    // Directory iteration has no fixed order. Sorting by byte puts the capital A first, then the
    // long run of a, then test1.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"levels/A-b_9.json", "levels/" + longest + ".json", "levels/test1.json"}));
}

TEST(EditorFiles, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    TempFolder data;
    const fs::path folder = data / "levels";
    fs::create_directories(folder);
    WriteFile(folder / "kept.json", "the old level");
    // A folder nobody may write into: permissions for most users, the immutable flag for root.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    int fd = -1;
    // Root passes over the permission bits, so the write would succeed without the immutable flag.
    if (::geteuid() == 0) {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The current flags are read first and the new one is added to them, so the folder's other
        // flags survive. If either call fails, the permissions are restored before skipping, so
        // that the temporary folder can be removed.
        if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)) {
            if (fd >= 0) ::close(fd);
            fs::permissions(folder, fs::perms::owner_all);
            GTEST_SKIP() << "no way to make a read-only folder here";
        }
    }
    const auto error = EditorFiles::SaveAs(EditorLevel::NewLevel(), data.path(), "kept");
    // The descriptor is open here only if the flag was set. Flag and permissions are undone before
    // the first assertion, because a failing ASSERT leaves the test at once and would leave a
    // folder that cannot be deleted.
    if (fd >= 0) {
        int flags = 0;
        ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        ::close(fd);
    }
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, LevelFileError::Kind::Unwritable);
    EXPECT_NE(error->message.find("kept.json"), std::string::npos) << error->message;
    EXPECT_NE(error->message.find("ermi"), std::string::npos) << error->message;  // "Permission denied" / "Operation not permitted"
    EXPECT_EQ(ReadFile(folder / "kept.json"), "the old level");
    // The folder may hold only the old file: a failed save must leave no partial or temporary file
    // beside it.
    for (const auto& e : fs::directory_iterator(folder)) EXPECT_EQ(e.path().filename(), "kept.json");
}

}  // namespace
