/*
 * Checks typed preferences that are kept as two text entries, "Stored" plus the key name and
 * "Hash" plus the key name, in a SQLite file. The fixture owns one store and installs it as the
 * shared instance behind the static MyPlayerPrefs calls, so a test can write through one and
 * inspect or spoil the entries through the other. Reopening the store shows what outlives a run,
 * and a separate database connection shows what is committed while a batch is still open.
 */
#include "game/core/MyPlayerPrefs.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/CoinLedger.h"
#include "tests/engine/platform/TempFolder.h"

using V = MyPlayerPrefs::Variables;

namespace {

// A real store in a temporary data folder whose device identifier begins with "f0".
class MyPlayerPrefsTest : public ::testing::Test {
protected:
    // The identifier file and the data folder are in place before the store is opened. The
    // checksums written out as literals below belong to this 40-character identifier.
    void SetUp() override {
        WriteFile(tmp / "device-id", "f0123456789abcdef0123456789abcdef0123456\n");
        engine::Platform::SetDataFolder(tmp.path());
        Reopen();
    }
    void TearDown() override {
        // The shared instance is cleared before the store is destroyed, so it is not left pointing
        // at a dead object.
        engine::PlayerPrefs::SetInstance(nullptr);
        store.reset();
    }
    // Starts over from what is on disk, as the next run of the game would.
    void Reopen() {
        // Closing the old store is a step of its own because the assignment below would build the
        // new store first, while the old one still had the same file open.
        store.reset();
        store = std::make_unique<engine::PlayerPrefs>(tmp / "prefs.db");
        engine::PlayerPrefs::SetInstance(store.get());
    }
    // Puts a raw text with its correct checksum under a key, as a valid earlier write would.
    void StoreRaw(const std::string& keyName, const std::string& text) {
        // Going round SetValue lets a test store texts that no typed write produces, such as " 1 "
        // or "1e3", and have them fail on parsing instead of on the checksum.
        store->SetString("Stored" + keyName, text);
        store->SetString("Hash" + keyName, MyPlayerPrefs::CalculateHash(text));
    }

    TempFolder tmp;
    std::unique_ptr<engine::PlayerPrefs> store;
};

}  // namespace

TEST_F(MyPlayerPrefsTest, ChecksumWorkedExamples) {
    // The results depend on the device identifier as well as on the text. U+1F600 splits as 0xF600
    // above 0x10000: the top ten bits 0x3D give D83D and the low ten bits 0x200 give DE00, so it
    // counts as two characters.
    const std::pair<std::string, std::string> cases[] = {
        {"30", "251200"},
        {"1", "169"},
        {"0", "167"},
        {"", ""},
        {"\xc3\xa9", "185"},                // U+00E9 is one 16-bit character, low byte 0xE9
        {"\xf0\x9f\x98\x80", "165232"},     // U+1F600 is two 16-bit characters, D83D DE00
    };
    for (const auto& [text, hash] : cases) EXPECT_EQ(MyPlayerPrefs::CalculateHash(text), hash) << text;
}

TEST_F(MyPlayerPrefsTest, KeyNamesAndEntries) {
    EXPECT_EQ(MyPlayerPrefs::KeyName(V::BestTime, "12"), "BestTime12");
    EXPECT_EQ(MyPlayerPrefs::KeyName(V::Lives), "Lives");
    // An empty suffix and no suffix must name the same entry, or a value written one way would be
    // missed when read the other way.
    EXPECT_EQ(MyPlayerPrefs::KeyName(V::Lives, ""), MyPlayerPrefs::KeyName(V::Lives));
    EXPECT_EQ(MyPlayerPrefs::VariableName(V::IsJarAvaliable), "IsJarAvaliable");
    EXPECT_EQ(MyPlayerPrefs::VariableName(V::ShowAd), "ShowAd");

    MyPlayerPrefs::SetValue(V::BestTime, 42, "3");
    EXPECT_EQ(store->GetString("StoredBestTime3"), "42");
    EXPECT_EQ(store->GetString("HashBestTime3"), MyPlayerPrefs::CalculateHash("42"));
    Reopen();  // a write is saved before it returns
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::BestTime, -1, "3"), 42);
    // The suffix is part of the key, so the value under "3" says nothing about "4" and the default
    // comes back.
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::BestTime, -1, "4"), -1);
}

