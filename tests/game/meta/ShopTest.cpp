/*
 * Runs the shop in a headless world and checks what is stored, worn, shown and heard. A test
 * constructs a ShopRig, which opens an empty store, then writes the preferences it needs, and only
 * then calls Build, whose single frame makes the shop read them. After that it calls Prev, Next or
 * SelectSkin and compares the short texts from SlotView, Arrows and Worn, the last sound and the
 * stored values. Sprite names and prices both carry the skin's index, so a wrong skin shows up in
 * the text.
 */
#include "game/meta/Shop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/play/GameController.h"
#include "game/play/Worm.h"
#include "tests/game/meta/MetaWorld.h"

using V = MyPlayerPrefs::Variables;

namespace {

// Must differ from each other, since Arrows tells the button states apart by colour alone.
constexpr engine::Color kOn{1, 1, 1, 1}, kOff{0.4f, 0.4f, 0.4f, 0.6f};

std::shared_ptr<const engine::Sprite> Sprite(const std::string& name) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = name;
    return s;
}

// A shop of `skinCount` skins priced 100 * index in `slotCount` slots, wired to a level
// controller with its worm. Start() runs the shop's start in the first frame.
struct ShopRig {
    MetaWorld world;
    Shop* shop = nullptr;
    Worm* worm = nullptr;
    engine::ui::Text* balance = nullptr;

    void Build(int skinCount, int slotCount) {
        engine::GameObject* w = engine::GameObject::Create("Worm");
        w->AddComponent<engine::SpriteRenderer>();
        worm = w->AddComponent<Worm>();
        auto* controller = engine::GameObject::Create("GameController")->AddComponent<GameController>();
        controller->worm = worm;

        engine::GameObject* root = engine::GameObject::Create("Shop");
        shop = root->AddComponent<Shop>();
        for (int i = 0; i < skinCount; ++i) {
            const std::string k = "skin" + std::to_string(i);
            // The id starts at -1 so that a test can see the shop number the skins by their place
            // in the list.
            shop->skins.push_back({k, Sprite(k + "_unbent"), Sprite(k + "_bent"), Sprite(k + "_half"), Sprite(k + "_gray"), 100 * i, -1});
        }
        for (int i = 0; i < slotCount; ++i) {
            engine::GameObject* cell = engine::GameObject::Create("Slot" + std::to_string(i), root);
            auto part = [&](const std::string& name) { return engine::GameObject::Create(name, cell); };
            shop->slots.push_back({cell->name, part("Icon")->AddComponent<engine::ui::Image>(),
                                   part("Coin")->AddComponent<engine::ui::Image>(), part("Price")->AddComponent<engine::ui::Text>(),
                                   part("Frame")->AddComponent<engine::ui::Image>(), cell});
        }
        shop->btnPrev = engine::GameObject::Create("Prev", root)->AddComponent<engine::ui::Image>();
        shop->btnNext = engine::GameObject::Create("Next", root)->AddComponent<engine::ui::Image>();
        shop->enabledColor = kOn;
        shop->disabledColor = kOff;
        balance = engine::GameObject::Create("Balance", root)->AddComponent<engine::ui::Text>();
        shop->lblBalance = balance;
        shop->gameController = controller;
        // Everything above has to be wired by now, because this frame runs the shop's start.
        world.Run(1);
    }

    // What slot i shows: "<icon sprite>[+frame][ $price]".
    std::string SlotView(size_t i) const {
        const Shop::Slot& s = shop->slots[i];
        // A hidden cell settles the answer: whatever its icon or price still holds is not on show.
        if (!s.cell->activeSelf()) return "hidden";
        std::string v = s.icon->sprite() ? s.icon->sprite()->name : "?";
        if (s.selected->gameObject()->activeSelf()) v += "+frame";
        if (s.price->gameObject()->activeSelf()) {
            v += " $" + s.price->text();
            // Coin and price belong together. Either one alone adds a remark, so the comparison
            // with the expected text fails.
            if (!s.coin->gameObject()->activeSelf()) v += " (no coin)";
        } else if (s.coin->gameObject()->activeSelf()) {
            v += " (coin without price)";
        }
        return v;
    }
    // Gives the previous button first, then the next one. A colour that is neither of the two
    // expected ones reads "?".
    std::string Arrows() const {
        auto c = [](const engine::Color& x) { return x == kOn ? "on" : x == kOff ? "off" : "?"; };
        return std::string(c(shop->btnPrev->color)) + "/" + c(shop->btnNext->color);
    }
    std::string Worn() const { return worm->unbent ? worm->unbent->name : "none"; }
};

}  // namespace

