#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Engine.h"

using engine::BlockPool;

namespace {

// A level torn down newest first and built again must land where the old one lay, in order.
TEST(BlockPool, BlocksAreCutInOrderAndARebuildReusesThemInTheSameOrder) {
    BlockPool pool;
    std::vector<void*> first;
    for (int i = 0; i < 100; ++i) first.push_back(pool.Allocate(200));
    for (size_t i = 1; i < first.size(); ++i) EXPECT_LT(first[i - 1], first[i]) << i;
    for (size_t i = first.size(); i-- > 0;) pool.Free(first[i], 200);
    std::vector<void*> again;
    for (int i = 0; i < 100; ++i) again.push_back(pool.Allocate(200));
    EXPECT_EQ(again, first);
    for (void* p : again) pool.Free(p, 200);
}

// Every size, at the edges of its class and past the largest, gets aligned room of its own across
// many slabs: filling each block with its own byte leaves every other block as it was.
TEST(BlockPool, BlocksOfEverySizeAreAlignedAndNeverOverlap) {
    BlockPool pool;
    const size_t sizes[] = {1, 15, 16, 17, 100, 1008, BlockPool::kLargest, BlockPool::kLargest + 1, 5000};
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    for (int round = 0; round < 200; ++round)
        for (size_t size : sizes) {
            auto* p = static_cast<unsigned char*>(pool.Allocate(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % BlockPool::kGranule, 0u) << size;
            std::memset(p, static_cast<int>(blocks.size() & 0xff), size);
            blocks.emplace_back(p, size);
        }
    EXPECT_GT(pool.slabCount(), 1u);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto [p, size] = blocks[i];
        ASSERT_TRUE(std::all_of(p, p + size, [&](unsigned char b) { return b == (i & 0xff); })) << "block " << i;
    }
    // Freed blocks are handed out again before new slabs are cut.
    const size_t slabs = pool.slabCount();
    for (auto [p, size] : blocks) pool.Free(p, size);
    for (int round = 0; round < 200; ++round)
        for (size_t size : sizes) blocks.emplace_back(static_cast<unsigned char*>(pool.Allocate(size)), size);
    EXPECT_EQ(pool.slabCount(), slabs);
    for (size_t i = blocks.size() / 2; i < blocks.size(); ++i) pool.Free(blocks[i].first, blocks[i].second);
}

struct alignas(64) WideComponent : engine::Component {
    float lanes[16] = {};
};

// Scene objects come from the pool; a component type aligned wider than a block still gets its
// alignment.
TEST(BlockPool, ObjectsAndOverAlignedComponentsAreAligned) {
    engine::Engine engine;
    for (int i = 0; i < 50; ++i) {
        engine::GameObject* g = engine::GameObject::Create("g");
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(g) % alignof(engine::GameObject), 0u);
        auto* c = g->AddComponent<WideComponent>();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c) % 64, 0u);
        c->lanes[15] = 1;
    }
}

}  // namespace
