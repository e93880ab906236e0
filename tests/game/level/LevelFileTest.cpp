/*
 * Checks that levels survive the trip through their JSON file and that bad input is refused with a
 * precise error. One fully filled level is the base: it is saved and loaded back, and its JSON is
 * damaged in one place per case to provoke one error each. Loading returns either a level or an
 * error, so the tests look at which of the two is held before reading it. Each test writes into
 * its own temporary folder, made before it and removed after it.
 */
#include "game/level/LevelFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Kind = LevelFileError::Kind;
using TileEditor::TileType;
using nlohmann::json;

const fs::path kExample = fs::path(INCHWORM_SOURCE_DIR) / "assets/levels/example.json";

// A level with a value different from the default in every field.
LevelData FullLevel() {
    LevelData level;
    // 0.1 has no exact binary form. Widened to double it would print as 0.10000000149011612, so
    // this value shows whether the writer keeps to the short form.
    level.fieldSize = {123.25f, 0.1f};
    // The bad-file cases edit these cells by index. The first must stay an obstacle that needs a
    // prefab: emptying it there is an error, while the other two are valid with none. The sprite
    // index of -1 is the lowest accepted; -2 is refused.
    level.cells = {
        {TileType::EnergoMole, {7.0f, 1.5f}, "MolePlasma", "tile_mole", 4, 2},
        {TileType::StopTank, {60.3f, 0.0f}, "", "", -1, 0},
        {TileType::Finish, {-0.7f, 99999.5f}, "", "flag", 0, 3},
    };
    // The smallest 32-bit value must load, while the bad-file table refuses the number one below
    // it.
    level.seed = std::numeric_limits<std::int32_t>::min();
    level.background = "sky_night";
    level.clouds = true;
    level.ground = "ground_rock";
    level.grass = {"grass_1", "grass_2", "grass_3"};
    level.trash = {"bottle"};
    level.starTime = 47;
    level.reward = 30;
    level.zone = 2;
    LevelData::ParalaxObject far;
    far.sprite = "mountains";
    far.adjustHeight = true;
    far.autoDepth = true;
    far.depth = 0.3333333f;
    far.sortingOrder = -7;
    far.height = -2.75f;
    far.upToDown = true;
    far.minGap = 0.1f;
    // Small enough that a writer with a fixed number of decimals could turn it into zero.
    far.maxGap = 1e-7f;
    LevelData::ParalaxObject near;
    near.sprite = "bushes";
    near.minGap = -0.5f;  // copies overlap by up to half a picture: legal
    // In both layers maxGap lies below minGap, and the level still saves and loads: the file rules
    // do not compare the two.
    near.maxGap = -1.0f;
    level.parallaxObjects = {far, near};
    return level;
}

class LevelFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("inchworm-level-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that was cut short may have left a folder of the same
        // name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        // Binary mode keeps the bytes as given. The unnamed stream is destroyed at the end of this
        // statement, so the file is flushed and closed before its path is handed out.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fs::path dir_;
};

TEST_F(LevelFileTest, SaveAndLoadKeepEveryField) {
    const LevelData level = FullLevel();
    const fs::path path = dir_ / "full.json";
    ASSERT_FALSE(LevelFile::Save(level, path).has_value());
    // No temporary file may stay beside the saved level.
    EXPECT_FALSE(fs::exists(dir_ / "full.json.tmp"));
    const LevelFile::Result loaded = LevelFile::Load(path);
    // The streamed message is evaluated only when the assertion fails, so std::get does not throw
    // for a level that loaded well.
    ASSERT_TRUE(std::holds_alternative<LevelData>(loaded)) << std::get<LevelFileError>(loaded).message;
    EXPECT_EQ(std::get<LevelData>(loaded), level);
    // Floats are written in their short form and still come back bit for bit.
    EXPECT_NE(LevelFile::Serialize(level).find("\"y\": 0.1\n"), std::string::npos);
}

TEST_F(LevelFileTest, ExampleFileLoadsAndSavesBackUnchanged) {
    const LevelFile::Result loaded = LevelFile::Load(kExample);
    ASSERT_TRUE(std::holds_alternative<LevelData>(loaded)) << std::get<LevelFileError>(loaded).message;
    const LevelData& level = std::get<LevelData>(loaded);
    EXPECT_EQ(level.seed, 4711);
    ASSERT_EQ(level.cells.size(), 2u);
    EXPECT_EQ(level.cells[1].type, TileType::Finish);
    // Exact equality is intended: the decimal text must give the same float as the literal in the
    // code.
    EXPECT_EQ(level.cells[1].coord.x, 38.7f);
    EXPECT_EQ(level.parallaxObjects.at(0).minGap, 0.1f);

    std::ifstream in(kExample, std::ios::binary);
    std::stringstream original;
    original << in.rdbuf();
    // Compares the whole text, so key order, indentation, number format and the end of the file
    // all count.
    EXPECT_EQ(LevelFile::Serialize(level), original.str());
}

