/*
 * Checks a settings file of "key = value" lines that is backed by a list of defaults. Building a
 * SettingsFile reads the file and appends the defaults it lacks; Get then answers from the result,
 * Override changes a value in memory only, and Set also rewrites the file. The tests compare the
 * file's full text as well as the values, since comments, unknown keys and bad lines belong to the
 * user and must survive.
 */
#include "engine/platform/SettingsFile.h"

#include <gtest/gtest.h>

#include "tests/engine/platform/TempFolder.h"

using engine::SettingsFile;

namespace {

// The order matters: missing keys are written in this order, and the expected file texts below
// rely on it.
const SettingsFile::Defaults kDefaults = {
    {"leaderboard.url", "http://127.0.0.1:8080"},
    {"game.key", "inchworm"},
    {"ads.url", "http://127.0.0.1:8080/ads.xml"},
};

}  // namespace

TEST(SettingsFile, MissingFileIsWrittenWithDefaults) {
    TempFolder tmp;
    const auto path = tmp / "settings.ini";
    SettingsFile settings(path, kDefaults);
    EXPECT_EQ(settings.Get("game.key"), "inchworm");
    EXPECT_EQ(ReadFile(path),
              "leaderboard.url = http://127.0.0.1:8080\ngame.key = inchworm\nads.url = http://127.0.0.1:8080/ads.xml\n");
}

TEST(SettingsFile, ReadsValuesKeepsForeignLinesAndAppendsMissingKeys) {
    TempFolder tmp;
    const auto path = tmp / "settings.ini";
    const std::string original =
        "# my settings\n"
        "leaderboard.url = https://scores.example/api?x=1&y=2  \n"
        "someone.else = kept\n"
        "this line is wrong\n"
        "  = no key\n"
        "\n"
        "game.key=first\n"
        "game.key = second\n";  // no newline issue: file ends with one
    WriteFile(path, original);
    LogCapture log;
    SettingsFile settings(path, kDefaults);

    EXPECT_EQ(settings.Get("leaderboard.url"), "https://scores.example/api?x=1&y=2");  // '=' inside a value
    EXPECT_EQ(settings.Get("game.key"), "second");                                     // the later line wins
    EXPECT_EQ(settings.Get("ads.url"), "http://127.0.0.1:8080/ads.xml");
    // The two are the line without an equals sign and the one with an empty key. The comment, the
    // blank line, the unknown key and the repeated key are accepted silently.
    EXPECT_EQ(log.lines.size(), 2u);  // one per bad line
    EXPECT_EQ(ReadFile(path), original + "ads.url = http://127.0.0.1:8080/ads.xml\n");
    EXPECT_THROW(settings.Get("nonexistent"), std::out_of_range);

    // Nothing missing the second time: the file is not rewritten.
    const auto written = std::filesystem::last_write_time(path);
    SettingsFile again(path, kDefaults);
    EXPECT_EQ(std::filesystem::last_write_time(path), written);
    EXPECT_EQ(again.Get("ads.url"), "http://127.0.0.1:8080/ads.xml");
}

TEST(SettingsFile, AppendsAfterALastLineWithoutNewline) {
    TempFolder tmp;
    const auto path = tmp / "settings.ini";
    WriteFile(path, "game.key = mine");
    // A newline has to be added before the new key; otherwise the file would read "game.key =
    // mineads.url = x" and both settings would be lost.
    SettingsFile settings(path, {{"game.key", "inchworm"}, {"ads.url", "x"}});
    EXPECT_EQ(settings.Get("game.key"), "mine");
    EXPECT_EQ(ReadFile(path), "game.key = mine\nads.url = x\n");
}

TEST(SettingsFile, OverrideLastsOneRunOnly) {
    TempFolder tmp;
    const auto path = tmp / "settings.ini";
    {
        // The inner scope destroys the object before the file is read, so a write made on
        // destruction would be noticed too.
        SettingsFile settings(path, kDefaults);
        settings.Override("leaderboard.url", "http://127.0.0.1:9999");
        EXPECT_EQ(settings.Get("leaderboard.url"), "http://127.0.0.1:9999");
        EXPECT_THROW(settings.Override("unknown", "x"), std::out_of_range);
    }
    EXPECT_EQ(ReadFile(path).find("9999"), std::string::npos);
    EXPECT_EQ(SettingsFile(path, kDefaults).Get("leaderboard.url"), "http://127.0.0.1:8080");
}

TEST(SettingsFile, SetRewritesTheKeysLinesAndKeepsTheRest) {
    TempFolder tmp;
    const auto path = tmp / "settings.ini";
    WriteFile(path, "# mine\ngame.key = a\nsomeone.else = kept\ngame.key=b\n");
    SettingsFile settings(path, kDefaults);
    settings.Override("game.key", "flag");
    // Set replaces the earlier override, so Get no longer returns "flag". The newline becomes a
    // space, because a raw one would split the value over two lines. Both game.key lines are
    // rewritten, so no old value stays behind.
    EXPECT_TRUE(settings.Set("game.key", "new\nline"));
    EXPECT_EQ(settings.Get("game.key"), "new line");
    EXPECT_EQ(ReadFile(path),
              "# mine\ngame.key = new line\nsomeone.else = kept\ngame.key = new line\n"
              "leaderboard.url = http://127.0.0.1:8080\nads.url = http://127.0.0.1:8080/ads.xml\n");
    EXPECT_EQ(SettingsFile(path, kDefaults).Get("game.key"), "new line");
    EXPECT_THROW(settings.Set("unknown", "x"), std::out_of_range);
}

TEST(SettingsFile, OversizedFileIsNeitherReadNorRewritten) {
    TempFolder tmp;
    const auto path = tmp / "settings.ini";
    // The first line is 15 bytes, so the file is 15 over kMaxBytes. The filler is one long comment
    // line, which leaves size as the only reason to fall back to the default.
    const std::string big = "game.key = big\n" + std::string(SettingsFile::kMaxBytes, '#');
    WriteFile(path, big);
    LogCapture log;
    SettingsFile settings(path, kDefaults);
    EXPECT_EQ(settings.Get("game.key"), "inchworm");
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(ReadFile(path), big);
}
