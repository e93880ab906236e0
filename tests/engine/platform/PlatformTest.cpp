/*
 * Exercises the platform layer: where data is stored, how locale names become languages, which
 * links may be opened, memory figures, the log file and atomic file writes. Tests that read the
 * environment change it through EnvGuard, which undoes the changes at the end of its scope, and
 * tests that touch the disk work in a TempFolder. The data folder is set through a static call, so
 * a test that reads it sets it first.
 */
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/LinkOpener.h"
#include "engine/platform/Locale.h"
#include "tests/engine/platform/TempFolder.h"

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // A null value unsets the variable, which is a different case from setting it to an empty
    // string. Only the first call for a name records the old value; a second one, as for LC_ALL
    // below, would otherwise save the test's own value and restore that.
    void Set(const char* name, const char* value) {
        if (saved_.end() == std::find_if(saved_.begin(), saved_.end(), [&](auto& s) { return s.first == name; })) {
            // The text is copied into a std::string before setenv runs, because changing the
            // environment may invalidate the pointer getenv returned.
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvGuard() {
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    // One entry per name, with nullopt for a variable that was not set, so that the destructor
    // unsets it again instead of leaving it empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

TEST(DataFolder, FollowsXdgRulesAndOverride) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/x/data", "/home/u", "/x/data/inchworm"},
        {"relative/data", "/home/u", "/home/u/.local/share/inchworm"},  // relative values are ignored
        {"", "/home/u", "/home/u/.local/share/inchworm"},
        {nullptr, "/home/u", "/home/u/.local/share/inchworm"},
    };
    for (const Case& c : cases) {
        // Built inside the loop, so each case's variables are restored before the next case sets
        // its own.
        EnvGuard env;
        env.Set("XDG_DATA_HOME", c.xdg);
        env.Set("HOME", c.home);
        EXPECT_EQ(engine::Platform::ResolveDataFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }

    TempFolder tmp;
    // Neither a nor b exists yet, so using the folder has to create the missing parent as well.
    engine::Platform::SetDataFolder(tmp / "a" / "b");
    EXPECT_EQ(engine::Platform::DataFolder(), tmp / "a" / "b");
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "a" / "b"));  // made on first use
}

TEST(DataFolder, DeviceIdentifierFollowsTheFolder) {
    TempFolder first, second;
    WriteFile(first / "device-id", std::string(40, 'a') + "\n");
    WriteFile(second / "device-id", std::string(40, 'b') + "\n");
    engine::Platform::SetDataFolder(first.path());
    EXPECT_EQ(engine::Platform::DeviceUniqueIdentifier(), std::string(40, 'a'));
    // Switching folders within one process must switch the identifier too; a value remembered from
    // the first folder would fail the next check.
    engine::Platform::SetDataFolder(second.path());
    EXPECT_EQ(engine::Platform::DeviceUniqueIdentifier(), std::string(40, 'b'));
}

TEST(Locale, MapsLanguageCodes) {
    // An encoding after a dot or a modifier after @ does not affect the result, and C and POSIX
    // count as English. The word "english" is Unknown although it begins with "en", so matching
    // the first two letters alone is not enough.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "English"}, {"ru_RU.UTF-8", "Russian"}, {"de_DE@euro", "German"}, {"pt_BR", "Portuguese"},
        {"zh_CN.GB2312", "Chinese"}, {"nb_NO.UTF-8", "Norwegian"}, {"C", "English"}, {"POSIX", "English"},
        {"C.UTF-8", "English"},     {"xx_YY", "Unknown"},         {"", "Unknown"},    {"english", "Unknown"},
    };
    for (const auto& [locale, name] : cases) EXPECT_EQ(engine::Locale::LanguageName(locale), name) << locale;
}