// Each bad file gives exactly one error that names the file and the field at fault.
TEST_F(LevelFileTest, BadFilesGiveOneMessageNamingFileAndField) {
    struct Case {
        const char* name;
        // Damages a copy of the valid level's JSON in one place.
        std::function<void(json&)> edit;
        Kind kind;
        const char* field;
    };
    // Field paths use dots for members and indexes from 0 for lists, as in cells[0].coord.y.
    // Numbers sit just past their limits where possible: 2147483648 is one more than a 32-bit seed
    // can hold, and a minGap of -1.01 is just below -1.
    const Case cases[] = {
        {"missing seed", [](json& j) { j.erase("seed"); }, Kind::MissingField, "seed"},
        {"missing version", [](json& j) { j.erase("version"); }, Kind::MissingField, "version"},
        {"missing cell prefab", [](json& j) { j["cells"][1].erase("prefab"); }, Kind::MissingField, "cells[1].prefab"},
        {"missing layer gap", [](json& j) { j["parallaxObjects"][0].erase("maxGap"); }, Kind::MissingField,
         "parallaxObjects[0].maxGap"},
        {"missing coord y", [](json& j) { j["cells"][0]["coord"].erase("y"); }, Kind::MissingField, "cells[0].coord.y"},
        {"seed as text", [](json& j) { j["seed"] = "1"; }, Kind::WrongType, "seed"},
        {"star time fractional", [](json& j) { j["starTime"] = 2.5; }, Kind::WrongType, "starTime"},
        {"clouds as number", [](json& j) { j["clouds"] = 1; }, Kind::WrongType, "clouds"},
        {"field size as list", [](json& j) { j["fieldSize"] = {1, 2}; }, Kind::WrongType, "fieldSize"},
        {"grass not a list", [](json& j) { j["grass"] = "grass_a"; }, Kind::WrongType, "grass"},
        {"grass entry not text", [](json& j) { j["grass"][1] = 5; }, Kind::WrongType, "grass[1]"},
        {"cell not an object", [](json& j) { j["cells"][0] = nullptr; }, Kind::WrongType, "cells[0]"},
        {"coord as text", [](json& j) { j["cells"][0]["coord"]["x"] = "12"; }, Kind::WrongType, "cells[0].coord.x"},
        {"seed over 32 bits", [](json& j) { j["seed"] = 2147483648LL; }, Kind::OutOfRange, "seed"},
        {"seed under 32 bits", [](json& j) { j["seed"] = -2147483649LL; }, Kind::OutOfRange, "seed"},
        {"negative reward", [](json& j) { j["reward"] = -1; }, Kind::OutOfRange, "reward"},
        {"huge level", [](json& j) { j["fieldSize"]["x"] = 1e9; }, Kind::OutOfRange, "fieldSize.x"},
        {"negative length", [](json& j) { j["fieldSize"]["x"] = -1; }, Kind::OutOfRange, "fieldSize.x"},
        {"unknown tile type", [](json& j) { j["cells"][0]["type"] = "Dragon"; }, Kind::OutOfRange, "cells[0].type"},
        {"obstacle without template", [](json& j) { j["cells"][0]["prefab"] = ""; }, Kind::OutOfRange,
         "cells[0].prefab"},
        {"sprite index below none", [](json& j) { j["cells"][0]["spriteIndex"] = -2; }, Kind::OutOfRange,
         "cells[0].spriteIndex"},
        {"no grass", [](json& j) { j["grass"] = json::array(); }, Kind::OutOfRange, "grass"},
        {"empty ground name", [](json& j) { j["ground"] = ""; }, Kind::OutOfRange, "ground"},
        {"overlong name", [](json& j) { j["background"] = std::string(300, 's'); }, Kind::OutOfRange, "background"},
        {"gap stepping backwards", [](json& j) { j["parallaxObjects"][0]["minGap"] = -1.01; }, Kind::OutOfRange,
         "parallaxObjects[0].minGap"},
        {"layer without sprite", [](json& j) { j["parallaxObjects"][0]["sprite"] = ""; }, Kind::OutOfRange,
         "parallaxObjects[0].sprite"},
        {"future version", [](json& j) { j["version"] = 2; }, Kind::OutOfRange, "version"},
        {"misspelt field", [](json& j) { j["sed"] = 3; }, Kind::UnknownField, "sed"},
        {"unknown layer field", [](json& j) { j["parallaxObjects"][0]["speed"] = 1; }, Kind::UnknownField,
         "parallaxObjects[0].speed"},
    };
    const auto expectOneError = [](const fs::path& path, Kind kind, const std::string& field, const char* name) {
        const LevelFile::Result result = LevelFile::Load(path);
        // A failing ASSERT leaves only this lambda, so the remaining cases still run.
        ASSERT_TRUE(std::holds_alternative<LevelFileError>(result)) << name;
        const LevelFileError& error = std::get<LevelFileError>(result);
        EXPECT_EQ(error.kind, kind) << name << ": " << error.message;
        EXPECT_EQ(error.field, field) << name << ": " << error.message;
        EXPECT_EQ(error.file, path.string()) << name;
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix "path: field: ".
        EXPECT_EQ(error.message.rfind(path.string() + ": " + field + ": ", 0), 0u) << error.message;
        EXPECT_EQ(error.message.find('\n'), std::string::npos) << error.message;
    };
    // The base comes from the writer itself, so it is known to load, and the one edit is the only
    // cause of the error.
    const json valid = json::parse(LevelFile::Serialize(FullLevel()));
    int n = 0;
    for (const Case& c : cases) {
        // A fresh copy per case; otherwise the faults would add up and the error could name an
        // earlier one.
        json broken = valid;
        c.edit(broken);
        expectOneError(Write("bad" + std::to_string(n++) + ".json", broken.dump()), c.kind, c.field, c.name);
    }
    // Deep nesting where a cell should be: refused without recursing through it.
    std::string deep = valid.dump();
    // The compact dump has no spaces, so the nine characters searched for are found, and adding 9
    // lands just behind the bracket. The nested lists become cells[0], and the comma moves the
    // real cells up by one.
    deep.insert(deep.find("\"cells\":[") + 9, std::string(200000, '[') + std::string(200000, ']') + ",");
    expectOneError(Write("deep.json", deep), Kind::WrongType, "cells[0]", "deeply nested cell");
}

