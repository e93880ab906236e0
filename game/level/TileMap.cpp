/*
 * Looks up, exchanges and restyles the tiles of a layered grid. World points become grid indices
 * by subtracting the map object's position and dividing by the cell size, and CellIndex turns an
 * index into an array entry or -1, the check that lookups and swaps rely on before touching a
 * tile. Layer setters store their value and then push it to the tiles present, so a tile added
 * afterwards does not get it until the setter runs again. Resize rebuilds the layers' arrays
 * before it changes MapSize.
 */
#include "game/level/TileMap.h"

#include <algorithm>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"

namespace TileEditor {

using engine::GameObject;
using engine::Vector2;

void TileLayer::Alpha(int value) {
    _alpha = std::clamp(value, 0, 255);
    for (const engine::Ref<Tile>& tile : Tiles) {
        if (!tile) continue;
        // The stored value is 0 to 255 and the renderer takes 0 to 1, so 300 is clamped to 255 and
        // shows as 1.0, and 51 becomes 0.2.
        if (auto* r = tile->GetComponent<engine::SpriteRenderer>()) r->color.a = static_cast<float>(_alpha) / 255.0f;
    }
}

void TileLayer::PhysicsLayer(int value) {
    _physcisLayer = std::clamp(value, 0, 31);
    gameObject()->layer = _physcisLayer;
    for (const engine::Ref<Tile>& tile : Tiles)
        if (tile) tile->gameObject()->layer = _physcisLayer;
}

void TileLayer::SortingLayer(const std::string& value) {
    _sortingLayer = value;
    for (const engine::Ref<Tile>& tile : Tiles) {
        if (!tile) continue;
        if (auto* r = tile->GetComponent<engine::SpriteRenderer>()) r->SetSortingLayerName(value);
    }
}

float TileLayer::Z() const { return transform().position().z; }

void TileLayer::Z(float value) {
    engine::Vector3 p = transform().position();
    p.z = value;
    transform().SetPosition(p);
}

Vector2 TileMap::Origin() const {
    const engine::Vector3 p = transform().position();
    return {p.x, p.y};
}

int TileMap::LayerCount() const { return TileLayers ? static_cast<int>(TileLayers->size()) : 0; }

engine::Rect TileMap::Boundary() const {
    const Vector2 o = Origin();
    return {o.x, o.y + MapSize.y * TileSize.y, MapSize.x * TileSize.x, MapSize.y * TileSize.y};
}

Vector2Int TileMap::TransformPositionToGridIndex(Vector2 p) const {
    const Vector2 o = Origin();
    return {static_cast<int>((p.x - o.x) / TileSize.x), static_cast<int>((p.y - o.y) / TileSize.y)};
}

int TileMap::CellIndex(const TileLayer& layer, int x, int y) const {
    // Checked before the index is formed: in a map 10 wide, cell (10, 0) would otherwise become
    // entry 10, which is cell (0, 1).
    if (x < 0 || y < 0 || static_cast<float>(x) >= MapSize.x || static_cast<float>(y) >= MapSize.y) return -1;
    const int index = static_cast<int>(static_cast<float>(x) + static_cast<float>(y) * MapSize.x);
    // A layer's array may be shorter than the map, so the entry is checked against it as well.
    return index < static_cast<int>(layer.Tiles.size()) ? index : -1;
}

GameObject* TileMap::TileAt(Vector2 p, int layer) const {
    if (layer < 0 || layer >= LayerCount()) return nullptr;
    const TileLayer* l = (*TileLayers)[static_cast<size_t>(layer)].get();
    if (!l) return nullptr;
    const Vector2Int g = TransformPositionToGridIndex(p);
    const int index = CellIndex(*l, g.x, g.y);
    if (index < 0) return nullptr;
    const Tile* tile = l->Tiles[static_cast<size_t>(index)].get();
    return tile ? tile->gameObject() : nullptr;
}

GameObject* TileMap::TopTileAt(int x, int y) const {
    for (int i = LayerCount() - 1; i >= 0; --i) {
        const TileLayer* l = (*TileLayers)[static_cast<size_t>(i)].get();
        if (!l) continue;
        const int index = CellIndex(*l, x, y);
        if (index < 0) continue;
        const Tile* tile = l->Tiles[static_cast<size_t>(index)].get();
        if (tile && tile->gameObject()->activeSelf()) return tile->gameObject();
    }
    return nullptr;
}

void TileMap::SwapTiles(int x1, int y1, int x2, int y2) {
    auto centre = [this](int x, int y) {
        return Vector2{TileSize.x * static_cast<float>(x) + TileSize.x / 2, TileSize.y * static_cast<float>(y) + TileSize.y / 2};
    };
    auto moveTo = [](Tile* tile, Vector2 at) {
        if (!tile) return;
        const float z = tile->transform().position().z;
        tile->transform().SetPosition({at.x, at.y, z});
    };
    for (int i = LayerCount() - 1; i >= 0; --i) {
        TileLayer* l = (*TileLayers)[static_cast<size_t>(i)].get();
        if (!l) continue;
        const int a = CellIndex(*l, x1, y1), b = CellIndex(*l, x2, y2);
        // Both cells must exist in this layer before either is touched; a layer that lacks one is
        // left as it was while the others still swap.
        if (a < 0 || b < 0) continue;
        std::swap(l->Tiles[static_cast<size_t>(a)], l->Tiles[static_cast<size_t>(b)]);
        // After the exchange entry b holds the tile that came from a, so each tile moves to the
        // centre of the cell it now belongs to; z is kept.
        moveTo(l->Tiles[static_cast<size_t>(b)].get(), centre(x2, y2));
        moveTo(l->Tiles[static_cast<size_t>(a)].get(), centre(x1, y1));
    }
}

bool TileMap::IsInTileMap(Vector2 p) const {
    const Vector2 o = Origin();
    return o.x <= p.x && p.x <= o.x + MapSize.x * TileSize.x && o.y <= p.y && p.y <= o.y + MapSize.y * TileSize.y;
}

Vector2Int TileMap::ClampGridIndex(Vector2Int g) const {
    // Needs a map of at least one cell each way, since std::clamp requires its lower bound not to
    // exceed the upper one, here MapSize - 1.
    return {static_cast<int>(std::clamp(static_cast<float>(g.x), 0.0f, MapSize.x - 1)),
            static_cast<int>(std::clamp(static_cast<float>(g.y), 0.0f, MapSize.y - 1))};
}

Vector2 TileMap::GetGridIndexPosInWorldSpace(Vector2Int g) const {
    return Vector2{static_cast<float>(g.x) * TileSize.x + TileSize.x / 2, static_cast<float>(g.y) * TileSize.y + TileSize.y / 2} +
           Origin();
}

void TileMap::Resize() {
    // The old entries are laid out by this width, so it is read before MapSize changes: with 4
    // columns entry 6 is cell (2, 1), which in 6 columns becomes entry 8.
    const int oldWidth = static_cast<int>(MapSize.x);
    const int width = std::max(0, static_cast<int>(NewMapSize.x));
    const int height = std::max(0, static_cast<int>(NewMapSize.y));
    for (int i = 0; i < LayerCount(); ++i) {
        TileLayer* l = (*TileLayers)[static_cast<size_t>(i)].get();
        if (!l) continue;
        std::vector<engine::Ref<Tile>> resized(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (size_t old = 0; old < l->Tiles.size(); ++old) {
            Tile* tile = l->Tiles[old].get();
            if (!tile) continue;
            const int x = oldWidth > 0 ? static_cast<int>(old) % oldWidth : 0;
            const int y = oldWidth > 0 ? static_cast<int>(old) / oldWidth : 0;
            if (x < width && y < height) resized[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = tile;
            else engine::DestroyImmediate(tile->gameObject());
        }
        l->Tiles = std::move(resized);
    }
    MapSize = {static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace TileEditor
