/*
 * Keeps game variables as text in a pair of preference entries, "Stored" and "Hash" followed by
 * the key name. The hash depends on the text and on the device identifier. GetValue accepts a text
 * only when its recomputed hash matches; otherwise it writes the default and returns it, so a read
 * can also write. Values go out through Write, which saves at once unless a Batch is open, in
 * which case the outermost Batch saves when it ends.
 */
#include "game/core/MyPlayerPrefs.h"

#include <climits>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"

namespace {

// Indexed by the Variables enumerators, so the order must match theirs. The names are part of the
// stored keys: correcting a spelling would cut players off from their saved values.
constexpr std::string_view kVariableNames[] = {
    "Balance",       "IsTutorialPassed", "CurrentLevel",  "PrevLevel",      "Lives",
    "BestTime",      "NumDeath",         "IsLevelOpened", "IsLevelPassed",  "IsLevelWStar",
    "IsMapShowed",   "LastTimeStamp",    "LastSelectedZone", "IsSkinOpened", "SelectedSkin",
    "IsJarAvaliable", "NewJarTime",      "TotalDeath",    "ReturnMoney",    "DeathSeries",
    "IsOutroAvaliable", "ShowAd",
};
// Checks only the count; two swapped names would still compile.
static_assert(std::size(kVariableNames) == static_cast<size_t>(MyPlayerPrefs::Variables::ShowAd) + 1);

// The text as UTF-16 code units, as the checksum counts characters. Bytes that are not valid
// UTF-8 count as one U+FFFD each, so any stored text has a checksum.
std::vector<char16_t> Utf16Units(std::string_view text) {
    std::vector<char16_t> units;
    units.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the sequence length: 0xC3 starts two bytes, while a stray
        // continuation byte such as 0x80 gives 0 and is invalid.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        // Checked before the loop, so a sequence cut off by the end of the text is never read past
        // it.
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms (C0 80 would decode to 0, below the minimum 0x80), surrogates and
        // values above 0x10FFFF.
        if (valid && (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
        if (!valid) {
            units.push_back(u'\uFFFD');
            // Moves on by one byte only, so a valid character right after a bad byte is still
            // decoded.
            ++i;
            continue;
        }
        // Larger code points become a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and
        // DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return units;
}

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

engine::PlayerPrefs& Store() { return engine::PlayerPrefs::Instance(); }

}  // namespace

std::string_view MyPlayerPrefs::VariableName(Variables key) { return kVariableNames[static_cast<size_t>(key)]; }

std::string MyPlayerPrefs::KeyName(Variables key, std::string_view subName) {
    std::string name(VariableName(key));
    name += subName;
    return name;
}

// Sums the length and the low byte of each unit modulo 256, then walks the text backwards, adding
// one identifier character per step and XORing the sum with the byte. For "1" and an identifier
// starting with "a": 1 + 49 = 50, 50 + 97 = 147, and 49 ^ 147 gives "162". Changing the formula
// makes values already stored fail verification and fall back to defaults.
std::string MyPlayerPrefs::CalculateHash(std::string_view valueText) {
    const std::vector<char16_t> units = Utf16Units(valueText);
    const size_t n = units.size();
    if (n == 0) return {};
    std::vector<unsigned char> d(n);
    for (size_t k = 0; k < n; ++k) d[k] = static_cast<unsigned char>(units[k] & 0xFF);

    unsigned char s = static_cast<unsigned char>(n);
    for (unsigned char byte : d) s = static_cast<unsigned char>(s + byte);

    const std::string& id = engine::Platform::DeviceUniqueIdentifier();  // 40 hex characters
    std::string result;
    // Each byte adds one to three decimal digits, without padding.
    result.reserve(3 * n);
    for (size_t j = 0; j < n; ++j) {
        // The identifier repeats for longer texts; it must not be empty, as its size is the
        // divisor.
        s = static_cast<unsigned char>(s + static_cast<unsigned char>(id[j % id.size()]));
        result += std::to_string(d[n - 1 - j] ^ s);
    }
    return result;
}

// Accepts one optional sign and decimal digits between blanks; value is written only on success.
bool MyPlayerPrefs::ParseInt(std::string_view text, int& value) {
    size_t i = 0, end = text.size();
    while (i < end && IsWhite(text[i])) ++i;
    while (end > i && IsWhite(text[end - 1])) --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == end) return false;
    long long magnitude = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        // Checking at each digit keeps the magnitude far from long long overflow. One above
        // INT_MAX is let through so that "-2147483648" parses; the positive form is refused after
        // the loop.
        if (magnitude > static_cast<long long>(INT_MAX) + 1) return false;
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX) return false;
    value = static_cast<int>(signedValue);
    return true;
}