TEST_F(MyPlayerPrefsTest, ReadingAMissingKeyWritesTheDefault) {
    EXPECT_FALSE(MyPlayerPrefs::HasKey(V::Lives));
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::Lives, 30), 30);
    EXPECT_TRUE(MyPlayerPrefs::HasKey(V::Lives));
    Reopen();
    // Reading after the reopen proves that the default was saved to disk by the read itself, not
    // merely kept in memory.
    EXPECT_EQ(store->GetString("StoredLives"), "30");
    EXPECT_EQ(store->GetString("HashLives"), "251200");

    EXPECT_TRUE(MyPlayerPrefs::GetValue(V::IsJarAvaliable, true));
    EXPECT_EQ(store->GetString("StoredIsJarAvaliable"), "1");
    // A string literal converts to bool more readily than to std::string. This pins that a literal
    // default is treated as text and stored as "stamp", not as "1".
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::LastTimeStamp, "stamp"), "stamp");
    EXPECT_EQ(store->GetString("StoredLastTimeStamp"), "stamp");
}

TEST_F(MyPlayerPrefsTest, BooleansReadAsIntegerAboveZero) {
    const std::pair<std::string, bool> cases[] = {
        {"1", true}, {"2", true}, {"7", true}, {" 1 ", true}, {"0", false}, {"-1", false}, {"-3", false},
    };
    for (const auto& [text, expected] : cases) {
        StoreRaw("IsMapShowed", text);
        // The default passed is the opposite of the expected result, so a read that wrongly fell
        // back to it cannot pass: for "-1" the default is true and the answer must be false.
        EXPECT_EQ(MyPlayerPrefs::GetValue(V::IsMapShowed, !expected), expected) << text;
        EXPECT_EQ(store->GetString("StoredIsMapShowed"), text);  // a good value is left as it is
    }
    // The checksum is right but the text is no integer, so the read falls back to the default just
    // as it does for a bad checksum.
    StoreRaw("IsMapShowed", "yes");
    EXPECT_TRUE(MyPlayerPrefs::GetValue(V::IsMapShowed, true));
    EXPECT_EQ(store->GetString("StoredIsMapShowed"), "1");  // the default replaced it
}

TEST_F(MyPlayerPrefsTest, IntegerParse) {
    struct Case {
        const char* text;
        int expected;  // -999 is the default: the text does not parse
    };
    // Surrounding whitespace and one leading sign are accepted; what remains must be decimal
    // digits alone and fit a 32-bit int. The lowest int is written as -2147483647 - 1 because
    // 2147483648 does not fit an int literal, so negating it would not give an int.
    const Case cases[] = {
        {"42", 42},          {" \t42\r\n", 42},   {"+5", 5},          {"-0", 0},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", -999}, {"-2147483649", -999}, {"99999999999999999999", -999},
        {"", -999},          {"-", -999},         {"1e3", -999},      {"0x10", -999},
        {"1 2", -999},       {"4.0", -999},       {"--1", -999},      {"1,000", -999},
    };
    for (const Case& c : cases) {
        StoreRaw("Balance", c.text);
        EXPECT_EQ(MyPlayerPrefs::GetValue(V::Balance, -999), c.expected) << '"' << c.text << '"';
        // A text that fails to parse is overwritten by the default, so the failure happens once
        // and later reads find a valid entry.
        if (c.expected == -999) {
            EXPECT_EQ(store->GetString("StoredBalance"), "-999") << c.text;
        }
    }
}

