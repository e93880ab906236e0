#pragma once
// The designers' grid model of a level layout: a rectangle of cells of fixed size in stacked
// layers, each cell holding at most one Tile. The level editor edits it; the running game never
// reads it. Grid index (x, y) is column x and row y, counted from the map object's position.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Rect.h"
#include "game/level/TileType.h"

namespace TileEditor {

// A grid index: column x, row y.
struct Vector2Int {
    int x = 0, y = 0;
    constexpr bool operator==(const Vector2Int&) const = default;
};

// Shape a tile's collider would take; kept for the designers' data, no run-time code reads it.
enum class CollisionType : std::int32_t {
    None = 0,
    Box = 1,
    Polygon = 2,
    Circle = 3,
};

// One cell's content, on the cell's own object.
class Tile : public engine::Component {
public:
    TileType type = TileType::RegularMole;
    engine::Ref<engine::GameObject> prefab;  // the obstacle template the cell names
    engine::Vector2 coords;                  // grid index
    std::int32_t spriteIndex = -1;           // picture of the cell; -1: none
};

// One layer of cells. Tiles is row-major: cell (x, y) is entry (int)(MapSize.x * y + x); empty
// entries (absent references) are allowed.
class TileLayer : public engine::Component {
public:
    std::vector<engine::Ref<Tile>> Tiles;
    std::int32_t Layer = 0;                 // layer mask
    std::int32_t _alpha = 255;              // 0..255
    std::string _sortingLayer = "Default";
    std::int32_t _physcisLayer = 0;         // 0..31

    int Alpha() const { return _alpha; }
    // Clamped to 0..255; every tile's renderer gets value / 255 as its alpha, colour kept.
    void Alpha(int value);
    int PhysicsLayer() const { return _physcisLayer; }
    // Clamped to 0..31; given to the layer's object and to every tile's object.
    void PhysicsLayer(int value);
    const std::string& SortingLayer() const { return _sortingLayer; }
    // Given to every tile's renderer.
    void SortingLayer(const std::string& value);
    float Z() const;
    void Z(float value);  // moves the layer object in z only
};

class TileMap : public engine::Component {
public:
    engine::Vector2 NewMapSize;     // size the next Resize gives, cells
    engine::Vector2 MapSize;        // present size, cells (x columns, y rows)
    engine::Vector2 TileSize{1, 1};  // one cell, world units
    std::string ResourceFoler;      // folder of the tile resources the editor offers
    std::optional<std::vector<engine::Ref<TileLayer>>> TileLayers;  // bottom first; may be absent
    float PreviewSize = 0;
    int SelectedLayerIndex = 0;
    bool ShowEdit = false;
    bool ShowLayer = false;

    int LayerCount() const;
    // x, y: the map's position, y raised by the map's height (its top edge); width and height of
    // the whole map.
    engine::Rect Boundary() const;
    // Truncated toward zero, so up to one cell left of or below the map still gives index 0.
    Vector2Int TransformPositionToGridIndex(engine::Vector2 p) const;
    // The object of the tile in `layer` at world position p; none outside the map, the layers or
    // on an empty cell.
    engine::GameObject* TileAt(engine::Vector2 p, int layer) const;
    // From the last layer to the first, the first existing tile at the cell whose object is
    // active; none outside the map.
    engine::GameObject* TopTileAt(int x, int y) const;
    // In every layer, last to first, exchanges the two cells and moves each moved tile to its
    // cell's centre (without the map's own position). Nothing happens when a cell lies outside.
    void SwapTiles(int x1, int y1, int x2, int y2);
    void HideMonsters() {}
    bool IsInTileMap(engine::Vector2 p) const;  // bounds included
    Vector2Int ClampGridIndex(Vector2Int g) const;
    engine::Vector2 GetGridIndexPosInWorldSpace(Vector2Int g) const;  // the cell's centre

    // Editor step: MapSize becomes NewMapSize. Each surviving tile keeps its (x, y) under the new
    // row stride; tiles outside the new size are destroyed at once.
    void Resize();

private:
    engine::Vector2 Origin() const;
    // Entry of cell (x, y) in a layer, or -1 outside the map or the layer's array.
    int CellIndex(const TileLayer& layer, int x, int y) const;
};

}  // namespace TileEditor