TEST(Shop, FreshInstallOwnsAndWearsOnlyTheFirstSkin) {
    ShopRig r;
    r.Build(4, 3);
    EXPECT_EQ(MyPlayerPrefs::Peek(V::IsSkinOpened, "0").stored, "1");
    EXPECT_EQ(MyPlayerPrefs::Peek(V::SelectedSkin).stored, "0");
    EXPECT_EQ(r.Worn(), "skin0_unbent");
    EXPECT_EQ(r.worm->bent->name, "skin0_bent");
    // An owned skin shows its bent sprite without a price, one not owned its gray sprite with the
    // price, and the frame marks the one worn.
    EXPECT_EQ(r.SlotView(0), "skin0_bent+frame");
    EXPECT_EQ(r.SlotView(1), "skin1_gray $100");
    EXPECT_EQ(r.SlotView(2), "skin2_gray $200");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.shop->skins[static_cast<size_t>(i)].id, i);
}

TEST(Shop, EightSkinsInThreeSlotsPageFromZeroToFiveAndRefuseBeyond) {
    ShopRig r;
    r.Build(8, 3);
    // The page is the index of the first skin shown and moves by one skin, so 8 skins in 3 slots
    // end at 8 - 3 = 5, showing skins 5, 6 and 7.
    EXPECT_EQ(r.shop->LastPage(), 5);
    EXPECT_EQ(r.Arrows(), "off/on");
    r.shop->Prev();
    EXPECT_EQ(r.shop->currentPage, 0);
    EXPECT_EQ(MetaWorld::LastSound(), "no");

    // Indexed by page. The loop starts at 1, as page 0 was checked above.
    const char* arrows[] = {"off/on", "on/on", "on/on", "on/on", "on/on", "on/off"};
    for (int page = 1; page <= 5; ++page) {
        r.shop->Next();
        EXPECT_EQ(r.shop->currentPage, page);
        EXPECT_EQ(MetaWorld::LastSound(), "tap");
        EXPECT_EQ(r.Arrows(), arrows[page]) << "page " << page;
    }
    EXPECT_EQ(r.SlotView(0), "skin5_gray $500");
    EXPECT_EQ(r.SlotView(2), "skin7_gray $700");
    // A refused step must leave the page and the arrows as they were.
    r.shop->Next();
    EXPECT_EQ(r.shop->currentPage, 5);
    EXPECT_EQ(MetaWorld::LastSound(), "no");
    EXPECT_EQ(r.Arrows(), "on/off");
    r.shop->Prev();
    EXPECT_EQ(r.shop->currentPage, 4);
    EXPECT_EQ(MetaWorld::LastSound(), "tap");
}

TEST(Shop, AStoredSkinBeyondTheFirstWindowOpensWithItInTheLastSlot) {
    ShopRig r;
    // Ownership is stored along with the selection, because a selected skin that is not owned
    // falls back to the first.
    MyPlayerPrefs::SetValue(V::IsSkinOpened, true, "6");
    MyPlayerPrefs::SetValue(V::SelectedSkin, 6);
    r.Build(8, 3);
    // Skin 6 in the last of 3 slots puts skin 6 - 2 = 4 in the first.
    EXPECT_EQ(r.shop->currentPage, 4);
    EXPECT_EQ(r.SlotView(0), "skin4_gray $400");
    EXPECT_EQ(r.SlotView(2), "skin6_bent+frame");
    EXPECT_EQ(r.Worn(), "skin6_unbent");
}

