#pragma once
// Game-wide tuning constants. They stay writable: the race walk-in changes coolDown.

struct Settings {
    static inline float stepSize = 0.25f;     // world units of one worm move
    static inline float coolDown = 0.1f;      // seconds between two worm moves
    static inline int maxLives = 30;          // life cap and default life count
    static inline int shieldPrice = 50;       // coins
    static inline int tankPrice = 100;        // coins
    static inline bool isDebugBuild = false;  // the map grants lives and coins and opens every level
    static inline int multiplayerReward = 20; // coins for winning a race
};
