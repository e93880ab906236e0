#pragma once
// A check on the coins, for the store kill soak (off unless a test turns it on): every step that
// changes `Balance` or `ReturnMoney` (the coins held for a refund) records what it changed, in the
// same MyPlayerPrefs::Batch as its writes. The running totals are plain entries of the engine
// store, so after any kill they must still equal the two values; a step whose writes do not land
// together, or a change made without its record, shows up as a difference.
#include <cstdint>
#include <string_view>

class CoinLedger {
public:
    // Plain entries of the engine store: decimal totals, the entry count and the last step's name.
    static constexpr const char* kBalanceKey = "Ledger.Balance";
    static constexpr const char* kReturnMoneyKey = "Ledger.ReturnMoney";
    static constexpr const char* kEntriesKey = "Ledger.Entries";
    static constexpr const char* kLastKey = "Ledger.Last";

    static void Enable(bool on) { enabled_ = on; }
    static bool enabled() { return enabled_; }

    // One step's change of both values (coins; a change of 0 is still an entry). Must be called
    // inside a batch, enabled or not: outside one it would not share the step's transaction
    // (std::logic_error).
    static void Record(std::string_view step, int64_t balanceChange, int64_t returnMoneyChange = 0);

    struct Totals {
        int64_t balance = 0;
        int64_t returnMoney = 0;
        int64_t entries = 0;
    };
    // What the store holds (zeros before the first entry).
    static Totals Read();

private:
    static inline bool enabled_ = false;
};
