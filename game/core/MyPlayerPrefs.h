#pragma once
// The game's only state kept between runs. Each value is stored as text in two entries of the
// engine's preference store: "Stored<key name>" holds the text and "Hash<key name>" a checksum of
// it that mixes in the device identifier, so a store edited by hand or copied from another device
// reads as defaults. A value that is missing, fails its checksum or does not parse reads as the
// caller's default, and the default is written back (both entries, saved) at once: every read
// yields a usable value, and reading a key creates it.
//
// Value texts: booleans "1"/"0" (read back as an integer > 0), integers in decimal, texts as is.
// The key name is the enumerator's name followed by the sub-name (a level index or skin id in
// decimal) when one is given.
//
// Main thread only. Uses engine::PlayerPrefs::Instance() and engine::Platform's device identifier.
#include <functional>
#include <string>
#include <string_view>

class MyPlayerPrefs {
public:
    enum class Variables {
        Balance,
        IsTutorialPassed,
        CurrentLevel,
        PrevLevel,
        Lives,
        BestTime,          // per level
        NumDeath,          // per level
        IsLevelOpened,     // per level
        IsLevelPassed,     // per level
        IsLevelWStar,      // per level
        IsMapShowed,
        LastTimeStamp,
        LastSelectedZone,
        IsSkinOpened,      // per skin
        SelectedSkin,
        IsJarAvaliable,
        NewJarTime,
        TotalDeath,
        ReturnMoney,
        DeathSeries,
        IsOutroAvaliable,
        ShowAd,
    };

    // --- Reading: never fails; writes the default back when the stored value is unusable ---
    static bool GetValue(Variables key, bool defaultValue, std::string_view subName = {});
    static int GetValue(Variables key, int defaultValue, std::string_view subName = {});
    static std::string GetValue(Variables key, const std::string& defaultValue, std::string_view subName = {});
    static std::string GetValue(Variables key, const char* defaultValue, std::string_view subName = {});

    // Values set inside a batch (defaults written back by reads included) are saved once, in one
    // transaction of the engine store, when the outermost batch ends: a change of several keys
    // that belong together survives a kill whole or not at all. Reads inside see the new values.
    // Outside any batch every write is saved on its own, as before.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
    static bool InBatch() { return batchDepth_ > 0; }

    // Test-only (the store kill soak): called after every save of the game's values, so that a
    // supervisor can kill the game right between two saves of one step. Empty: nothing.
    static void SetAfterSave(std::function<void()> hook) { afterSave_ = std::move(hook); }

    // --- Writing: both entries, saved durably before returning (or at the end of the batch) ---
    static void SetValue(Variables key, bool value, std::string_view subName = {});
    static void SetValue(Variables key, int value, std::string_view subName = {});
    static void SetValue(Variables key, const std::string& value, std::string_view subName = {});
    static void SetValue(Variables key, const char* value, std::string_view subName = {});

    // True only when both entries exist.
    static bool HasKey(Variables key, std::string_view subName = {});
    // Removes both entries; not saved until the next save of the store.
    static void DeleteKey(Variables key, std::string_view subName = {});

    // The checksum of a value text: decimal numbers run together. Texts longer than the device
    // identifier take its characters again from the first.
    static std::string CalculateHash(std::string_view valueText);

    static std::string_view VariableName(Variables key);
    static std::string KeyName(Variables key, std::string_view subName = {});

    // What the store holds for a key, checked but never written (a normal read writes defaults).
    struct Peeked {
        bool hasStored = false;
        bool hasHash = false;
        std::string stored;      // the "Stored" entry's text
        std::string hash;        // the "Hash" entry's text
        bool hashMatches = false;  // the stored text is there and its checksum is the stored one
    };
    static Peeked Peek(Variables key, std::string_view subName = {});

private:
    static void Write(const std::string& keyName, const std::string& valueText);
    // The stored text when it is there and passes its checksum.
    static bool ReadVerified(const std::string& keyName, std::string& valueText);
    static bool ParseInt(std::string_view text, int& value);

    static void Save();

    static inline int batchDepth_ = 0;
    static inline std::function<void()> afterSave_;
};
