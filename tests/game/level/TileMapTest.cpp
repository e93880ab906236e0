/*
 * Exercises TileMap and TileLayer on small maps built cell by cell: lookups at and past the edges,
 * layer-wide properties, swapping and resizing. MakeMap lays out empty layers, and Put stores a
 * tile in a layer's flat array. Put never moves the tile's transform, so lookups here succeed
 * through the array alone, and the x and y seen after a swap were written by SwapTiles.
 */
#include "game/level/TileMap.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"

using engine::GameObject;
using engine::Vector2;
using TileEditor::Tile;
using TileEditor::TileLayer;
using TileEditor::TileMap;
using TileEditor::Vector2Int;

namespace {

class TileMapTest : public ::testing::Test {
protected:
    // A map of `columns` x `rows` cells of `cell` units at `at`, with `layers` empty layers.
    TileMap* MakeMap(int columns, int rows, int layers, Vector2 at = {}, Vector2 cell = {1, 1}) {
        GameObject* g = GameObject::Create("TileMap");
        g->transform().SetPosition({at.x, at.y, 0});
        auto* map = g->AddComponent<TileMap>();
        map->MapSize = {static_cast<float>(columns), static_cast<float>(rows)};
        map->TileSize = cell;
        // TileLayers is optional; this makes it present even when zero layers follow, which is a
        // different state from the reset one tested below.
        map->TileLayers.emplace();
        for (int i = 0; i < layers; ++i) {
            auto* layer = GameObject::Create("Layer" + std::to_string(i), g)->AddComponent<TileLayer>();
            layer->Tiles.resize(static_cast<size_t>(columns * rows));
            map->TileLayers->emplace_back(layer);
        }
        return map;
    }

    // A tile with a renderer in cell (x, y) of the map's layer.
    Tile* Put(TileMap* map, int layer, int x, int y) {
        TileLayer* l = (*map->TileLayers)[static_cast<size_t>(layer)].get();
        GameObject* g = GameObject::Create("Tile", l->gameObject());
        // Three different colour channels, so a change of alpha that disturbs them is noticed.
        g->AddComponent<engine::SpriteRenderer>()->color = {0.2f, 0.4f, 0.6f, 1};
        auto* tile = g->AddComponent<Tile>();
        tile->coords = {static_cast<float>(x), static_cast<float>(y)};
        // Row-major index: cell (9, 4) of a map 10 wide is slot 4 * 10 + 9 = 49.
        l->Tiles[static_cast<size_t>(y * static_cast<int>(map->MapSize.x) + x)] = tile;
        return tile;
    }

