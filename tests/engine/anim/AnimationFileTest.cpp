/*
 * Checks how animation files are read and refused. A table of faulty texts goes straight through
 * AnimationLibrary::Parse, and each must throw an AnimationFileError that carries the file, the
 * path of the field and a readable message. The fixture then covers loading from disk: the example
 * assets, sharing of one parsed result, a file of the wrong kind, an absent file and one above the
 * size limit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

#include "engine/anim/Anim.h"

using namespace engine;

namespace {

// Wraps one animation entry in an armature file.
std::string Armature1(const std::string& animation) {
    // An empty argument gives an empty animations array, which the table uses for its "at least 1
    // entries" case.
    return R"({"version": 1, "kind": "armature", "animations": [)" + animation + "]}";
}

TEST(AnimationFile, BadFilesAreRefusedWithOneMessageNamingFileAndField) {
    // A valid track, so that the duplicate name is the only fault in the case that uses it.
    const std::string track = R"("tracks": [{"target": "Blade", "property": "rotation", "keys": [{"time": 0, "value": 1}]}])";
    // The field must match exactly, while says need only occur somewhere in the message.
    struct Case { std::string text, field, says; };
    // Where a text has more than one fault, the expected field also fixes the order of checks: the
    // version 2 text has an empty animations array too, yet version is what gets reported. Limits
    // can depend on other fields, as with the key at time 2 in an animation of duration 1, which
    // must lie from 0 to 1. Text that breaks off inside the array is reported at the entry being
    // read, animations[0], and the 20 nested brackets are refused with an empty field.
    const Case cases[] = {
        {Armature1(R"({"name": "swing", "playTimes": 0})"), "animations[0].duration", "missing"},
        {Armature1(R"({"name": "swing", "duration": "long", "playTimes": 0})"), "animations[0].duration", "expected a number, found a text"},
        {Armature1(R"({"name": "swing", "duration": 1, "playTimes": 1.5})"), "animations[0].playTimes", "expected a whole number"},
        {Armature1(R"({"name": "swing", "duration": 1, "playTimes": 0, "tracks": [{"target": "Blade", "property": "colour", "keys": [{"time": 0, "value": 1}]}]})"),
         "animations[0].tracks[0].property", "expected one of position, rotation, scale, active, sprite; found \"colour\""},
        {Armature1(R"({"name": "swing", "duration": 1, "playTimes": 0, "tracks": [{"target": "Blade", "property": "position", "keys": [{"time": 0, "value": [1]}]}]})"),
         "animations[0].tracks[0].keys[0].value", "expected at least 2 entries"},
        {Armature1(R"({"name": "swing", "duration": 1, "playTimes": 0, "tracks": [{"target": "Blade", "property": "active", "keys": [{"time": 2, "value": true}]}]})"),
         "animations[0].tracks[0].keys[0].time", "expected a number from 0 to 1"},
        {Armature1(R"({"name": "swing", "duration": 1, "playTimes": 0, "tracks": [{"target": "B", "property": "rotation", "keys": [{"time": 0.5, "value": 1}, {"time": 0.2, "value": 2}]}]})"),
         "animations[0].tracks[0].keys[1].time", "increasing order"},
        {Armature1(R"({"name": "swing", "duration": 1, "playTimes": 0, "durration": 2})"), "animations[0].durration", "unknown field"},
        {Armature1(R"({"name": "a", "duration": 1, "playTimes": 0, )" + track + R"(}, {"name": "a", "duration": 1, "playTimes": 0})"),
         "animations[1].name", "used twice"},
        {Armature1(""), "animations", "expected at least 1 entries"},
        {R"({"version": 2, "kind": "armature", "animations": []})", "version", "expected a whole number from 1 to 1"},
        {R"({"version": 1, "kind": "skeleton"})", "kind", "expected \"armature\" or \"animator\""},
        {R"({"version": 1, "kind": "animator", "entry": "Go", "states": [{"name": "Idle", "length": 1, "loop": true}]})", "entry", "expected the name of a state"},
        {R"({"version": 1, "kind": "animator", "states": [{"name": "Idle", "length": 1, "loop": "yes"}]})", "states[0].loop", "expected true or false"},
        {R"({"version": 1, "kind": "animator", "states": [{"name": "Idle", "length": 1, "loop": true, "events": [{"time": 0.5}]}]})", "states[0].events[0].callback", "missing"},
        {R"({"version": 1, "kind": "armature", "animations": [)", "animations[0]", "not valid JSON"},
        {std::string(20, '[') + std::string(20, ']'), "", "nested deeper than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            AnimationLibrary::Parse(c.text, "bad.json");
            // Reached only if Parse did not throw. The failure is recorded without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const AnimationFileError& e) {
            EXPECT_EQ(e.file(), "bad.json");
            EXPECT_EQ(e.field(), c.field);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(std::string(e.what()).rfind("bad.json: ", 0), 0u) << e.what();
        }
    }
}

// Gives each test a scratch folder that is removed with its contents afterwards. The process id in
// its name keeps test processes running at the same time out of each other's files.
class AnimationFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("anim-files-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        const auto path = (dir / name).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the path is handed to a loader.
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path dir;
};

TEST_F(AnimationFiles, ShippedExamplesLoadAndOneParseIsSharedPerFile) {
    const std::string axe = std::string(INCHWORM_SOURCE_DIR) + "/assets/anim/example_axe.json";
    auto a = AnimationLibrary::LoadArmature(axe);
    auto b = AnimationLibrary::LoadArmature(axe);
    // Compares the pointers, not the contents: the second load must hand back the very same parsed
    // set.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->names, (std::vector<std::string>{"swing", "idle"}));
    EXPECT_EQ(a->clips[0].playTimes, 0);
    auto countdown = AnimationLibrary::LoadAnimator(std::string(INCHWORM_SOURCE_DIR) + "/assets/anim/example_countdown.json");
    // The entry state is kept as an index into names, not as a string.
    EXPECT_EQ(countdown->names[static_cast<size_t>(countdown->entry)], "Count");
    // Asking for the other kind is refused, naming the field.
    EXPECT_THROW(AnimationLibrary::LoadAnimator(axe), AnimationFileError);
}

TEST_F(AnimationFiles, UnreadableAndOversizedFilesAreRefused) {
    EXPECT_THROW(AnimationLibrary::LoadArmature((dir / "absent.json").string()), AnimationFileError);
    // The filler alone is as long as the limit, so the JSON around it pushes the file over.
    const std::string big = Write("big.json", Armature1(R"({"name": "a", "duration": 1, "playTimes": 0, "x": ")" +
                                                       std::string(AnimationLibrary::kMaxFileBytes, 'x') + "\"}"));
    try {
        AnimationLibrary::LoadArmature(big);
        ADD_FAILURE() << "accepted";
    } catch (const AnimationFileError& e) {
        // The field x is not a known one either, so the text of the message is what proves that
        // the size caused the refusal.
        EXPECT_NE(std::string(e.what()).find("larger than"), std::string::npos) << e.what();
    }
}

}  // namespace
