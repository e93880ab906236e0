#pragma once
// One parsed animation file: the clips of an armature or the states of an animator. Immutable once
// loaded and shared by every component that plays it (many copies of a hazard, one parsed file).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class AnimationSet {
public:
    enum class Kind { Armature, Animator };
    enum class Property { Position, Rotation, Scale, Active, Sprite };

    // Keyframes on one property of one object below the animated one. Position, rotation and scale
    // are linear between keys; active and sprite hold each key's value until the next key.
    struct Track {
        std::string target;              // path of names below the animated object, '/'-separated; "" is itself
        Property property = Property::Position;
        std::vector<float> times;        // seconds from the clip's start, non-decreasing
        std::vector<Vector2> values;     // position, scale: (x, y); rotation: (degrees, 0); active: (0 or 1, 0)
        std::vector<std::string> sprites;  // sprite tracks only, one per key
    };
    // A named callback raised when a state's play time reaches `time` (animators only).
    struct TimedEvent {
        float time = 0;                  // seconds
        std::string callback;
    };
    struct Clip {
        std::string name;
        float duration = 0;              // seconds of one loop, > 0
        int playTimes = 1;               // default loop count; 0 repeats for ever
        std::vector<Track> tracks;
        std::vector<TimedEvent> events;  // by time
    };

    Kind kind = Kind::Armature;
    std::string file;                    // where it was loaded from, for messages
    std::vector<Clip> clips;             // in file order; armatures address them by index too
    std::vector<std::string> names;      // clip names in the same order
    int entry = -1;                      // animators: the state played on enabling, or -1

    int IndexOf(std::string_view name) const {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace engine