    engine::Engine engine;
};

TEST_F(TileMapTest, QueriesAtTheEdgesAndWithoutLayers) {
    // Ten cells of 2 units by five of 1, starting at (2, 3): the map spans x 2 to 22 and y 3 to 8.
    TileMap* map = MakeMap(10, 5, 2, {2, 3}, {2, 1});
    Tile* edge = Put(map, 0, 0, 0);
    Tile* corner = Put(map, 1, 9, 4);

    // Truncation toward zero: up to one cell left of or below the map is still index 0.
    EXPECT_EQ(map->TransformPositionToGridIndex({0.5f, 2.5f}), (Vector2Int{0, 0}));
    // x gives (0.5 - 2) / 2 = -0.75 and y gives -0.5, both cut to 0, so TileAt finds a tile for a
    // point that IsInTileMap rejects.
    EXPECT_EQ(map->TileAt({0.5f, 2.5f}, 0), edge->gameObject());
    EXPECT_FALSE(map->IsInTileMap({0.5f, 2.5f}));
    EXPECT_TRUE(map->IsInTileMap({2, 3}));
    EXPECT_TRUE(map->IsInTileMap({22, 8}));  // bounds included
    EXPECT_EQ(map->TileAt({-0.5f, 3.5f}, 0), nullptr);  // more than a cell out
    EXPECT_EQ(map->TileAt({21.5f, 7.5f}, 1), corner->gameObject());
    EXPECT_EQ(map->TileAt({22.5f, 7.5f}, 1), nullptr);  // x == MapSize.x
    EXPECT_EQ(map->TileAt({21.5f, 8.5f}, 1), nullptr);  // y == MapSize.y
    EXPECT_EQ(map->TileAt({21.5f, 7.5f}, 0), nullptr);  // empty cell
    EXPECT_EQ(map->TileAt({2.5f, 3.5f}, -1), nullptr);
    EXPECT_EQ(map->TileAt({2.5f, 3.5f}, 2), nullptr);

    EXPECT_EQ(map->Boundary(), (engine::Rect{2, 8, 20, 5}));  // y is the top edge
    EXPECT_EQ(map->ClampGridIndex({-3, 99}), (Vector2Int{0, 4}));
    // Cell centre including the map's position: 2 + 3.5 * 2 = 9 and 3 + 1.5 = 4.5.
    EXPECT_EQ(map->GetGridIndexPosInWorldSpace({3, 1}), (Vector2{9, 4.5f}));
    EXPECT_EQ(map->LayerCount(), 2);

    // With no layer list at all, queries answer 0 or null and the two commands at the end simply
    // return.
    map->TileLayers.reset();
    EXPECT_EQ(map->LayerCount(), 0);
    EXPECT_EQ(map->TileAt({2.5f, 3.5f}, 0), nullptr);
    EXPECT_EQ(map->TopTileAt(0, 0), nullptr);
    map->SwapTiles(0, 0, 1, 1);
    map->HideMonsters();
}

TEST_F(TileMapTest, TopTileSkipsInactiveUpperTiles) {
    TileMap* map = MakeMap(4, 2, 3);
    Tile* bottom = Put(map, 0, 1, 1);
    // Layer 1 stays empty here, so the search from the top must step over a null slot as well as
    // an inactive tile.
    Tile* upper = Put(map, 2, 1, 1);
    EXPECT_EQ(map->TopTileAt(1, 1), upper->gameObject());
    upper->gameObject()->SetActive(false);
    EXPECT_EQ(map->TopTileAt(1, 1), bottom->gameObject());
    EXPECT_EQ(map->TopTileAt(0, 0), nullptr);
    // Outside the map: none, never an entry past the array (4 + 1 * 4 would be cell (0, 2)).
    for (Vector2Int out : {Vector2Int{-1, 0}, Vector2Int{4, 0}, Vector2Int{0, 2}, Vector2Int{5, 1}})
        EXPECT_EQ(map->TopTileAt(out.x, out.y), nullptr) << out.x << "," << out.y;
}

TEST_F(TileMapTest, LayerPropertiesClampAndReachEveryTile) {
    TileMap* map = MakeMap(3, 1, 1);
    TileLayer* layer = (*map->TileLayers)[0].get();
    Tile* a = Put(map, 0, 0, 0);
    // Cell 1 between the two tiles stays null, so the property setters must skip empty slots.
    Tile* b = Put(map, 0, 2, 0);
    EXPECT_EQ(layer->Alpha(), 255);
    EXPECT_EQ(layer->SortingLayer(), "Default");
    EXPECT_EQ(layer->PhysicsLayer(), 0);

    layer->Alpha(300);
    EXPECT_EQ(layer->Alpha(), 255);
    // 51 / 255 = 0.2, the alpha the tile's renderer receives.
    layer->Alpha(51);
    EXPECT_EQ(layer->Alpha(), 51);
    EXPECT_EQ(a->GetComponent<engine::SpriteRenderer>()->color, (engine::Color{0.2f, 0.4f, 0.6f, 0.2f}));
    layer->Alpha(-9);
    EXPECT_EQ(layer->Alpha(), 0);

    layer->PhysicsLayer(-4);
    EXPECT_EQ(layer->PhysicsLayer(), 0);
    layer->PhysicsLayer(40);
    EXPECT_EQ(layer->PhysicsLayer(), 31);
    EXPECT_EQ(layer->gameObject()->layer, 31);
    EXPECT_EQ(b->gameObject()->layer, 31);

    layer->SortingLayer("Default");
    EXPECT_EQ(b->GetComponent<engine::SpriteRenderer>()->sortingLayerName(), "Default");

    layer->transform().SetPosition({1, 2, 3});
    layer->Z(-7);
    EXPECT_EQ(layer->transform().position(), (engine::Vector3{1, 2, -7}));
    EXPECT_EQ(layer->Z(), -7);
}

TEST_F(TileMapTest, SwapMovesEveryLayersTilesToTheCellCentres) {
    TileMap* map = MakeMap(4, 3, 2, {10, 10}, {2, 1});
    Tile* low = Put(map, 0, 0, 0);
    Tile* high = Put(map, 1, 3, 2);
    // A z other than 0 shows that the swap writes only x and y.
    high->transform().SetPosition({0, 0, 5});
    map->SwapTiles(0, 0, 3, 2);

    auto cell = [&](int layer, int x, int y) { return (*map->TileLayers)[static_cast<size_t>(layer)]->Tiles[static_cast<size_t>(y * 4 + x)].get(); };
    EXPECT_EQ(cell(0, 3, 2), low);
    EXPECT_EQ(cell(0, 0, 0), nullptr);
    EXPECT_EQ(cell(1, 0, 0), high);
    EXPECT_EQ(cell(1, 3, 2), nullptr);
    // Centres without the map's own position; z kept.
    EXPECT_EQ(low->transform().position(), (engine::Vector3{7, 2.5f, 0}));
    // With 2 x 1 cells the centre of (0, 0) is (1, 0.5), and (3, 2) gives 3.5 * 2 = 7 and 2.5.
    EXPECT_EQ(high->transform().position(), (engine::Vector3{1, 0.5f, 5}));

    // A cell outside the map leaves every layer as it was.
    map->SwapTiles(3, 2, 4, 2);
    map->SwapTiles(-1, 0, 3, 2);
    EXPECT_EQ(cell(0, 3, 2), low);
    EXPECT_EQ(low->transform().position(), (engine::Vector3{7, 2.5f, 0}));
}

TEST_F(TileMapTest, ResizeKeepsEachSurvivingTilesCell) {
    TileMap* map = MakeMap(4, 3, 1);
    struct Placed {
        int x, y;
        bool survives;
    };
    const Placed placed[] = {{0, 0, true}, {3, 0, false}, {1, 1, true}, {2, 2, true}, {0, 2, true}, {3, 2, false}};
    // Ref turns false once its object is destroyed, which a raw pointer could not report.
    std::vector<engine::Ref<Tile>> tiles;
    for (const Placed& p : placed) tiles.emplace_back(Put(map, 0, p.x, p.y));

    // The width changes from 4 to 3, so slots must be recomputed: cell (1, 1) moves from 1 * 4 + 1
    // = 5 to 1 * 3 + 1 = 4.
    map->NewMapSize = {3, 5};
    map->Resize();
    EXPECT_EQ(map->MapSize, (Vector2{3, 5}));
    const TileLayer& layer = *(*map->TileLayers)[0];
    ASSERT_EQ(layer.Tiles.size(), 15u);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Placed& p = placed[i];
        if (!p.survives) {
            EXPECT_FALSE(tiles[i]) << "tile " << i << " lies outside and is destroyed";
            continue;
        }
        ASSERT_TRUE(tiles[i]);
        EXPECT_EQ(layer.Tiles[static_cast<size_t>(p.y * 3 + p.x)].get(), tiles[i].get()) << p.x << "," << p.y;
        EXPECT_EQ(map->TileAt({p.x + 0.5f, p.y + 0.5f}, 0), tiles[i]->gameObject());
    }
    int kept = 0;
    // Counts occupied slots: more than four would mean a tile left behind in its old slot.
    for (const auto& t : layer.Tiles) kept += t ? 1 : 0;
    EXPECT_EQ(kept, 4);
}

}  // namespace