TEST_F(LevelFileTest, UnreadableFilesNameTheFile) {
    const std::string valid = LevelFile::Serialize(FullLevel());
    struct Case {
        const char* name;
        fs::path path;
        Kind kind;
    };
    // The files are written while the table is being built. The oversized one is the valid level
    // followed by spaces, which JSON allows, so only its length is wrong.
    const Case cases[] = {
        {"not JSON", Write("text.json", "level one: axes"), Kind::NotJson},
        {"cut short", Write("cut.json", valid.substr(0, valid.size() / 2)), Kind::NotJson},
        {"empty", Write("empty.json", ""), Kind::NotJson},
        {"top level list", Write("list.json", "[]"), Kind::WrongType},
        {"too big", Write("big.json", valid + std::string(LevelFile::maxBytes, ' ')), Kind::TooBig},
        {"missing", dir_ / "absent.json", Kind::Unreadable},
        {"folder", dir_, Kind::Unreadable},
    };
    for (const Case& c : cases) {
        const LevelFile::Result result = LevelFile::Load(c.path);
        ASSERT_TRUE(std::holds_alternative<LevelFileError>(result)) << c.name;
        const LevelFileError& error = std::get<LevelFileError>(result);
        EXPECT_EQ(error.kind, c.kind) << c.name << ": " << error.message;
        // Only the file name is required in front here, since these failures concern the file as a
        // whole and not one field.
        EXPECT_EQ(error.message.rfind(c.path.string() + ": ", 0), 0u) << error.message;
        EXPECT_EQ(error.message.find('\n'), std::string::npos) << error.message;
    }
    // Exactly at the limit is still read.
    std::string padded = valid;
    // The valid text is shorter than the limit, so this fills it up with spaces to exactly
    // maxBytes.
    padded.resize(LevelFile::maxBytes, ' ');
    EXPECT_TRUE(std::holds_alternative<LevelData>(LevelFile::Load(Write("limit.json", padded))));
}

TEST_F(LevelFileTest, SaveRefusesALevelThatWouldNotLoad) {
    const fs::path path = Write("kept.json", "previous contents");
    LevelData level = FullLevel();
    // An empty grass list is one of the things loading refuses, so saving has to refuse it too.
    level.grass.clear();
    const auto error = LevelFile::Save(level, path);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->field, "grass");
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The old text survives only if the level is checked before the target file is touched.
    EXPECT_EQ(text, "previous contents");

    // Here the level is valid and the folder is absent: saving reports the file as unwritable and
    // does not create the folder.
    const auto unwritable = LevelFile::Save(FullLevel(), dir_ / "no-such-folder" / "level.json");
    ASSERT_TRUE(unwritable.has_value());
    EXPECT_EQ(unwritable->kind, Kind::Unwritable);
}

}  // namespace
