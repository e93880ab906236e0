#include <gtest/gtest.h>

#include "game/level/SubtractiveRandom.h"
#include "game/level/VexoRandom.h"

// A builder that draws before anything was seeded continues from seed 1.
TEST(VexoRandomFirstUse, StartsFromSeedOne) {
    ASSERT_EQ(VexoRandom::seed, 1);
    EXPECT_EQ(VexoRandom::Rnd(0, 0, 0), 0u);  // hashes do not create or move the generator
    SubtractiveRandom reference(1);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(VexoRandom::Range(0, 1000), reference.Range(0, 1000)) << i;
}
