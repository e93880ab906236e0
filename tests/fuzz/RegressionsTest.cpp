// Replays every input kept in tests/fuzz/regressions/<name>/: through the fuzz check of that name
// (the same invariants the clang fuzz targets hold), and, for the designer file parsers, as input
// that must be refused with one clear error, never crash, hang or throw past the parser. A fault
// found by fuzzing is kept there once fixed, so it stays fixed in the ordinary build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <variant>

#include "app/Replay.h"
#include "engine/anim/AnimationFileError.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/audio/SynthPresets.h"
#include "game/level/LevelFile.h"
#include "game/obstacles/VariantFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as stored, line endings included, since they may be what made the
// input interesting. A file that cannot be opened comes back as an empty string.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The error text each parser gives, or "" when it accepted the input.
using Refusal = std::function<std::string(const std::string& text, const std::string& name)>;

// Maps a regressions folder name to an adapter that turns its parser's way of refusing, a variant
// alternative or an exception, into plain text. Some names are also fuzz checks, and those folders
// are replayed by both tests below.
const std::map<std::string, Refusal>& Parsers() {
    static const std::map<std::string, Refusal> parsers = {
        {"level",
         [](const std::string& text, const std::string& name) {
             const auto r = LevelFile::Parse(text, name);
             return std::holds_alternative<LevelFileError>(r) ? std::get<LevelFileError>(r).message : "";
         }},
        {"variant",
         [](const std::string& text, const std::string& name) {
             const auto r = VariantFile::Parse(text, name);
             return std::holds_alternative<VariantFileError>(r) ? std::get<VariantFileError>(r).message : "";
         }},
        {"animation",
         [](const std::string& text, const std::string& name) -> std::string {
             // The declared return type matters: both returns are character pointers, so a deduced
             // type would hand back a pointer into an exception that is gone by the time the
             // caller reads it. Only this error type counts as a refusal; any other exception
             // leaves the adapter and fails the test.
             try {
                 engine::AnimationLibrary::Parse(text, name);
                 return "";
             } catch (const engine::AnimationFileError& e) {
                 return e.what();
             }
         }},
        {"synth",
         [](const std::string& text, const std::string& name) -> std::string {
             try {
                 // A new object for each input keeps presets loaded from one file from affecting
                 // the next.
                 engine::SynthPresets presets;
                 presets.LoadText(text, name);
                 return "";
             } catch (const engine::SynthPresetError& e) {
                 return e.what();
             }
         }},
        {"replay",
         [](const std::string& text, const std::string& name) {
             const auto r = inchworm::Replay::Parse(text, name);
             return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "";
         }},
    };
    return parsers;
}

const fs::path& Root() {
    static const fs::path root = fs::path(INCHWORM_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
    return root;
}

TEST(FuzzRegressions, EveryKeptInputHoldsItsFuzzCheck) {
    engine::Log::SetStderr(false);
    // Without this, the first broken rule would abort the whole test program instead of failing
    // for one input.
    fuzz::ThrowOnBrokenRule() = true;
    int replayed = 0;
    for (const auto& folder : fs::directory_iterator(Root())) {
        const std::string name = folder.path().filename().string();
        const auto check = fuzz::Checks().find(name);
        // A folder must be known to at least one of the two maps, so a misspelled folder name
        // fails here rather than being skipped by both tests. Parser-only folders are left to the
        // next test.
        if (check == fuzz::Checks().end()) {
            EXPECT_TRUE(Parsers().count(name)) << "neither a fuzz check nor a parser for regressions/" << name;
            continue;
        }
        for (const auto& file : fs::directory_iterator(folder.path())) {
            SCOPED_TRACE(name + "/" + file.path().filename().string());
            try {
                check->second(Read(file.path()));
            } catch (const fuzz::InvariantBroken& e) {
                // Records the failure without leaving the loop, so the remaining inputs still run.
                ADD_FAILURE() << e.what();
            }
            ++replayed;
        }
    }
    fuzz::ThrowOnBrokenRule() = false;
    // Guards against passing with nothing replayed, as when the folders are empty.
    EXPECT_GT(replayed, 0);
}

// Unlike the replay above, where a check may accept its input, a file in a parser's folder must be
// refused. A valid file added there therefore fails this test.
TEST(FuzzRegressions, EveryKeptDesignerFileIsRefusedWithOneLineNamingTheFile) {
    int replayed = 0;
    for (const auto& folder : fs::directory_iterator(Root())) {
        const std::string parser = folder.path().filename().string();
        const auto it = Parsers().find(parser);
        if (it == Parsers().end()) continue;
        for (const auto& file : fs::directory_iterator(folder.path())) {
            const std::string name = file.path().filename().string();
            SCOPED_TRACE(parser + "/" + name);
            // The bare file name is what the parser is told, so the same name must turn up in its
            // message.
            const std::string error = it->second(Read(file.path()), name);
            EXPECT_FALSE(error.empty()) << "accepted";
            EXPECT_NE(error.find(name), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

// A number beyond a double's range is a value out of range in the field that holds it.
TEST(FuzzRegressions, ANumberBeyondADoubleNamesItsField) {
    const fs::path dir = fs::path(INCHWORM_SOURCE_DIR) / "tests" / "fuzz" / "regressions" / "level";
    struct Row {
        const char* file;
        const char* field;
    };
    for (const Row& row : {Row{"star-time-beyond-double.json", "starTime"}, Row{"coordinate-beyond-double.json", "fieldSize.x"}}) {
        const auto r = LevelFile::Parse(Read(dir / row.file), row.file);
        // Stops before the variant is read as an error, since std::get would throw if the level
        // had been accepted.
        ASSERT_TRUE(std::holds_alternative<LevelFileError>(r)) << row.file;
        const LevelFileError& e = std::get<LevelFileError>(r);
        EXPECT_EQ(e.kind, LevelFileError::Kind::OutOfRange) << e.message;
        EXPECT_EQ(e.field, row.field) << e.message;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test: the message must begin with star-time-beyond-double.json: starTime: for the
        // first row.
        EXPECT_EQ(e.message.rfind(std::string(row.file) + ": " + row.field + ": ", 0), 0u) << e.message;
    }
    // The name given to the parser need not match the file on disk; it only labels errors. The
    // expected field path counts from zero, so it points at the first parameter of the first
    // variant.
    const auto variant = VariantFile::Parse(Read(dir.parent_path() / "variant" / "parameter-beyond-double.json"), "v.json");
    ASSERT_TRUE(std::holds_alternative<VariantFileError>(variant));
    EXPECT_EQ(std::get<VariantFileError>(variant).field, "variants[0].parameters[0].value");
}

}  // namespace
