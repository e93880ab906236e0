#pragma once
// The skin shop on a level's start menu: a window of slots over the list of worm looks, moved one
// look at a time by two arrows. A slot shows the look in use with a frame, an owned look plainly
// and one not owned in gray with its price; tapping a slot wears an owned look or buys one.
// Ownership, the look in use and the coins live in the store; the shop keeps only its window.
//
// Skin is the shared record of one look, also worn by the worm. The shop sets each skin's id to
// its list index; per-skin keys take that id in decimal as their sub-name ("IsSkinOpened3").
//
// A purchase writes the coins, the ownership and the selection in one batch before the look
// changes, so a kill leaves either all three changed or none. A stored selection outside the list
// or of a skin not owned wears skin 0 (stored, one log line). With fewer skins than slots the
// extra slots are hidden and both arrows are disabled.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class GameController;

class Shop : public engine::Component {
public:
    struct Skin {
        std::string name;                             // label
        std::shared_ptr<const engine::Sprite> unbent;  // straight pose
        std::shared_ptr<const engine::Sprite> bent;    // bent pose; shop icon of an owned skin
        std::shared_ptr<const engine::Sprite> half;    // debris pieces at death
        std::shared_ptr<const engine::Sprite> gray;    // shop icon while not owned
        int price = 0;                                // coins
        int id = 0;                                   // index in the shop's list, set by the shop
    };

    // One visible cell of the shop.
    struct Slot {
        std::string name;
        engine::Ref<engine::ui::Image> icon;
        engine::Ref<engine::ui::Image> coin;      // next to the price
        engine::Ref<engine::ui::Text> price;
        engine::Ref<engine::ui::Image> selected;  // frame around the look in use
        engine::Ref<engine::GameObject> cell;     // the whole slot: hidden when no skin falls in it
    };

    // Designer-set.
    std::vector<Skin> skins;
    std::vector<Slot> slots;
    engine::Ref<engine::ui::Image> btnPrev, btnNext;
    engine::Color enabledColor{1, 1, 1, 1};
    engine::Color disabledColor{0.5f, 0.5f, 0.5f, 0.5f};
    engine::Ref<engine::ui::Text> lblBalance;  // the level controller's own balance label
    engine::Ref<GameController> gameController;

    // State.
    int currentPage = 0;    // index of the skin in the first slot
    int currentSkinId = 0;  // skin in use

    void Start() override;

    void Prev();                  // left arrow
    void Next();                  // right arrow
    void SelectSkin(int slotId);  // slot button; slotId is the 0-based slot index
    void ApplyCurrentPage();      // redraws the slots and arrows

    // The page that shows the last skin in the last slot; 0 when the skins fit in the slots.
    int LastPage() const;

private:
    void Wear(int skinId);
};
