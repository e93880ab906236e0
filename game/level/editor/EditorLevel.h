#pragma once
// The level being edited: its description and its edit history. Every change goes through here,
// so each is one undo step: tile edits, property changes and resizes alike.
//
// Cell order matters to the game (it is the creation order of the obstacles, so "the first X the
// engine finds" and the bot's obstacle order follow it). Cells keep the order they were loaded
// in; a new cell goes just before the first cell of a greater column (at the end when there is
// none), so a level kept in column order stays in it. An unedited level therefore saves unchanged.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/level/LevelData.h"
#include "game/level/LevelFileError.h"

class EditorLevel {
public:
    static constexpr int kObstacles = 0;       // layer of the hazards
    static constexpr int kMarkers = 1;         // layer of the finish and the tank stop
    static constexpr int kLayerCount = 2;
    static constexpr int kRows = 6;            // rows of the map; hazards stand on row 2
    static constexpr int kGroundRow = 2;
    static constexpr int kExtraColumns = 10;   // the generator lays ground past the level's length
    static constexpr std::size_t kMaxUndo = 500;
    static constexpr int kZoneCount = 3;

    // A new level: length 30, seed 1, zone 0 with that zone's sprites.
    static LevelData NewLevel();
    // Replaces the level's sky, ground, grass, litter and backdrop with those of the zone.
    static void UseZoneSprites(LevelData& level, int zone);
    static int Columns(const LevelData& level);  // length + the generator's extra ground

    EditorLevel();
    explicit EditorLevel(LevelData level);

    const LevelData& level() const { return level_; }
    // Bumps on every change, undo and redo included, so views know when to rebuild.
    std::size_t revision() const { return revision_; }
    bool modified() const { return modified_; }
    void MarkSaved() { modified_ = false; }

    // Index in cells of the cell shown at (column, row, layer): the last one there; none if empty.
    std::optional<std::size_t> Find(int column, int row, int layer) const;
    // Puts `cell` at its coordinates, replacing the one shown there in its place in the order.
    void Place(const ObstacleParams& cell);
    // False (and no undo step) when the place is empty.
    bool Erase(int column, int row, int layer);
    // Any other change (properties, length, backdrop layers). False, and no step, when `edit`
    // leaves the level as it was.
    bool Change(const std::function<void(LevelData&)>& edit);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    bool Undo();
    bool Redo();

private:
    void Commit(LevelData before);

    LevelData level_;
    std::deque<LevelData> undo_, redo_;
    std::size_t revision_ = 0;
    bool modified_ = false;
};

// Names typed in the editor's "Save as": 1 to 64 letters, digits, '-' and '_'. Never a path.
namespace EditorFiles {
constexpr std::size_t kMaxNameLength = 64;
bool IsValidName(std::string_view name);
// <dataFolder>/levels/<name>.json, or none for an invalid name.
std::optional<std::filesystem::path> SaveAsPath(const std::filesystem::path& dataFolder, std::string_view name);
// Saves through the level writer, which refuses a level that would not load and writes
// atomically; "Save as" files get their folder made first.
std::optional<LevelFileError> SaveAs(const LevelData& level, const std::filesystem::path& dataFolder, std::string_view name);
}  // namespace EditorFiles