void MyPlayerPrefs::Write(const std::string& keyName, const std::string& valueText) {
    engine::PlayerPrefs& store = Store();
    const std::string hash = CalculateHash(valueText);
    // Both entries are set before any save, so the text is not saved without its new hash.
    store.SetString("Stored" + keyName, valueText);
    store.SetString("Hash" + keyName, hash);
    if (batchDepth_ == 0) Save();
}

void MyPlayerPrefs::Save() {
    Store().Save();
    if (afterSave_) afterSave_();
}

MyPlayerPrefs::Batch::Batch() { ++batchDepth_; }

// Nested batches only lower the count; the outermost one saves, even if nothing was written.
MyPlayerPrefs::Batch::~Batch() {
    if (--batchDepth_ == 0) MyPlayerPrefs::Save();
}

// valueText is filled even when the hash does not match, so use it only when this returns true.
bool MyPlayerPrefs::ReadVerified(const std::string& keyName, std::string& valueText) {
    engine::PlayerPrefs& store = Store();
    const std::string storedKey = "Stored" + keyName;
    if (!store.HasKey(storedKey)) return false;
    valueText = store.GetString(storedKey);
    return CalculateHash(valueText) == store.GetString("Hash" + keyName);
}

bool MyPlayerPrefs::GetValue(Variables key, bool defaultValue, std::string_view subName) {
    const std::string name = KeyName(key, subName);
    std::string text;
    int number = 0;
    // Any positive number reads as true. A verified text that is not an integer counts as a
    // failure and is replaced by the default.
    if (ReadVerified(name, text) && ParseInt(text, number)) return number > 0;
    Write(name, defaultValue ? "1" : "0");
    return defaultValue;
}

// Reading a variable that holds other text through this overload overwrites it with defaultValue.
int MyPlayerPrefs::GetValue(Variables key, int defaultValue, std::string_view subName) {
    const std::string name = KeyName(key, subName);
    std::string text;
    int number = 0;
    if (ReadVerified(name, text) && ParseInt(text, number)) return number;
    Write(name, std::to_string(defaultValue));
    return defaultValue;
}

std::string MyPlayerPrefs::GetValue(Variables key, const std::string& defaultValue, std::string_view subName) {
    const std::string name = KeyName(key, subName);
    std::string text;
    if (ReadVerified(name, text)) return text;
    Write(name, defaultValue);
    return defaultValue;
}

// Without this overload a string literal would pick the bool one, since pointer to bool is a
// standard conversion and std::string is not. The same holds for SetValue.
std::string MyPlayerPrefs::GetValue(Variables key, const char* defaultValue, std::string_view subName) {
    return GetValue(key, std::string(defaultValue), subName);
}

void MyPlayerPrefs::SetValue(Variables key, bool value, std::string_view subName) {
    Write(KeyName(key, subName), value ? "1" : "0");
}

void MyPlayerPrefs::SetValue(Variables key, int value, std::string_view subName) {
    Write(KeyName(key, subName), std::to_string(value));
}

void MyPlayerPrefs::SetValue(Variables key, const std::string& value, std::string_view subName) {
    Write(KeyName(key, subName), value);
}

void MyPlayerPrefs::SetValue(Variables key, const char* value, std::string_view subName) {
    Write(KeyName(key, subName), value);
}

// Tests only that both entries exist, not that the hash matches, so GetValue may still return its
// default.
bool MyPlayerPrefs::HasKey(Variables key, std::string_view subName) {
    const std::string name = KeyName(key, subName);
    return Store().HasKey("Stored" + name) && Store().HasKey("Hash" + name);
}

// Does not call Save() itself, unlike Write outside a batch.
void MyPlayerPrefs::DeleteKey(Variables key, std::string_view subName) {
    const std::string name = KeyName(key, subName);
    Store().DeleteKey("Stored" + name);
    Store().DeleteKey("Hash" + name);
}

// Reports the raw pair without writing a default, unlike GetValue. hashMatches stays false when
// there is no stored entry.
MyPlayerPrefs::Peeked MyPlayerPrefs::Peek(Variables key, std::string_view subName) {
    const std::string name = KeyName(key, subName);
    const engine::PlayerPrefs& store = Store();
    Peeked peeked;
    peeked.hasStored = store.HasKey("Stored" + name);
    peeked.hasHash = store.HasKey("Hash" + name);
    peeked.stored = store.GetString("Stored" + name);
    peeked.hash = store.GetString("Hash" + name);
    peeked.hashMatches = peeked.hasStored && CalculateHash(peeked.stored) == peeked.hash;
    return peeked;
}
