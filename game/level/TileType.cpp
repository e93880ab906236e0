/*
 * Converts obstacle kinds to and from their names through one table whose index is the
 * enumerator's value.
 */
#include "game/level/TileType.h"

#include <array>

namespace TileEditor {

namespace {

// The order must follow the enum, since both conversions take position for value.
constexpr std::array<std::string_view, 10> kNames = {
    "RegularMole", "BoneMole", "EnergoMole", "Axe",      "Spikes",
    "Crane",       "Stone",    "Conveyor",   "StopTank", "Finish",
};

}  // namespace

std::string_view TileTypeName(TileType type) {
    // A negative value turns into a huge index and so gets the empty name as well.
    const auto index = static_cast<std::size_t>(type);
    return index < kNames.size() ? kNames[index] : std::string_view{};
}

std::optional<TileType> ParseTileType(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<TileType>(i);
    }
    return std::nullopt;
}

std::string_view TileTypeNames() {
    return "RegularMole, BoneMole, EnergoMole, Axe, Spikes, Crane, Stone, Conveyor, StopTank, Finish";
}

}  // namespace TileEditor
