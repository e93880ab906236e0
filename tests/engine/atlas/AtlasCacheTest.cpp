/*
 * Checks that an atlas saved to disk comes back identical, and that whatever is wrong with the
 * saved files leads to a repaint instead of a bad atlas. The fixture gives each test a folder of
 * its own; the cache lives in its "atlas" subfolder as index.json plus .zst page files, which the
 * tests damage or delete between calls. LoadOrPaint fills the cache and reports whether it painted
 * and saved, while Load only reads and gives nothing on a miss. One test works on the page packing
 * alone, without a folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <tuple>

#include "AtlasTestSprites.h"
#include "engine/atlas/AtlasCache.h"
#include "engine/atlas/ZstdFile.h"

namespace fs = std::filesystem;
using engine::Atlas;
using engine::AtlasBuilder;
using engine::AtlasCache;

namespace {

// GoogleTest makes a new fixture object for each test, and the random folder name keeps parallel
// runs apart. Only root is created here; the "atlas" folder below it is left to the cache.
class AtlasCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("atlas-cache-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // The sprites are the same for each version string, so the version is the only thing that can
    // differ between two calls.
    AtlasCache::Result LoadOrPaint(const AtlasCache& cache, std::string_view version) {
        ++paints;
        return cache.LoadOrPaint(version, [](AtlasBuilder& b) { atlas_test::PaintSamples(b); });
    }

    // Binary mode keeps page bytes unchanged on platforms that translate line ends. A file that
    // cannot be opened reads as an empty string.
    static std::string ReadFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // bytes are written out before the cache next reads them.
    static void WriteFile(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

    // Call this after a save, since iterating a missing folder throws. Directory order is
    // unspecified, so the first entry is just some page.
    std::vector<fs::path> Pages() const {
        std::vector<fs::path> pages;
        for (const auto& e : fs::directory_iterator(root / "atlas"))
            if (e.path().extension() == ".zst") pages.push_back(e.path());
        return pages;
    }

    fs::path root;
    int paints = 0;
};

}  // namespace

TEST_F(AtlasCacheTest, WarmLoadGivesThePaintedAtlas) {
    AtlasCache cache(root / "atlas");
    const AtlasCache::Result cold = LoadOrPaint(cache, "v1");
    EXPECT_TRUE(cold.painted);
    EXPECT_TRUE(cold.saved);
    const AtlasCache::Result warm = LoadOrPaint(cache, "v1");
    EXPECT_FALSE(warm.painted);
    EXPECT_EQ(warm.atlas.Regions(), cold.atlas.Regions());
    EXPECT_EQ(warm.atlas.Pages(), cold.atlas.Pages());
    // No temporary files are left behind.
    for (const auto& e : fs::directory_iterator(root / "atlas")) EXPECT_NE(e.path().extension(), ".tmp");
}

// A run that only uploads keeps each page packed, painted or cached, and the packed pages unpack
// to the very pixels painted.
TEST_F(AtlasCacheTest, PackedPagesHoldThePaintedPixels) {
    AtlasCache cache(root / "atlas");
    const auto packed = AtlasCache::Pixels::Packed;
    const AtlasCache::Result cold = cache.LoadOrPaint("v1", [](AtlasBuilder& b) { atlas_test::PaintSamples(b); }, packed);
    ASSERT_TRUE(cold.painted && cold.saved);
    // Loaded with its pixels unpacked, as the reference for both packed atlases.
    const std::optional<Atlas> full = cache.Load("v1");
    const std::optional<Atlas> warm = cache.Load("v1", packed);
    ASSERT_TRUE(full && warm);
    for (const Atlas* a : {&cold.atlas, &*warm}) {
        EXPECT_EQ(a->Regions(), full->Regions());
        ASSERT_EQ(a->Pages().size(), full->Pages().size());
        for (size_t i = 0; i < a->Pages().size(); ++i) {
            const engine::AtlasPage& page = a->Pages()[i];
            EXPECT_TRUE(page.rgba.empty());
            ASSERT_TRUE(page.packed);
            EXPECT_EQ(page.Unpacked(), full->Pages()[i].rgba);
        }
    }
}

// Pages unpack in bands of whole rows (a last band shorter); a frame of another size, cut short
// or with bytes after it gives nothing, and a refused band stops the rest.
TEST(AtlasPacking, PagesUnpackBandByBandAndRefuseFramesThatDoNotFit) {
    engine::AtlasPage page{1000, 700, {}, nullptr};  // 4000-byte rows, several bands of them
    // The row number is spread over two bytes because 700 rows do not fit in one: row 300 is
    // stored as 44, 1. No two rows are equal, so a band delivered at the wrong row shows.
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            page.rgba.insert(page.rgba.end(), {static_cast<uint8_t>(y), static_cast<uint8_t>(y >> 8), static_cast<uint8_t>(x), 255});
    const engine::zstd::Packed packed = engine::zstd::Pack(page);
    ASSERT_TRUE(packed);
    const engine::AtlasPage packedPage{page.width, page.height, {}, packed};
    std::vector<int> bands;
    int next = 0;
    EXPECT_TRUE(packedPage.ReadRows([&](int y, int rows, const uint8_t* px) {
        // Bands must come in order and without holes, each starting where the last one ended.
        EXPECT_EQ(y, next);
        EXPECT_TRUE(std::equal(px, px + static_cast<size_t>(rows) * 4000, page.rgba.begin() + static_cast<ptrdiff_t>(y) * 4000));
        bands.push_back(rows);
        next = y + rows;
        return true;
    }));
    const int perBand = static_cast<int>(engine::zstd::kBandBytes / 4000);
    // Ensures at least two full bands, so that both the banding and the early stop below are
    // really exercised.
    ASSERT_LT(perBand, page.height / 2);
    std::vector<int> expected(static_cast<size_t>(page.height / perBand), perBand);
    // Counts on perBand not dividing 700 evenly. With 65 rows a band, for example, there would be
    // ten full bands and a last one of 50.
    expected.push_back(page.height % perBand);
    EXPECT_EQ(bands, expected);
    EXPECT_EQ(packedPage.Unpacked(), page.rgba);

    int calls = 0;
    // Accepts the first band and refuses the second; a third call would make calls 3.
    EXPECT_FALSE(packedPage.ReadRows([&](int, int, const uint8_t*) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    const std::vector<char>& bytes = *packed;
    std::vector<char> longer = bytes;
    longer.push_back(0);
    // The frame holds 1000 * 700 * 4 = 2,800,000 bytes. Width 999 would want 2,797,200 and height
    // 701 would want 2,804,000, so both must be refused though the frame itself is sound.
    for (const auto& [what, frame, w, h] : std::vector<std::tuple<const char*, std::vector<char>, int, int>>{
             {"another width", bytes, 999, 700},
             {"another height", bytes, 1000, 701},
             {"cut short", std::vector<char>(bytes.begin(), bytes.end() - 40), 1000, 700},
             {"a byte after the frame", longer, 1000, 700},
             {"nothing", {}, 1000, 700},
         }) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(engine::zstd::UnpackRows(frame, w, h, [](int, int, const uint8_t*) { return true; }));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // argument.
        EXPECT_TRUE((engine::AtlasPage{w, h, {}, std::make_shared<const std::vector<char>>(frame)}.Unpacked().empty()));
    }
}

// A run that never draws reads the regions and page sizes only, painted or cached; a page
// file gone is still a miss.
TEST_F(AtlasCacheTest, ARunThatNeverDrawsGetsTheRegionsWithoutPixels) {
    AtlasCache cache(root / "atlas");
    const auto skip = AtlasCache::Pixels::Skip;
    const AtlasCache::Result cold = cache.LoadOrPaint("v1", [](AtlasBuilder& b) { atlas_test::PaintSamples(b); }, skip);
    ASSERT_TRUE(cold.painted && cold.saved);
    // The cold result carries no pixels either, so a full load supplies the sizes to compare with.
    const std::optional<Atlas> full = cache.Load("v1");
    ASSERT_TRUE(full);
    const std::optional<Atlas> sized = cache.Load("v1", skip);
    ASSERT_TRUE(sized);
    for (const Atlas* a : {&cold.atlas, &*sized}) {
        EXPECT_EQ(a->Regions(), full->Regions());
        ASSERT_EQ(a->Pages().size(), full->Pages().size());
        for (size_t i = 0; i < a->Pages().size(); ++i) {
            EXPECT_EQ(a->Pages()[i].width, full->Pages()[i].width);
            EXPECT_EQ(a->Pages()[i].height, full->Pages()[i].height);
            EXPECT_TRUE(a->Pages()[i].rgba.empty());
        }
    }
    fs::remove(Pages().front());
    EXPECT_FALSE(cache.Load("v1", skip).has_value());
}

TEST_F(AtlasCacheTest, AnotherVersionRepaintsAndDropsOldPages) {
    AtlasCache cache(root / "atlas");
    LoadOrPaint(cache, "v1");
    const std::vector<fs::path> oldPages = Pages();
    EXPECT_FALSE(cache.Load("v2").has_value());
    const AtlasCache::Result next = LoadOrPaint(cache, "v2");
    EXPECT_TRUE(next.painted);
    // Both versions paint the same sprites, so a page file named by its pixels alone would still
    // exist here and fail.
    for (const fs::path& p : oldPages) EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_FALSE(cache.Load("v1").has_value());
    EXPECT_TRUE(cache.Load("v2").has_value());
}

TEST_F(AtlasCacheTest, DamagedCacheIsRepainted) {
    // One way to spoil a saved cache: a label for the failure trace and an action given the index
    // path and the page files.
    struct Damage {
        const char* what;
        std::function<void(const fs::path& index, const std::vector<fs::path>& pages)> apply;
    };
    // Builds an action that edits the first match in the index. The strings are captured by value
    // because the parameters are gone by the time the action runs.
    auto replaceInIndex = [](std::string from, std::string to) {
        return [from, to](const fs::path& index, const std::vector<fs::path>&) {
            std::string text = ReadFile(index);
            const size_t at = text.find(from);
            // Fails if the index format changes and the edit would no longer damage anything. It
            // leaves only this lambda, not the whole test.
            ASSERT_NE(at, std::string::npos) << from;
            // What followed the match stays in place: "x": 12 becomes "x": 9999912, and "w": 12
            // becomes "w": -12. Where the new text ends in a "_" key, that key takes over the old
            // number, so the index stays valid JSON and only the value is wrong.
            text.replace(at, from.size(), to);
            WriteFile(index, text);
        };
    };
    const std::vector<Damage> damages = {
        {"index removed", [](const fs::path& i, auto&) { fs::remove(i); }},
        {"index empty", [](const fs::path& i, auto&) { WriteFile(i, ""); }},
        {"index truncated", [](const fs::path& i, auto&) { WriteFile(i, ReadFile(i).substr(0, 200)); }},
        {"index not an object", [](const fs::path& i, auto&) { WriteFile(i, "[1,2,3]"); }},
        {"region outside its page", replaceInIndex("\"x\": ", "\"x\": 99999")},
        // x + w would overflow 64 bits.
        {"region at the end of the 64-bit range", replaceInIndex("\"x\": ", "\"x\": 9223372036854775807 ,\"_\": ")},
        {"negative size", replaceInIndex("\"w\": ", "\"w\": -")},
        {"name of wrong type", replaceInIndex("\"name\": \"s1\"", "\"name\": 7")},
        {"huge pixels per unit", replaceInIndex("\"ppu\": ", "\"ppu\": 1e300 ,\"_\": ")},
        {"page size differs", replaceInIndex("\"width\": ", "\"width\": 1")},
        {"page hash differs", replaceInIndex("\"hash\": \"", "\"hash\": \"0")},
        {"page file removed", [](auto&, const std::vector<fs::path>& p) { fs::remove(p[0]); }},
        {"page file truncated", [](auto&, const std::vector<fs::path>& p) { WriteFile(p[0], ReadFile(p[0]).substr(0, 300)); }},
        {"page bytes flipped",
         [](auto&, const std::vector<fs::path>& p) {
             std::string bytes = ReadFile(p[0]);
             // Inverting the bits changes each of the 16 bytes but not the file's size, so only a
             // check of the content can notice.
             for (size_t k = bytes.size() / 2; k < bytes.size() / 2 + 16; ++k) bytes[k] = static_cast<char>(~bytes[k]);
             WriteFile(p[0], bytes);
         }},
        {"page not a zstd frame", [](auto&, const std::vector<fs::path>& p) { WriteFile(p[0], "hello"); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Each case starts without a cache, so the first LoadOrPaint paints and saves afresh.
        fs::remove_all(root / "atlas");
        AtlasCache cache(root / "atlas");
        const Atlas fresh = LoadOrPaint(cache, "v1").atlas;
        d.apply(root / "atlas" / "index.json", Pages());
        EXPECT_FALSE(cache.Load("v1").has_value());
        // Damage must be noticed even when the caller wants the pages still packed.
        EXPECT_FALSE(cache.Load("v1", AtlasCache::Pixels::Packed).has_value());
        const AtlasCache::Result again = LoadOrPaint(cache, "v1");
        EXPECT_TRUE(again.painted);
        EXPECT_TRUE(again.saved);
        EXPECT_EQ(again.atlas.Regions(), fresh.Regions());
        // Reading back from disk shows that the repaint replaced the damaged files and was not
        // merely returned.
        const std::optional<Atlas> reloaded = cache.Load("v1");
        ASSERT_TRUE(reloaded.has_value());
        EXPECT_EQ(reloaded->Pages(), fresh.Pages());
    }
}

TEST_F(AtlasCacheTest, UnwritableFolderStillGivesThePaintedAtlas) {
    // A plain file as the parent makes creating the folder fail whatever rights the user running
    // the test has.
    WriteFile(root / "blocker", "a file where the folder should be");
    AtlasCache cache(root / "blocker" / "atlas");
    const AtlasCache::Result r = LoadOrPaint(cache, "v1");
    EXPECT_TRUE(r.painted);
    EXPECT_FALSE(r.saved);
    EXPECT_NE(r.atlas.Find("s0"), nullptr);
}
