#pragma once
// Kind of an obstacle cell. Only `StopTank` and `Finish` are special when a level is built; every other
// kind copies the cell's template. The three moles differ only in the template they name.
#include <cstdint>
#include <optional>
#include <string_view>

namespace TileEditor {

enum class TileType : std::int32_t {
    RegularMole = 0,
    BoneMole = 1,
    EnergoMole = 2,
    Axe = 3,
    Spikes = 4,
    Crane = 5,
    Stone = 6,
    Conveyor = 7,
    StopTank = 8,
    Finish = 9,
};

// Enumerator name, as level files store it.
std::string_view TileTypeName(TileType type);
// Inverse of TileTypeName; none for an unknown name.
std::optional<TileType> ParseTileType(std::string_view name);
// Every name, comma separated, for error messages.
std::string_view TileTypeNames();

}  // namespace TileEditor
