/*
 * Edits a level in memory with undo and redo, and saves it under a given name. An edit copies the
 * whole level before changing it and passes the copy to Commit as an undo step; one that changes
 * nothing records none. Undo and Redo move whole levels between two stacks and the current level.
 * SaveAs checks the name and makes the folder before it hands the level to LevelFile.
 */
#include "game/level/editor/EditorLevel.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "game/level/LevelFile.h"

namespace {

constexpr const char* kZoneNames[EditorLevel::kZoneCount] = {"meadow", "canyon", "night"};

int Column(const ObstacleParams& cell) { return static_cast<int>(cell.coord.x); }
int Row(const ObstacleParams& cell) { return static_cast<int>(cell.coord.y); }

}  // namespace

LevelData EditorLevel::NewLevel() {
    LevelData level;
    level.fieldSize = {30, static_cast<float>(kRows)};
    level.seed = 1;
    level.zone = 0;
    level.clouds = true;
    UseZoneSprites(level, 0);
    return level;
}

void EditorLevel::UseZoneSprites(LevelData& level, int zone) {
    // A zone outside the table takes the nearest end, so -1 uses meadow.
    const std::string z = kZoneNames[std::clamp(zone, 0, kZoneCount - 1)];
    level.background = "sky_" + z;
    level.ground = "ground_" + z;
    level.grass = {"grass_" + z + "_0", "grass_" + z + "_1", "grass_" + z + "_2"};
    level.trash = {"trash_" + z + "_0", "trash_" + z + "_1", "trash_" + z + "_2"};
    LevelData::ParalaxObject hills, trees;
    hills.sprite = "hills_" + z;
    hills.autoDepth = true;
    hills.height = 1.5f;
    trees = hills;
    trees.sprite = "trees_" + z;
    trees.minGap = 0.2f;
    trees.maxGap = 0.8f;
    level.parallaxObjects = {hills, trees};
}

int EditorLevel::Columns(const LevelData& level) { return static_cast<int>(level.fieldSize.x) + kExtraColumns; }

EditorLevel::EditorLevel() : EditorLevel(NewLevel()) {}

EditorLevel::EditorLevel(LevelData level) : level_(std::move(level)) {}

std::optional<std::size_t> EditorLevel::Find(int column, int row, int layer) const {
    // Searches from the end, so of several cells at one place the last is found; testing before
    // the decrement lets the unsigned index stop at zero.
    for (std::size_t i = level_.cells.size(); i-- > 0;) {
        const ObstacleParams& c = level_.cells[i];
        if (Column(c) == column && Row(c) == row && c.layer == layer) return i;
    }
    return std::nullopt;
}

// Takes the level as it was before the edit. The oldest step is dropped past the limit, and redo
// is emptied because its levels do not contain the new edit.
void EditorLevel::Commit(LevelData before) {
    undo_.push_back(std::move(before));
    if (undo_.size() > kMaxUndo) undo_.pop_front();
    redo_.clear();
    ++revision_;
    modified_ = true;
}

void EditorLevel::Place(const ObstacleParams& cell) {
    LevelData before = level_;
    if (auto at = Find(Column(cell), Row(cell), cell.layer)) {
        // An identical cell leaves the level and both stacks alone, so redo survives.
        if (level_.cells[*at] == cell) return;
        level_.cells[*at] = cell;
    } else {
        const int column = Column(cell);
        // Inserting before the first cell of a greater column keeps a column-sorted list sorted: 3
        // put into 1, 3, 5 lands after the existing 3.
        const auto after = std::find_if(level_.cells.begin(), level_.cells.end(),
                                        [column](const ObstacleParams& c) { return Column(c) > column; });
        level_.cells.insert(after, cell);
    }
    Commit(std::move(before));
}

bool EditorLevel::Erase(int column, int row, int layer) {
    const auto at = Find(column, row, layer);
    if (!at) return false;
    LevelData before = level_;
    level_.cells.erase(level_.cells.begin() + static_cast<std::ptrdiff_t>(*at));
    Commit(std::move(before));
    return true;
}

bool EditorLevel::Change(const std::function<void(LevelData&)>& edit) {
    LevelData before = level_;
    edit(level_);
    if (level_ == before) return false;
    Commit(std::move(before));
    return true;
}

bool EditorLevel::Undo() {
    if (undo_.empty()) return false;
    redo_.push_back(std::move(level_));
    level_ = std::move(undo_.back());
    undo_.pop_back();
    // The revision rises on undo as well, so it counts changes and does not identify a level's
    // content.
    ++revision_;
    modified_ = true;
    return true;
}

bool EditorLevel::Redo() {
    if (redo_.empty()) return false;
    // Commit is not used, since it would empty redo_. Undo and Redo only pass levels between the
    // stacks, so their combined size stays within kMaxUndo without a trim.
    undo_.push_back(std::move(level_));
    level_ = std::move(redo_.back());
    redo_.pop_back();
    ++revision_;
    modified_ = true;
    return true;
}

namespace EditorFiles {

bool IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        // Only ASCII letters, digits, - and _ pass; dots and slashes do not, so the name cannot
        // lead out of the levels folder.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::optional<std::filesystem::path> SaveAsPath(const std::filesystem::path& dataFolder, std::string_view name) {
    if (!IsValidName(name)) return std::nullopt;
    return dataFolder / "levels" / (std::string(name) + ".json");
}

std::optional<LevelFileError> SaveAs(const LevelData& level, const std::filesystem::path& dataFolder, std::string_view name) {
    const auto path = SaveAsPath(dataFolder, name);
    if (!path) {
        std::string message = "\"";
        message.append(name);
        message += "\": a level name is 1 to " + std::to_string(kMaxNameLength) + " letters, digits, - and _";
        return LevelFileError{LevelFileError::Kind::Unwritable, std::string(name), "", std::move(message)};
    }
    std::error_code ec;
    // With an error code the call reports a file system failure instead of throwing, and a folder
    // that already exists is no error.
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec) {
        const std::string folder = path->parent_path().string();
        return LevelFileError{LevelFileError::Kind::Unwritable, folder, "", folder + ": cannot make the folder: " + ec.message()};
    }
    return LevelFile::Save(level, *path);
}

}  // namespace EditorFiles