TEST(Shop, BuyingNeedsTheWholePriceAndMayLeaveNothing) {
    ShopRig r;
    // One coin short of skin 2's price.
    MyPlayerPrefs::SetValue(V::Balance, 199);
    r.Build(4, 3);
    r.shop->SelectSkin(2);  // 200 coins
    EXPECT_EQ(MetaWorld::LastSound(), "no");
    EXPECT_EQ(MyPlayerPrefs::Peek(V::Balance).stored, "199");
    // A missing key and a stored value other than "1" both count as not owned.
    EXPECT_FALSE(MyPlayerPrefs::HasKey(V::IsSkinOpened, "2") && MyPlayerPrefs::Peek(V::IsSkinOpened, "2").stored == "1");
    EXPECT_EQ(r.balance->text(), "199");
    EXPECT_EQ(r.Worn(), "skin0_unbent");

    // Exactly the price, written straight to the store after the shop has started, so the shop has
    // to read the balance at the moment of buying.
    MyPlayerPrefs::SetValue(V::Balance, 200);
    r.shop->SelectSkin(2);
    EXPECT_EQ(MetaWorld::LastSound(), "buy");
    EXPECT_EQ(MyPlayerPrefs::Peek(V::Balance).stored, "0");
    EXPECT_EQ(MyPlayerPrefs::Peek(V::IsSkinOpened, "2").stored, "1");
    EXPECT_EQ(MyPlayerPrefs::Peek(V::SelectedSkin).stored, "2");
    EXPECT_EQ(r.balance->text(), "0");
    EXPECT_EQ(r.Worn(), "skin2_unbent");
    EXPECT_EQ(r.worm->currentSkin->half->name, "skin2_half");
    // Skin 0 loses the frame but stays owned, so no price comes back.
    EXPECT_EQ(r.SlotView(0), "skin0_bent");
    EXPECT_EQ(r.SlotView(2), "skin2_bent+frame");

    // Owned now: wearing it again or going back to the first costs nothing.
    r.shop->SelectSkin(0);
    EXPECT_EQ(MetaWorld::LastSound(), "yes");
    EXPECT_EQ(MyPlayerPrefs::Peek(V::SelectedSkin).stored, "0");
    EXPECT_EQ(r.Worn(), "skin0_unbent");
    // 5 coins could not pay the 200 again, so a second charge would show as a refusal or a changed
    // balance.
    MyPlayerPrefs::SetValue(V::Balance, 5);
    r.shop->SelectSkin(2);
    EXPECT_EQ(MetaWorld::LastSound(), "yes");
    EXPECT_EQ(MyPlayerPrefs::Peek(V::Balance).stored, "5");
    // The label last read "0", so this also shows that wearing an owned skin redraws it.
    EXPECT_EQ(r.balance->text(), "5");
    EXPECT_EQ(r.SlotView(0), "skin0_bent");
    EXPECT_EQ(r.SlotView(2), "skin2_bent+frame");
}

// 99 lies past the list, -1 before it, and 3 is in the list but was never bought.
TEST(Shop, AStoredSkinOutsideTheListOrNotOwnedWearsTheFirst) {
    for (const int stored : {99, -1, 3}) {
        // A new rig for each value brings its own store and log, so the line count below starts
        // from nothing.
        ShopRig r;
        MyPlayerPrefs::SetValue(V::SelectedSkin, stored);
        r.Build(4, 3);
        EXPECT_EQ(r.shop->currentSkinId, 0) << stored;
        EXPECT_EQ(r.Worn(), "skin0_unbent") << stored;
        // The fallback is written back, so the bad value does not survive in the store.
        EXPECT_EQ(MyPlayerPrefs::Peek(V::SelectedSkin).stored, "0") << stored;
        EXPECT_EQ(r.shop->currentPage, 0) << stored;
        int lines = 0;
        // The comparison adds 1 for each matching line. The world's log sink is in place before
        // Build, so it catches what the shop's start logs.
        for (const std::string& l : r.world.log) lines += l.find("Shop: the stored skin") != std::string::npos;
        EXPECT_EQ(lines, 1) << stored;
    }
}

TEST(Shop, FewerSkinsThanSlotsHideTheRestAndDisableBothArrows) {
    ShopRig r;
    r.Build(2, 3);
    EXPECT_EQ(r.SlotView(1), "skin1_gray $100");
    EXPECT_EQ(r.SlotView(2), "hidden");
    // 2 skins in 3 slots leave page 0 as the only one, so there is nowhere to go in either
    // direction.
    EXPECT_EQ(r.Arrows(), "off/off");
    r.shop->Next();
    EXPECT_EQ(r.shop->currentPage, 0);
    EXPECT_EQ(MetaWorld::LastSound(), "no");

    // A slot with no skin is ignored entirely: not even the balance label is redrawn.
    r.balance->SetText("untouched");
    // Enough for either skin, so a call that wrongly reached one could spend coins and be noticed.
    MyPlayerPrefs::SetValue(V::Balance, 1000);
    r.shop->SelectSkin(2);
    r.shop->SelectSkin(-1);
    EXPECT_EQ(r.balance->text(), "untouched");
    EXPECT_EQ(MyPlayerPrefs::Peek(V::Balance).stored, "1000");
}
