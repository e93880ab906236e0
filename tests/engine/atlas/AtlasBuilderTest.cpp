/*
 * Builds atlases from painted sprites and checks where regions land, which page a sheet gets and
 * what pixels surround each sprite. The tests follow one path: Add sprites, sometimes move them
 * with SetSheet, call Build, then read Regions, Pages and Find on the result. ExpectOwnBorder and
 * Overlap judge the space between neighbours, the first by pixels and the second by rectangles. No
 * state is shared, as each test makes its own builder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AtlasTestSprites.h"
#include "engine/atlas/AtlasBuilder.h"

using engine::Atlas;
using engine::AtlasBuilder;
using engine::Canvas;
using engine::SpriteRegion;

namespace {

// Rows are tightly packed at 4 bytes a pixel: on a page 100 wide, x 3, y 2 starts at byte (2 * 100
// + 3) * 4 = 812. The pointer leads into the atlas's own buffer, so the atlas must outlive it, and
// the position is not checked against the page.
const uint8_t* Pixel(const Atlas& atlas, int page, int x, int y) {
    const engine::AtlasPage& p = atlas.Pages()[page];
    return p.rgba.data() + (static_cast<size_t>(y) * p.width + x) * 4;
}

// What filtering at a sprite's edge may read: a ring of kExtrude pixels repeating the nearest edge
// pixel, then kGap transparent ones (or the page's edge), exactly as a sprite alone would have.
void ExpectOwnBorder(const Atlas& atlas, const std::string& name, const SpriteRegion& r) {
    const engine::AtlasPage& page = atlas.Pages()[r.page];
    const int reach = AtlasBuilder::kExtrude + AtlasBuilder::kGap;
    // Mismatches are counted, so a bad border gives one failure per sprite rather than one per
    // pixel.
    int wrong = 0;
    for (int y = r.y - reach; y < r.y + r.h + reach; ++y)
        for (int x = r.x - reach; x < r.x + r.w + reach; ++x) {
            // Distance outside the sprite, taking the larger of the two axes so that corners
            // belong to the ring too. With r.x 10 and r.w 5, x 14 gives 0 (last column, still
            // inside), x 15 gives 1 and x 8 gives 2.
            const int d = std::max({r.x - x, x - (r.x + r.w - 1), r.y - y, y - (r.y + r.h - 1)});
            if (d <= 0 || x < 0 || y < 0 || x >= page.width || y >= page.height) continue;
            const uint8_t* px = Pixel(atlas, r.page, x, y);
            std::vector<uint8_t> want(4, 0);
            if (d <= AtlasBuilder::kExtrude) {
                // Clamping both axes finds the nearest sprite pixel; diagonally past a corner that
                // is the corner pixel itself.
                const uint8_t* edge = Pixel(atlas, r.page, std::clamp(x, r.x, r.x + r.w - 1), std::clamp(y, r.y, r.y + r.h - 1));
                want.assign(edge, edge + 4);
            }
            if (std::vector<uint8_t>(px, px + 4) != want) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << name << " at " << r.x << "," << r.y << " on page " << r.page;
}

// The comparisons are strict, so a gap of exactly margin counts as apart: with margin 2 and a
// ending at x 10, b.x 11 overlaps and 12 does not. Regions on different pages never overlap.
bool Overlap(const SpriteRegion& a, const SpriteRegion& b, int margin) {
    return a.page == b.page && a.x - margin < b.x + b.w && b.x - margin < a.x + a.w && a.y - margin < b.y + b.h &&
           b.y - margin < a.y + a.h;
}

}  // namespace

TEST(AtlasBuilder, PacksInsidePagesWithoutOverlapAndExtrudesEdges) {
    AtlasBuilder builder;
    atlas_test::PaintSamples(builder, 60);
    // Opaque to their edges, so that a neighbour too close shows in the border checks.
    for (int i = 0; i < 40; ++i)
        builder.Add(std::string("o").append(std::to_string(i)), 5 + (i * 29) % 90, 3 + (i * 17) % 70, 0.5f, 0.5f, 100,
                    [i](Canvas& c) {
                        c.SetColor({static_cast<float>(i) / 40, 0.5f, 1 - static_cast<float>(i) / 40, 1});
                        c.PaintAll();
                    });
    // Sprites big enough to force more than one page.
    for (int i = 0; i < 5; ++i)
        builder.Add("big" + std::to_string(i), 1500, 900, 0.5f, 0.5f, 50, [](Canvas& c) {
            c.SetColor({0.2f, 0.7f, 0.3f, 1});
            c.PaintAll();
        });
    const Atlas atlas = builder.Build();
    // 60 samples, 40 opaque sprites and 5 big ones.
    ASSERT_EQ(atlas.Regions().size(), 105u);
    EXPECT_GT(atlas.Pages().size(), 1u);
    for (const engine::AtlasPage& page : atlas.Pages()) {
        EXPECT_LE(page.width, AtlasBuilder::kMaxPageSize);
        EXPECT_LE(page.height, AtlasBuilder::kMaxPageSize);
        EXPECT_EQ(page.rgba.size(), static_cast<size_t>(page.width) * page.height * 4);
    }
    // Each sprite owns its extruded border; the borders of two sprites never touch.
    const int margin = 2 * AtlasBuilder::kExtrude;
    for (const auto& [name, r] : atlas.Regions()) {
        // An assert, because the page is indexed right below and a bad number must stop the test
        // first.
        ASSERT_LT(r.page, static_cast<int>(atlas.Pages().size())) << name;
        const engine::AtlasPage& page = atlas.Pages()[r.page];
        // The ring must fit on the page whole; only the transparent gap may be cut off by the
        // page's edge.
        EXPECT_GE(r.x, AtlasBuilder::kExtrude) << name;
        EXPECT_GE(r.y, AtlasBuilder::kExtrude) << name;
        EXPECT_LE(r.x + r.w + AtlasBuilder::kExtrude, page.width) << name;
        EXPECT_LE(r.y + r.h + AtlasBuilder::kExtrude, page.height) << name;
        for (const auto& [other, o] : atlas.Regions())
            if (other != name) {
                EXPECT_FALSE(Overlap(r, o, margin)) << name << " and " << other;
            }
        ExpectOwnBorder(atlas, name, r);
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
    // A region ends at x + w - 1, so this is the first pixel diagonally past the far corner.
    const uint8_t* corner = Pixel(atlas, big->page, big->x + big->w, big->y + big->h);
    EXPECT_EQ(corner[3], 255);
}

TEST(AtlasBuilder, KeepsSheetsApartAndTrimsPages) {
    AtlasBuilder builder;
    atlas_test::PaintSamples(builder, 30);
    builder.Add("lone", 37, 21, 0.5f, 0.5f, 100, [](Canvas& c) {
        c.SetColor({1, 0, 0, 1});
        c.PaintAll();
    });
    builder.SetSheet("lone", "own");
    // Moves s0, s3 and so on up to s27, ten sprites in all.
    for (int i = 0; i < 30; i += 3) builder.SetSheet(std::string("s").append(std::to_string(i)), "thirds");
    const Atlas atlas = builder.Build();
    // The sheets "own" and "thirds" and the one sprites start in make three, and each fits on a
    // single page here.
    ASSERT_EQ(atlas.Pages().size(), 3u);
    auto pageOf = [&](const std::string& name) { return atlas.Find(name)->page; };
    for (int i = 0; i < 30; ++i) {
        const std::string name = std::string("s").append(std::to_string(i));
        EXPECT_EQ(pageOf(name), pageOf(i % 3 == 0 ? "s0" : "s1")) << name;
        ExpectOwnBorder(atlas, name, *atlas.Find(name));
    }
    EXPECT_NE(pageOf("s0"), pageOf("s1"));
    // A page holds what its sheet needs, rounded up to whole groups of four pixels.
    const engine::AtlasPage& lone = atlas.Pages()[pageOf("lone")];
    // The 37 by 21 sprite has three spare pixels each way, room for the ring on both sides; 36 by
    // 20 could not hold even the sprite.
    EXPECT_EQ(lone.width, 40);
    EXPECT_EQ(lone.height, 24);
    ExpectOwnBorder(atlas, "lone", *atlas.Find("lone"));
    EXPECT_THROW(builder.SetSheet("absent", "own"), std::invalid_argument);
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
    // Straight alpha keeps the colour at full strength, about (255, 128, 0, 128); premultiplied it
    // would read about (128, 64, 0, 128). Half of 255 is 127.5, so the tolerances accept rounding
    // either way.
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
    // Both builders got the same sprites in the same order, so placement and every pixel must
    // match exactly.
    EXPECT_EQ(x.Regions(), y.Regions());
    EXPECT_EQ(x.Pages(), y.Pages());
}

TEST(AtlasBuilder, RefusesBadSprites) {
    AtlasBuilder builder;
    // A null painter is accepted here, so the calls below are refused for their other arguments.
    builder.Add("one", 4, 4, 0.5f, 0.5f, 100, nullptr);
    EXPECT_THROW(builder.Add("one", 4, 4, 0.5f, 0.5f, 100, nullptr), std::invalid_argument);
    EXPECT_THROW(builder.Add("", 4, 4, 0.5f, 0.5f, 100, nullptr), std::invalid_argument);
    // A sprite as wide as the largest page leaves no room for its extruded ring.
    EXPECT_THROW(builder.Add("wide", AtlasBuilder::kMaxPageSize, 4, 0.5f, 0.5f, 100, nullptr), std::invalid_argument);
    EXPECT_THROW(builder.Add("flat", 4, 0, 0.5f, 0.5f, 100, nullptr), std::invalid_argument);
    EXPECT_THROW(builder.Add("ppu", 4, 4, 0.5f, 0.5f, 0, nullptr), std::invalid_argument);
    // A refused Add must leave nothing behind in the builder.
    EXPECT_EQ(builder.Count(), 1u);
}
