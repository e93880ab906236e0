#pragma once
// The story level scene ("Game") as its designer would lay it out, and the parts that every scene
// playing a level shares (the world: camera with backdrop, level parents, flag, tank stop, worm
// and tank). The level list is read from <assets>/levels.
//
// Level list: <assets>/levels/levels.json, {"version": 1, "levels": ["level00.json", ...]} in map
// order; the level at index i is the file named "level" + i in two or more digits + ".json".
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/level/LevelData.h"
#include "game/level/LevelRig.h"

class Flag;
class Tank;
class Worm;

class GameScene {
public:
    static constexpr int kListVersion = 1;
    static constexpr std::size_t kMaxListBytes = 64 * 1024;
    static constexpr std::size_t kMaxLevels = 1000;

    // Where the player's worm starts: a straight worm on an odd grid index, standing on the ground.
    static constexpr float kWormStartX = 1.25f;
    static constexpr float kGroundTop = 2;

    struct LevelList {
        std::vector<std::shared_ptr<LevelData>> levels;
        std::string error;  // the first fault, naming the file and field; the list is then empty
    };
    // Every level of the list, or none with the reason.
    static LevelList LoadLevels(const std::filesystem::path& levelsFolder);
    static std::string LevelFileName(int index);  // "level00.json"

    // The shipped levels in map order; an empty list after one log line when the list is bad.
    static std::vector<std::shared_ptr<LevelData>> ShippedLevels();

    struct World {
        LevelRig rig;
        Worm* worm = nullptr;
        Tank* tank = nullptr;
        Flag* flag = nullptr;
    };
    // The level world dressed for a zone, the worm at its start, the tank parked beside it.
    static World BuildWorld(int zone);

    // A level played in place of the list's: a level file named on the command line, or the
    // editor's test play. "Game" then plays it in the controller's test-level mode, as the only
    // level. Empty: the list's current level.
    static inline std::shared_ptr<LevelData> playedLevel;

    static void Build();

    GameScene() = delete;
};