TEST_F(MyPlayerPrefsTest, BadChecksumReadsTheDefaultAndReplacesIt) {
    MyPlayerPrefs::SetValue(V::Balance, 500);
    // The value entry still says 500, but "1" is not its checksum, so the value is not believed.
    store->SetString("HashBalance", "1");
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::Balance, 0), 0);
    EXPECT_EQ(store->GetString("StoredBalance"), "0");

    MyPlayerPrefs::SetValue(V::Balance, 500);
    // HasKey needs both entries: with the value present and the checksum gone the key counts as
    // missing, and the next read writes both again.
    store->DeleteKey("HashBalance");
    EXPECT_FALSE(MyPlayerPrefs::HasKey(V::Balance));
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::Balance, 0), 0);
    EXPECT_EQ(store->GetString("HashBalance"), MyPlayerPrefs::CalculateHash("0"));

    // Another device's store fails every checksum.
    MyPlayerPrefs::SetValue(V::Balance, 500);
    // The store is closed before the identifier changes; the value 500 and its checksum stay on
    // disk, made with the first identifier.
    store.reset();
    WriteFile(tmp / "device-id", "0123456789abcdef0123456789abcdef01234567\n");
    engine::Platform::SetDataFolder(tmp.path());
    Reopen();
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::Balance, 0), 0);
}

TEST_F(MyPlayerPrefsTest, TextsRoundTripIncludingEmptyAndLong) {
    MyPlayerPrefs::SetValue(V::NewJarTime, std::string());
    // The fallback "x" tells an entry saved as empty from one that is absent. The checksum of an
    // empty text is itself empty and still has to count as a match.
    EXPECT_EQ(store->GetString("HashNewJarTime", "x"), "");
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::NewJarTime, "default"), "");

    // Longer than the identifier: still protected and read back.
    const std::string longText = "12/23/2026 10:02:47 PM and then some more characters";
    ASSERT_GT(longText.size(), 40u);
    MyPlayerPrefs::SetValue(V::LastTimeStamp, longText);
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::LastTimeStamp, "default"), longText);
    // The added character is the 53rd, well past the 40 characters of the identifier, so a
    // checksum that stopped at the identifier's length would miss the change.
    store->SetString("StoredLastTimeStamp", longText + "!");
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::LastTimeStamp, "default"), "default");
}

TEST_F(MyPlayerPrefsTest, DeleteKeyRemovesBothEntries) {
    MyPlayerPrefs::SetValue(V::IsSkinOpened, true, "2");
    MyPlayerPrefs::DeleteKey(V::IsSkinOpened, "2");
    EXPECT_FALSE(MyPlayerPrefs::HasKey(V::IsSkinOpened, "2"));
    EXPECT_FALSE(store->HasKey("StoredIsSkinOpened2"));
    EXPECT_FALSE(store->HasKey("HashIsSkinOpened2"));
    // Even a false default is written back, so this read brings the deleted key into being again,
    // as the next line shows.
    EXPECT_FALSE(MyPlayerPrefs::GetValue(V::IsSkinOpened, false, "2"));
    EXPECT_TRUE(MyPlayerPrefs::HasKey(V::IsSkinOpened, "2"));
}

TEST_F(MyPlayerPrefsTest, PeekChecksWithoutWriting) {
    // Unlike GetValue, which would create the entry here, Peek reports the state of both entries
    // and leaves the store as it was.
    auto missing = MyPlayerPrefs::Peek(V::Balance);
    EXPECT_FALSE(missing.hasStored);
    EXPECT_FALSE(missing.hashMatches);
    EXPECT_FALSE(store->HasKey("StoredBalance"));

    MyPlayerPrefs::SetValue(V::Balance, 30);
    auto good = MyPlayerPrefs::Peek(V::Balance);
    EXPECT_TRUE(good.hasStored && good.hasHash && good.hashMatches);
    EXPECT_EQ(good.stored, "30");
    EXPECT_EQ(good.hash, "251200");

    // Only the value changes; the checksum kept is the one for "30", so both entries exist and yet
    // do not match.
    store->SetString("StoredBalance", "9999");
    auto tampered = MyPlayerPrefs::Peek(V::Balance);
    EXPECT_FALSE(tampered.hashMatches);
    EXPECT_EQ(store->GetString("StoredBalance"), "9999");  // left as found
}

