// Values the game reads back from its store: MyPlayerPrefs reads over arbitrary stored texts and
// checksums, and the date-time stamps of lives and the jar (in the fuzz build the first byte picks).
//   stored_value: MyPlayerPrefs. Byte 1 picks the key, byte 2 the type read (int, bool, text) and whether the
//      entries are stored as integers; the rest is "<stored text>\0<checksum text>" (no '\0':
//      the checksum is the right one). A read never fails: it gives the stored value when it
//      verifies and parses, else the default, which it writes back so the pair verifies.
//   stored_checksum: the checksum of any text, the identifier's length and longer: digits only.
//   time_stamp: a stamp: either refused or a moment that formats and reads back to itself.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/meta/LocalTimeStamp.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using V = MyPlayerPrefs::Variables;

engine::PlayerPrefs& Store() {
    static const std::unique_ptr<engine::PlayerPrefs> store = [] {
        engine::Platform::SetDataFolder(fuzz::ScratchFolder());
        return std::make_unique<engine::PlayerPrefs>(fuzz::ScratchFolder() / "stored-values.db");
    }();
    engine::PlayerPrefs::SetInstance(store.get());
    return *store;
}

bool AllDigits(const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; }

void Read(std::string_view input) {
    if (input.size() < 2) return;
    const auto key = static_cast<V>(static_cast<unsigned char>(input[0]) % (static_cast<int>(V::ShowAd) + 1));
    const int how = static_cast<unsigned char>(input[1]);
    const std::string_view rest = input.substr(2);
    const size_t cut = rest.find('\0');
    const std::string stored(rest.substr(0, std::min(cut, engine::PlayerPrefs::kMaxTextBytes)));
    const std::string hash = cut == std::string_view::npos ? MyPlayerPrefs::CalculateHash(stored)
                                                           : std::string(rest.substr(cut + 1, engine::PlayerPrefs::kMaxTextBytes));
    const std::string sub = (how & 8) ? "7" : "";
    const std::string name = MyPlayerPrefs::KeyName(key, sub);
    engine::PlayerPrefs& store = Store();
    store.DeleteAll();
    if (how & 16)
        store.SetInt("Stored" + name, static_cast<int>(stored.size()));
    else
        store.SetString("Stored" + name, stored);
    if (how & 32)
        store.SetInt("Hash" + name, static_cast<int>(hash.size()));
    else
        store.SetString("Hash" + name, hash);
    const MyPlayerPrefs::Peeked before = MyPlayerPrefs::Peek(key, sub);

    MyPlayerPrefs::Batch batch;  // one save per input, not one per write
    switch (how % 3) {
        case 0: {
            const int v = MyPlayerPrefs::GetValue(key, -3, sub);
            fuzz::Require(MyPlayerPrefs::GetValue(key, 11, sub) == v, "an int reads the same twice");
            if (!before.hashMatches) fuzz::Require(v == -3, "a value that fails its checksum reads as the default");
            break;
        }
        case 1: {
            const bool v = MyPlayerPrefs::GetValue(key, true, sub);
            fuzz::Require(MyPlayerPrefs::GetValue(key, false, sub) == v, "a flag reads the same twice");
            if (!before.hashMatches) fuzz::Require(v, "a flag that fails its checksum reads as the default");
            break;
        }
        default: {
            const std::string v = MyPlayerPrefs::GetValue(key, "fallback", sub);
            fuzz::Require(MyPlayerPrefs::GetValue(key, "other", sub) == v, "a text reads the same twice");
            fuzz::Require(v == (before.hashMatches ? before.stored : std::string("fallback")),
                          "a text is the stored one when it verifies, else the default", v);
            break;
        }
    }
    const MyPlayerPrefs::Peeked after = MyPlayerPrefs::Peek(key, sub);
    fuzz::Require(after.hashMatches, "after a read the pair verifies", after.stored + " / " + after.hash);
}

void Hash(std::string_view input) {
    Store();
    const std::string text(input);
    const std::string hash = MyPlayerPrefs::CalculateHash(text);
    fuzz::Require(AllDigits(hash), "a checksum is decimal digits", hash);
    fuzz::Require(text.empty() == hash.empty(), "only the empty text has the empty checksum");
    fuzz::Require(MyPlayerPrefs::CalculateHash(text) == hash, "a checksum is the same every time");
}

void Stamp(std::string_view input) {
    const auto t = LocalTimeStamp::Parse(input);
    if (!t) return;
    fuzz::Require(input.size() == LocalTimeStamp::kLength, "only the full form is read");
    const std::string again = LocalTimeStamp::Format(*t);
    if (again.empty()) return;  // no four-digit local year for that moment
    fuzz::Require(again.size() == LocalTimeStamp::kLength, "a stamp is formatted in full", again);
    fuzz::Require(LocalTimeStamp::Parse(again) == t, "a stamp formats and reads back to the same moment", again);
}

INCHWORM_FUZZ_CHECK("stored_value", Read);
INCHWORM_FUZZ_CHECK("stored_checksum", Hash);
INCHWORM_FUZZ_CHECK("time_stamp", Stamp);

}  // namespace

INCHWORM_FUZZ_ENTRY_PICK(Read, Hash, Stamp)
