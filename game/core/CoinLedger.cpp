/*
 * Keeps running totals as decimal strings in the preference store: Record reads them, adds one
 * step's changes and writes them back.
 */
#include "game/core/CoinLedger.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "engine/prefs/PlayerPrefs.h"
#include "game/core/MyPlayerPrefs.h"

namespace {

// Text that does not start with a number, or is out of range, leaves 0; "12x" reads as 12.
int64_t ReadTotal(const engine::PlayerPrefs& store, const char* key) {
    const std::string text = store.GetString(key, "0");
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

void CoinLedger::Record(std::string_view step, int64_t balanceChange, int64_t returnMoneyChange) {
    // Tested before enabled_, so a call outside a batch throws even while the ledger is off.
    if (!MyPlayerPrefs::InBatch())
        throw std::logic_error("CoinLedger::Record(\"" + std::string(step) + "\") outside a MyPlayerPrefs::Batch");
    if (!enabled_) return;
    engine::PlayerPrefs& store = engine::PlayerPrefs::Instance();
    const Totals t = Read();
    // Changes are signed: a balance of 100 with a change of -30 is stored as "70".
    store.SetString(kBalanceKey, std::to_string(t.balance + balanceChange));
    store.SetString(kReturnMoneyKey, std::to_string(t.returnMoney + returnMoneyChange));
    store.SetString(kEntriesKey, std::to_string(t.entries + 1));
    store.SetString(kLastKey, step);
}

CoinLedger::Totals CoinLedger::Read() {
    const engine::PlayerPrefs& store = engine::PlayerPrefs::Instance();
    return {ReadTotal(store, kBalanceKey), ReadTotal(store, kReturnMoneyKey), ReadTotal(store, kEntriesKey)};
}