// What another reader of the file sees: the saved value of an entry, "" when none is saved.
static std::string OnDisk(const std::filesystem::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::string value;
    // A connection of its own sees only committed data, which is why values held in an open batch
    // do not show up here. A failed open or prepare also gives "".
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            // The text is copied into the string now because SQLite frees the column's memory when
            // the statement is finalized.
            if (sqlite3_step(stmt) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        // The statement goes before the connection, since SQLite refuses to close a connection
        // with unfinished statements. Finalizing a null statement does nothing.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

TEST_F(MyPlayerPrefsTest, ABatchSavesItsValuesTogetherWhenTheOutermostScopeEnds) {
    const auto file = tmp / "prefs.db";
    // Saved at once, this 100 is the old value that must remain on disk for as long as the batch
    // is open.
    MyPlayerPrefs::SetValue(V::Balance, 100);
    {
        MyPlayerPrefs::Batch outer;
        MyPlayerPrefs::SetValue(V::Balance, 40);
        {
            MyPlayerPrefs::Batch inner;
            MyPlayerPrefs::SetValue(V::IsSkinOpened, true, "2");
            EXPECT_EQ(MyPlayerPrefs::GetValue(V::Lives, 30), 30);  // a default written back waits too
        }
        // The inner scope has ended by now, and the checks below show that its end saved nothing:
        // only the outer scope commits.
        MyPlayerPrefs::SetValue(V::SelectedSkin, 2);
        EXPECT_EQ(MyPlayerPrefs::GetValue(V::Balance, 0), 40);  // reads inside see the new values
        EXPECT_EQ(OnDisk(file, "StoredBalance"), "100");
        EXPECT_EQ(OnDisk(file, "StoredIsSkinOpened2"), "");
        EXPECT_EQ(OnDisk(file, "StoredLives"), "");
    }
    EXPECT_EQ(OnDisk(file, "StoredBalance"), "40");
    EXPECT_EQ(OnDisk(file, "HashBalance"), MyPlayerPrefs::CalculateHash("40"));
    EXPECT_EQ(OnDisk(file, "StoredIsSkinOpened2"), "1");
    EXPECT_EQ(OnDisk(file, "StoredSelectedSkin"), "2");
    EXPECT_EQ(OnDisk(file, "StoredLives"), "30");

    // Outside a batch each write is saved at once again.
    MyPlayerPrefs::SetValue(V::Balance, 7);
    EXPECT_EQ(OnDisk(file, "StoredBalance"), "7");
}

// The soak's coin ledger lands in the same transaction as the change it records, and only inside
// a batch; off, it writes nothing.
TEST_F(MyPlayerPrefsTest, TheCoinLedgerRecordsInTheBatchOfItsChange) {
    const auto file = tmp / "prefs.db";
    // The ledger has not been enabled yet, so the batch requirement holds even while recording is
    // off.
    EXPECT_THROW(CoinLedger::Record("outside", 5), std::logic_error);
    {
        MyPlayerPrefs::Batch off;
        CoinLedger::Record("off", 5);
    }
    EXPECT_FALSE(store->HasKey(CoinLedger::kBalanceKey));

    CoinLedger::Enable(true);
    {
        MyPlayerPrefs::Batch purchase;
        MyPlayerPrefs::SetValue(V::Balance, 50);
        MyPlayerPrefs::SetValue(V::ReturnMoney, 50);
        // The two numbers are changes to the balance and to the return money. From an empty ledger
        // the balance goes 0 - 50 + 100 = 50, the return money 0 + 50 = 50, and two entries are
        // counted.
        CoinLedger::Record("shield", -50, 50);
        CoinLedger::Record("finish", 100);
        EXPECT_EQ(OnDisk(file, CoinLedger::kBalanceKey), "");
    }
    // The switch is static and outlives the fixture, so it is turned off again for the tests that
    // follow.
    CoinLedger::Enable(false);
    EXPECT_EQ(OnDisk(file, CoinLedger::kBalanceKey), "50");
    EXPECT_EQ(OnDisk(file, CoinLedger::kReturnMoneyKey), "50");
    EXPECT_EQ(OnDisk(file, CoinLedger::kLastKey), "finish");
    Reopen();
    const CoinLedger::Totals t = CoinLedger::Read();
    EXPECT_EQ(t.balance, 50);
    EXPECT_EQ(t.returnMoney, 50);
    EXPECT_EQ(t.entries, 2);
}
