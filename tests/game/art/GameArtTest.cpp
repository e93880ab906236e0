/*
 * Checks the painted atlas as the rest of the game relies on it: the names it holds, visible
 * pixels, sizes in world units and how sprites are spread over pages. Most tests read one atlas
 * that Painted builds on first use, because painting is the costly step. The cache test paints
 * again into a folder of its own and compares what it reads back with that shared atlas, so
 * painting has to give the same result each time. The skin test ties the skin list to the atlas
 * through its sprite names.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "game/art/GameArt.h"
#include "game/art/Skins.h"

namespace fs = std::filesystem;
using game::art::GameArt;
using game::art::Skins;

namespace {

// Painting the whole art once is shared by the tests below.
const engine::Atlas& Painted() {
    // A static local is set up once, on the first call, and lives until the program ends, so the
    // returned reference stays valid for all tests.
    static const engine::Atlas atlas = [] {
        engine::AtlasBuilder builder;
        GameArt::Paint(builder);
        return builder.Build();
    }();
    return atlas;
}

// Pages are stored row by row with four bytes per pixel, alpha last. On a page 100 wide, pixel x
// 2, y 1 has its alpha at (1 * 100 + 2) * 4 + 3 = 411. An alpha above 200 of 255 counts as solid,
// so faint edges and shadows do not.
int OpaquePixels(const engine::Atlas& atlas, const engine::SpriteRegion& r) {
    const engine::AtlasPage& page = atlas.Pages()[r.page];
    int count = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) count += page.rgba[(static_cast<size_t>(y) * page.width + x) * 4 + 3] > 200;
    return count;
}

}  // namespace

TEST(GameArt, EveryNamedSpriteIsPaintedWithVisiblePixels) {
    const engine::Atlas& atlas = Painted();
    const std::vector<std::string> names = GameArt::SpriteNames();
    // A set drops duplicates, so equal sizes mean that no name is listed twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // Together with the loop below, equal counts also show that nothing is painted under a name
    // missing from the list.
    EXPECT_EQ(atlas.Regions().size(), names.size());
    for (const std::string& name : names) {
        const engine::SpriteRegion* r = atlas.Find(name);
        // Stops the test here, because the lines below read through the pointer. The last of them
        // asks for a fiftieth of the box: a sprite of 100 by 50 needs more than 100 solid pixels.
        ASSERT_NE(r, nullptr) << name;
        EXPECT_GT(r->w, 0) << name;
        EXPECT_GT(r->h, 0) << name;
        // Every sprite shows something solid, at least a small share of its box.
        EXPECT_GT(OpaquePixels(atlas, *r), r->w * r->h / 50) << name;
    }
}

// A level makes two pages into textures: the shared one and its zone's, which holds no other
// zone's scenery and not the map's picture.
TEST(GameArt, ALevelDrawsTheSharedPageAndItsZonesOnly) {
    const engine::Atlas& atlas = Painted();
    // The result of Find is used at once, so each name passed in must exist in the atlas.
    auto pageOf = [&](const char* name) { return atlas.Find(name)->page; };
    const int shared = pageOf("worm_green_unbent");
    for (const char* name : {"ui_heart", "ui_panel", "mole", "crane_arm", "axe_blade", "stego", "flag_waiting"})
        EXPECT_EQ(pageOf(name), shared) << name;
    EXPECT_NE(pageOf("map_background"), shared);
    std::set<int> zonePages;
    for (const char* zone : {"meadow", "canyon", "night"}) {
        const int page = pageOf(("sky_" + std::string(zone)).c_str());
        zonePages.insert(page);
        for (const std::string part : {"ground_", "grass_", "trash_", "hills_", "trees_", "clouds_", "zone_icon_"}) {
            // Grass, trash and clouds come in numbered variants, so they need a suffix:
            // "grass_meadow_0" but "hills_meadow". Only variant 0 is looked up here.
            const std::string name = part + zone + (part == "grass_" || part == "trash_" || part == "clouds_" ? "_0" : "");
            EXPECT_EQ(pageOf(name.c_str()), page) << name;
        }
    }
    // Three different pages for three zones, so no two zones share one.
    EXPECT_EQ(zonePages.size(), 3u);
    EXPECT_FALSE(zonePages.count(shared) || zonePages.count(pageOf("map_background")));
}

TEST(GameArt, NamesThatAssetsUseStayStable) {
    const engine::Atlas& atlas = Painted();
    // Renaming a sprite in the painter breaks whatever refers to it by name, and this list makes
    // that visible. For numbered sprites it holds samples, not each variant.
    const char* names[] = {
        "worm_green_unbent", "worm_green_bent", "worm_green_half", "worm_green_gray", "worm_shield_unbent",
        "worm_shield_bent", "worm_blood_0", "worm_blood_2", "ground_meadow", "ground_canyon", "ground_night",
        "grass_meadow_0", "grass_night_2", "trash_canyon_1", "sky_night", "hills_meadow", "trees_canyon",
        "clouds_night_1", "zone_icon_meadow", "flag_waiting", "flag_raising", "flag_raised", "flag_pole", "flag_cloth",
        "mole", "mole_hole", "mole_stones", "bullet", "bone", "plasma", "plasma_ray_0", "plasma_ray_2", "axe_mount",
        "axe_handle", "axe_blade", "crane_tower", "crane_arm", "crane_hook", "crane_rope", "cargo_crate",
        "cargo_barrel", "cargo_safe", "cargo_anvil", "cargo_tires", "cargo_bricks", "spikes", "spikes_base",
        "conveyor_0", "conveyor_3", "rock", "sign_rock", "cyber_body", "cyber_head", "cyber_arm", "stego",
        "stego_bang", "tank", "ui_button_green", "ui_panel", "ui_heart", "ui_heart_fill", "ui_coin", "ui_star",
        "ui_lock", "level_icon_unstarted", "level_icon_started", "level_icon_passed", "level_icon_withstar",
        "ui_arrow_left", "ui_arrow_right", "ui_spinner",
    };
    for (const char* name : names) EXPECT_NE(atlas.Find(name), nullptr) << name;
}

// World size is pixels divided by pixels per unit. For the rock at 100 pixels per unit, a width of
// 434 pixels gives a radius of 2.17, and the tolerance of 0.05 allows about 10 pixels of width
// either way.
TEST(GameArt, SizesFollowTheWorldScale) {
    const engine::Atlas& atlas = Painted();
    struct Case {
        const char* name;
        float units_w, units_h;
    };
    const Case cases[] = {{"ground_meadow", 1, 1}, {"worm_green_unbent", 1.5f, 0.5f}, {"worm_green_bent", 1, 0.7f}};
    for (const Case& c : cases) {
        const engine::SpriteRegion* r = atlas.Find(c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_FLOAT_EQ(static_cast<float>(r->w) / r->pixelsPerUnit, c.units_w) << c.name;
        EXPECT_FLOAT_EQ(static_cast<float>(r->h) / r->pixelsPerUnit, c.units_h) << c.name;
    }
    // Both poses stand on the same ground line.
    EXPECT_EQ(atlas.Find("worm_green_unbent")->pivotY, 0.0f);
    EXPECT_EQ(atlas.Find("worm_green_bent")->pivotY, 0.0f);
    // The rock's picture matches its 2.17-unit radius.
    EXPECT_NEAR(atlas.Find("rock")->w / 100.0f / 2, 2.17f, 0.05f);
}

TEST(Skins, DefaultFirstAndEveryPictureExists) {
    const auto& skins = Skins::List();
    ASSERT_GE(skins.size(), 5u);
    // The first skin is the free one. The loop at the end starts at index 1 for that reason and
    // demands a price for all the others.
    EXPECT_EQ(skins[0].price, 0);
    std::set<std::string> keys;
    for (const auto& s : skins) {
        // The insert reports false for a key already present, which catches two skins that share
        // one.
        EXPECT_TRUE(keys.insert(s.key).second) << s.key;
        EXPECT_FALSE(s.name.empty());
        for (const std::string* sprite : {&s.unbent, &s.bent, &s.half, &s.gray})
            EXPECT_NE(Painted().Find(*sprite), nullptr) << *sprite;
    }
    for (size_t i = 1; i < skins.size(); ++i) EXPECT_GT(skins[i].price, 0) << skins[i].key;
}

TEST(GameArt, LoadPaintsOnceThenReadsTheCache) {
    // A random name gives a folder with no earlier cache in it, so the first load has to paint.
    const fs::path dir = fs::temp_directory_path() / ("game-art-" + std::to_string(std::random_device{}()));
    const engine::AtlasCache::Result cold = GameArt::Load(dir);
    EXPECT_TRUE(cold.painted);
    EXPECT_TRUE(cold.saved);
    const engine::AtlasCache::Result warm = GameArt::Load(dir);
    EXPECT_FALSE(warm.painted);
    // The warm atlas comes from files, yet regions and pixels must equal those painted in memory,
    // so saving may lose nothing.
    EXPECT_EQ(warm.atlas.Regions(), Painted().Regions());
    EXPECT_EQ(warm.atlas.Pages(), Painted().Pages());
    fs::remove_all(dir);
}
