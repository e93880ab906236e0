#pragma once
// What an armature tells its listeners: "start" when an animation starts, "loopComplete" at the
// end of each of its loops.
#include <string_view>

namespace engine {

class Armature;

struct AnimationEvent {
    static constexpr std::string_view kStart = "start";
    static constexpr std::string_view kLoopComplete = "loopComplete";

    std::string_view type;           // kStart or kLoopComplete
    std::string_view animationName;  // the animation that started or completed a loop
    int animationIndex = -1;         // its index in the armature's list
    Armature* armature = nullptr;
};

}  // namespace engine
