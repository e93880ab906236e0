#pragma once
// Game-wide constants. They are plain statics rather than constexpr because a few screens tune them
// at run time (the race walk-in shortens the worm's cool-down).

class Settings {
public:
    static inline float stepSize = 0.25f;       // world units of one worm move
    static inline float coolDown = 0.1f;        // seconds between two worm moves
    static inline int maxLives = 30;            // life cap and default life count
    static inline int shieldPrice = 50;         // coins
    static inline int tankPrice = 100;          // coins
    static inline bool isDebugBuild = false;    // the level map then grants lives, coins and every level
    static inline int multiplayerReward = 20;   // coins for winning a race
};