TEST(Locale, FollowsPosixPrecedence) {
    EnvGuard env;
    env.Set("LC_ALL", "fr_FR.UTF-8");
    env.Set("LC_MESSAGES", "ru_RU.UTF-8");
    env.Set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(engine::Platform::SystemLanguage(), "French");
    // An empty LC_ALL counts as unset, so the lookup falls through to LC_MESSAGES, and then to
    // LANG once that is removed.
    env.Set("LC_ALL", "");
    EXPECT_EQ(engine::Platform::SystemLanguage(), "Russian");
    env.Set("LC_MESSAGES", nullptr);
    EXPECT_EQ(engine::Platform::SystemLanguage(), "German");
    env.Set("LANG", nullptr);
    EXPECT_EQ(engine::Platform::SystemLanguage(), "Unknown");
}

TEST(LinkOpener, OpensOnlyPlainHttpLinks) {
    // The scheme is matched without regard to case, and something must follow it. The last entry
    // puts 20 characters of scheme and host before kMaxLength letters, so it is 20 over the limit.
    const std::pair<std::string, bool> cases[] = {
        {"https://example.com/a?b=c&d=%20", true},
        {"HTTP://example.com", true},
        {"http://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.com/a b", false},         // would be split or misread by the opener
        {"https://example.com/\n--x", false},
        {"https://example.com/\xc3\xa9", false},    // raw non-ASCII must come percent-encoded
        {"ftp://example.com", false},
        {"https://example.com/" + std::string(engine::LinkOpener::kMaxLength, 'a'), false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(engine::LinkOpener::IsOpenable(url), ok) << url;
    LogCapture log;
    // A link that is refused is used here, so the test checks the false result and its one logged
    // line without starting a browser.
    EXPECT_FALSE(engine::Platform::OpenURL("file:///etc/passwd"));
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(Memory, ReportsSystemAndProcessSizes) {
    const long system = engine::Platform::SystemMemoryMB();
    const long before = engine::Platform::ProcessResidentMB();
    EXPECT_GT(system, 0);
    EXPECT_GT(before, 0);
    // 96 shifted left by 20 is 96 MiB. The check below asks for growth of only 80, leaving room
    // for other memory the process gives back meanwhile.
    std::vector<char> block(96u << 20);
    std::memset(block.data(), 1, block.size());  // touch every page so it becomes resident
    const long after = engine::Platform::ProcessResidentMB();
    EXPECT_GE(after - before, 80) << before << " -> " << after;
    EXPECT_LT(after, system);
    // Reading the block after the second measurement keeps it in use until then.
    EXPECT_EQ(block[block.size() / 2], 1);
}

TEST(LogFile, AppendsEngineLogLines) {
    TempFolder tmp;
    WriteFile(tmp / "inchworm.log", "earlier run\n");
    int token = engine::Platform::OpenLogFile(tmp.path());
    engine::Log::Warning("first line");
    engine::Log::Info("second line");
    // Removing the sink by its token ends the writing to the file, so the error logged next must
    // not show up in it.
    engine::Log::RemoveSink(token);
    engine::Log::Error("not in the file");

    const std::string text = ReadFile(tmp / "inchworm.log");
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the earlier content is still first.
    EXPECT_EQ(text.rfind("earlier run\n", 0), 0u);
    EXPECT_NE(text.find("[warning] first line\n"), std::string::npos);
    EXPECT_NE(text.find("[info] second line\n"), std::string::npos);
    EXPECT_EQ(text.find("not in the file"), std::string::npos);
}

TEST(AtomicFile, ReplacesWholeAndCreatesOnlyOnce) {
    TempFolder tmp;
    const auto path = tmp / "f";
    EXPECT_TRUE(engine::AtomicFile::CreateExclusive(path, "one"));
    EXPECT_FALSE(engine::AtomicFile::CreateExclusive(path, "two"));
    EXPECT_EQ(ReadFile(path), "one");
    engine::AtomicFile::Write(path, "three");
    EXPECT_EQ(ReadFile(path), "three");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
}
