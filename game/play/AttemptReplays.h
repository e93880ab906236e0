#pragma once
// What the level's menus can do with recorded attempts. The app installs the actions when it
// records the player's attempts (a window run); elsewhere they are empty and the buttons hide.
#include <functional>
#include <string>

struct AttemptReplays {
    // Plays the last attempt that ended back in the level scene over a scratch store; false when
    // there is none.
    static inline std::function<bool()> watchLast;
    // Writes the last attempt to the replays folder; the file's name, empty on failure.
    static inline std::function<std::string()> saveLast;
    static inline std::function<bool()> hasLast;

    // A play-back is showing: the REPLAY badge is up and nothing the level does is kept.
    static inline bool watching = false;
    static inline int watchSpeed = 1;  // 1 or 2 recorded frames per shown frame
    // A recording given on the command line is playing: the badge is up, without the watch keys.
    static inline bool playingBack = false;

    static bool HasLast() { return hasLast && hasLast(); }
};
