#pragma once
// One level on the map: its picture shows the stored state (not opened, opened, passed, passed
// with star), its number, and the best time in a badge once the level has been finished. The
// state is read once, when the icon starts; coming back from a level reloads the map. Level 0 is
// always opened, and a debug build opens every level that has an icon.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class LevelSelect;

class LevelIcon : public engine::Component {
public:
    // Designer-set.
    engine::Ref<engine::ui::Image> img;       // the state picture
    engine::Ref<engine::ui::Text> levelNum;   // 1-based number
    engine::Ref<engine::ui::Image> imgTime;   // best-time badge
    engine::Ref<engine::ui::Text> lblTime;    // best time inside the badge
    std::string unstarted, started, passed, withStar;  // sprite names of the four states
    int level = 0;                            // 0-based level index

    void Start() override;
    // Bound to the icon's button: starts the level when it is opened and a life is left.
    void Play();

    bool canPlay() const { return canPlay_; }

private:
    bool canPlay_ = false;
    engine::Ref<LevelSelect> levelSelect_;  // the map above the icon
};
