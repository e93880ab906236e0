/*
 * Checks how inserting and removing backdrop layers treats indexes inside and outside the list,
 * comparing the order of the layers that remain.
 */
#include "game/level/LevelData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Layers A, B, C marked by sorting order; a new layer shows as 0.
std::vector<int> Orders(const LevelData& level) {
    std::vector<int> orders;
    for (const auto& layer : level.parallaxObjects) orders.push_back(layer.sortingOrder);
    return orders;
}

TEST(LevelData, InsertAndRemoveBackdropLayers) {
    struct Case {
        bool insert;
        int ind;
        std::vector<int> expected;
    };
    // Insertion clamps the index: -3 acts as 0, and 99 acts as 3, behind the last layer. Removal
    // ignores an index outside 0 to 2 and leaves all three layers.
    const Case cases[] = {
        {true, -3, {0, 1, 2, 3}},  {true, 0, {0, 1, 2, 3}}, {true, 2, {1, 2, 0, 3}},
        {true, 3, {1, 2, 3, 0}},   {true, 99, {1, 2, 3, 0}}, {false, 0, {2, 3}},
        {false, 2, {1, 2}},        {false, 3, {1, 2, 3}},   {false, -1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        LevelData level;
        for (int order : {1, 2, 3}) {
            level.parallaxObjects.emplace_back();
            level.parallaxObjects.back().sortingOrder = order;
        }
        if (c.insert) {
            level.InsertParalaxObject(c.ind);
        } else {
            level.RemoveParalaxObject(c.ind);
        }
        EXPECT_EQ(Orders(level), c.expected) << (c.insert ? "insert " : "remove ") << c.ind;
    }
    // On an empty list removal does nothing, and insertion at 5 clamps to 0 and adds one default
    // layer.
    LevelData empty;
    empty.RemoveParalaxObject(0);
    empty.InsertParalaxObject(5);
    ASSERT_EQ(empty.parallaxObjects.size(), 1u);
    EXPECT_EQ(empty.parallaxObjects[0], LevelData::ParalaxObject{});
}

}  // namespace
