/*
 * Checks how a 40-character lowercase hex identifier is kept in a device-id file: made on the
 * first load from a folder, read back on later loads, and refused with PlatformError when the file
 * is malformed or unreadable. Each test works in fresh TempFolders, so whatever device-id holds
 * came from that test.
 */
#include "engine/platform/DeviceIdentifier.h"

#include <gtest/gtest.h>

#include "engine/platform/PlatformError.h"
#include "tests/engine/platform/TempFolder.h"

using engine::DeviceIdentifier;

TEST(DeviceIdentifier, MadeOnceAndKept) {
    TempFolder tmp;
    const std::string id = DeviceIdentifier::LoadOrCreate(tmp.path());
    EXPECT_TRUE(DeviceIdentifier::IsWellFormed(id)) << id;
    EXPECT_EQ(ReadFile(tmp / "device-id"), id + "\n");
    EXPECT_EQ(DeviceIdentifier::LoadOrCreate(tmp.path()), id);  // the next run reads the same one

    TempFolder other;
    EXPECT_NE(DeviceIdentifier::LoadOrCreate(other.path()), id);  // random, not derived from anything
}

TEST(DeviceIdentifier, AcceptsAFileWithoutNewline) {
    TempFolder tmp;
    // The sixteen hex digits twice plus eight more make exactly the 40 characters needed; the
    // missing newline is the one difference from a file LoadOrCreate writes itself.
    const std::string id = "0123456789abcdef0123456789abcdef01234567";
    WriteFile(tmp / "device-id", id);
    EXPECT_EQ(DeviceIdentifier::LoadOrCreate(tmp.path()), id);
}

TEST(DeviceIdentifier, UnusableFileIsReportedNeverReplaced) {
    const std::string cases[] = {
        "",                                                  // emptied
        "0123456789ABCDEF0123456789ABCDEF01234567\n",       // upper case
        "0123456789abcdef0123456789abcdef0123456\n",        // 39 characters
        "0123456789abcdef0123456789abcdef012345678\n",      // 41 characters
        "0123456789abcdef0123456789abcdef0123456g\n",       // not hex
        "0123456789abcdef0123456789abcdef01234567\n\n",     // trailing junk
    };
    for (const std::string& content : cases) {
        TempFolder tmp;
        WriteFile(tmp / "device-id", content);
        // Capturing starts after the file is written and ends with this pass, so the single line
        // counted below belongs to this case's load.
        LogCapture log;
        EXPECT_THROW(DeviceIdentifier::LoadOrCreate(tmp.path()), engine::PlatformError) << content;
        EXPECT_EQ(ReadFile(tmp / "device-id"), content);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("device-id"), std::string::npos);
    }
}

TEST(DeviceIdentifier, UnreadableFileIsReported) {
    TempFolder tmp;
    std::filesystem::create_directory(tmp / "device-id");  // read() fails with EISDIR even for root
    EXPECT_THROW(DeviceIdentifier::LoadOrCreate(tmp.path()), engine::PlatformError);
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "device-id"));
}
