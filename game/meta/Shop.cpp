/*
 * Shows a sliding window over the skin list and handles wearing and buying. Slot i shows skin
 * currentPage + i, so a page is the index of the first visible skin, not a block of skins. Start
 * repairs the stored selection before anything is drawn; afterwards each tap or arrow changes the
 * store or the page and ends in ApplyCurrentPage, which redraws from both.
 */
#include "game/meta/Shop.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/core/Log.h"
#include "game/audio/ButtonSound.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/core/CappedSum.h"
#include "game/core/CoinLedger.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/play/GameController.h"

using V = MyPlayerPrefs::Variables;

namespace {

void PlayEffect(engine::AudioClipPtr SFXLibrary::*clip) {
    // With no library loaded the effect is skipped silently.
    if (SFXLibrary* lib = SFXLibrary::instance) SFXPlayer::Instance()->Play(lib->*clip, false, false, 1);
}

std::string Id(int skinId) { return std::to_string(skinId); }

bool Owned(int skinId) { return MyPlayerPrefs::GetValue(V::IsSkinOpened, false, Id(skinId)); }

template <class T>
void Show(const engine::Ref<T>& part, bool on) {
    if (part) part->gameObject()->SetActive(on);
}

}  // namespace

// 10 skins in 4 slots give 6; 3 skins in 4 slots give 0. Sizes become int before the subtraction,
// as unsigned values would wrap instead of going negative.
int Shop::LastPage() const { return std::max(0, static_cast<int>(skins.size()) - static_cast<int>(slots.size())); }

void Shop::Start() {
    // Skin 0 is made owned on every start, so the fallback below is an owned skin.
    MyPlayerPrefs::SetValue(V::IsSkinOpened, true, Id(0));
    currentSkinId = MyPlayerPrefs::GetValue(V::SelectedSkin, 0);
    if (currentSkinId < 0 || currentSkinId >= static_cast<int>(skins.size()) || !Owned(currentSkinId)) {
        engine::Log::Warning("Shop: the stored skin " + std::to_string(currentSkinId) +
                             " is not an owned skin of the list; wearing skin 0");
        currentSkinId = 0;
        MyPlayerPrefs::SetValue(V::SelectedSkin, 0);
    }
    Wear(currentSkinId);
    // Places the worn skin in the last slot where possible: with 4 slots, skin 6 gives page 3, and
    // skin 2 gives -1, clamped to 0.
    currentPage = std::clamp(currentSkinId - static_cast<int>(slots.size()) + 1, 0, LastPage());
    for (size_t i = 0; i < skins.size(); ++i) skins[i].id = static_cast<int>(i);
    ApplyCurrentPage();
}

void Shop::Wear(int skinId) {
    if (gameController && skinId >= 0 && skinId < static_cast<int>(skins.size()))
        gameController->ApplySkin(&skins[static_cast<size_t>(skinId)]);
}

void Shop::ApplyCurrentPage() {
    if (btnPrev) btnPrev->color = currentPage != 0 ? enabledColor : disabledColor;
    if (btnNext) btnNext->color = currentPage == LastPage() ? disabledColor : enabledColor;
    MyPlayerPrefs::Batch defaults;  // first reads of skins never bought write their defaults: one save
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        const int s = static_cast<int>(i) + currentPage;
        const bool exists = s < static_cast<int>(skins.size());
        if (slot.cell) slot.cell->SetActive(exists);
        if (!exists) continue;
        const Skin& skin = skins[static_cast<size_t>(s)];
        const bool worn = s == currentSkinId;
        // The worn skin counts as owned without a read of the store.
        const bool owned = worn || Owned(s);
        if (slot.icon) slot.icon->SetSprite(owned ? skin.bent : skin.gray);
        Show(slot.selected, worn);
        Show(slot.coin, !owned);
        Show(slot.price, !owned);
        if (slot.price && !owned) slot.price->SetText(std::to_string(skin.price));
    }
}

void Shop::Prev() {
    // At the edge the page stays put and the refusal sound plays.
    if (currentPage <= 0) {
        currentPage = 0;
        ButtonSound::PlayNo();
    } else {
        --currentPage;
        ButtonSound::PlayYes();
    }
    ApplyCurrentPage();
}

void Shop::Next() {
    const int last = LastPage();
    if (currentPage < last) {
        ++currentPage;
        ButtonSound::PlayYes();
    } else {
        currentPage = last;
        ButtonSound::PlayNo();
    }
    ApplyCurrentPage();
}

void Shop::SelectSkin(int slotId) {
    // Slot 2 on page 3 is skin 5. A slot past the list's end is ignored without a sound.
    const int s = slotId + currentPage;
    if (s < 0 || s >= static_cast<int>(skins.size())) return;
    if (Owned(s)) {
        currentSkinId = s;
        MyPlayerPrefs::SetValue(V::SelectedSkin, s);
        Wear(s);
        PlayEffect(&SFXLibrary::yesSFX);
    } else {
        const int balance = MyPlayerPrefs::GetValue(V::Balance, 0);
        const int price = skins[static_cast<size_t>(s)].price;
        // Widened so that a negative price cannot overflow the subtraction. A balance equal to the
        // price is enough.
        if (static_cast<long long>(balance) - price < 0) {
            ButtonSound::PlayNo();
        } else {
            {
                // The inner braces matter: the batch ends with them, before the look changes.
                MyPlayerPrefs::Batch purchase;
                // The lowest int has no positive counterpart, so the price is raised by one there
                // before it is negated.
                const int left = CappedSum(balance, -std::max(price, INT_MIN + 1));
                MyPlayerPrefs::SetValue(V::Balance, left);
                // Records the change actually made, even if the sum was capped: 100 coins and a
                // price of 30 record -30.
                CoinLedger::Record("skin", static_cast<int64_t>(left) - balance);
                MyPlayerPrefs::SetValue(V::IsSkinOpened, true, Id(s));
                MyPlayerPrefs::SetValue(V::SelectedSkin, s);
            }
            currentSkinId = s;
            Wear(s);
            PlayEffect(&SFXLibrary::buySFX);
        }
    }
    if (lblBalance) lblBalance->SetText(std::to_string(MyPlayerPrefs::GetValue(V::Balance, 0)));
    ApplyCurrentPage();
}
