#include <gtest/gtest.h>

#include "AtlasTestSprites.h"
#include "engine/atlas/AtlasBuilder.h"

using engine::Atlas;
using engine::AtlasBuilder;
using engine::Canvas;
using engine::SpriteRegion;

namespace {

const uint8_t* Pixel(const Atlas& atlas, int page, int x, int y) {
    const engine::AtlasPage& p = atlas.Pages()[page];
    return p.rgba.data() + (static_cast<size_t>(y) * p.width + x) * 4;
}

bool Overlap(const SpriteRegion& a, const SpriteRegion& b, int margin) {
    return a.page == b.page && a.x - margin < b.x + b.w && b.x - margin < a.x + a.w && a.y - margin < b.y + b.h &&
           b.y - margin < a.y + a.h;
}

}  // namespace

TEST(AtlasBuilder, PacksInsidePagesWithoutOverlapAndExtrudesEdges) {
    AtlasBuilder builder;
    atlas_test::PaintSamples(builder, 60);
    // Sprites big enough to force more than one page.
    for (int i = 0; i < 5; ++i)
        builder.Add("big" + std::to_string(i), 1500, 900, 0.5f, 0.5f, 50, [](Canvas& c) {
            c.SetColor({0.2f, 0.7f, 0.3f, 1});
            c.PaintAll();
        });
    const Atlas atlas = builder.Build();
    ASSERT_EQ(atlas.Regions().size(), 65u);
    EXPECT_GT(atlas.Pages().size(), 1u);
    for (const engine::AtlasPage& page : atlas.Pages()) {
        EXPECT_LE(page.width, AtlasBuilder::kMaxPageSize);
        EXPECT_LE(page.height, AtlasBuilder::kMaxPageSize);
        EXPECT_EQ(page.rgba.size(), static_cast<size_t>(page.width) * page.height * 4);
    }
    // Each sprite owns its extruded border; the borders of two sprites never touch.
    const int margin = 2 * AtlasBuilder::kExtrude;
    for (const auto& [name, r] : atlas.Regions()) {
        ASSERT_LT(r.page, static_cast<int>(atlas.Pages().size())) << name;
        const engine::AtlasPage& page = atlas.Pages()[r.page];
        EXPECT_GE(r.x, AtlasBuilder::kExtrude) << name;
        EXPECT_GE(r.y, AtlasBuilder::kExtrude) << name;
        EXPECT_LE(r.x + r.w + AtlasBuilder::kExtrude, page.width) << name;
        EXPECT_LE(r.y + r.h + AtlasBuilder::kExtrude, page.height) << name;
        for (const auto& [other, o] : atlas.Regions())
            if (other != name) {
                EXPECT_FALSE(Overlap(r, o, margin)) << name << " and " << other;
            }
    }
    const SpriteRegion* big = atlas.Find("big0");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->w, 1500);
    EXPECT_EQ(big->pixelsPerUnit, 50);
    // Opaque fill, so the extruded border repeats it exactly.
    const uint8_t* inside = Pixel(atlas, big->page, big->x, big->y);
    const uint8_t* border = Pixel(atlas, big->page, big->x - 1, big->y - 1);
    EXPECT_EQ(inside[3], 255);
    EXPECT_EQ(std::vector<uint8_t>(inside, inside + 4), std::vector<uint8_t>(border, border + 4));
    const uint8_t* corner = Pixel(atlas, big->page, big->x + big->w, big->y + big->h);
    EXPECT_EQ(corner[3], 255);
}

TEST(AtlasBuilder, KeepsPivotsAndPaintsStraightAlpha) {
    AtlasBuilder builder;
    builder.Add("half", 10, 10, 0.25f, 0.0f, 64, [](Canvas& c) {
        c.SetColor({1, 0.5f, 0, 0.5f});
        c.PaintAll();
    });
    const Atlas atlas = builder.Build();
    const SpriteRegion* r = atlas.Find("half");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pivotX, 0.25f);
    EXPECT_EQ(r->pivotY, 0.0f);
    EXPECT_EQ(r->pixelsPerUnit, 64);
    const uint8_t* p = Pixel(atlas, r->page, r->x + 5, r->y + 5);
    EXPECT_NEAR(p[0], 255, 2);
    EXPECT_NEAR(p[1], 128, 3);
    EXPECT_EQ(p[2], 0);
    EXPECT_NEAR(p[3], 128, 1);
    EXPECT_EQ(atlas.Find("missing"), nullptr);
}

TEST(AtlasBuilder, SameSpritesGiveTheSameAtlas) {
    AtlasBuilder a, b;
    atlas_test::PaintSamples(a);
    atlas_test::PaintSamples(b);
    const Atlas x = a.Build(), y = b.Build();
    EXPECT_EQ(x.Regions(), y.Regions());
    EXPECT_EQ(x.Pages(), y.Pages());
}

TEST(AtlasBuilder, RefusesBadSprites) {
    AtlasBuilder builder;
    builder.Add("one", 4, 4, 0.5f, 0.5f, 100, nullptr);
    EXPECT_THROW(builder.Add("one", 4, 4, 0.5f, 0.5f, 100, nullptr), std::invalid_argument);
    EXPECT_THROW(builder.Add("", 4, 4, 0.5f, 0.5f, 100, nullptr), std::invalid_argument);
    EXPECT_THROW(builder.Add("wide", AtlasBuilder::kMaxPageSize, 4, 0.5f, 0.5f, 100, nullptr), std::invalid_argument);
    EXPECT_THROW(builder.Add("flat", 4, 0, 0.5f, 0.5f, 100, nullptr), std::invalid_argument);
    EXPECT_THROW(builder.Add("ppu", 4, 4, 0.5f, 0.5f, 0, nullptr), std::invalid_argument);
    EXPECT_EQ(builder.Count(), 1u);
}
