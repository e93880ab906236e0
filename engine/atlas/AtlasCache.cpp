/*
 * Stores a painted atlas on disk and brings it back only when the index and the page files pass
 * their checks. Load validates the index field by field, reads the pages in the form the caller
 * asked for, and passes both to Regions, which builds the atlas. Save goes the other way, pages
 * before index, then clears out files that are no longer used. LoadOrPaint joins the two: a miss
 * runs the painter, builds, saves and returns the fresh atlas. Both directions share PageName and
 * PackedHash, so changing either turns existing caches into misses.
 */
#include "engine/atlas/AtlasCache.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

#include "engine/atlas/ZstdFile.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// An index with any other number is a miss, so raise this whenever the layout of the index or of
// the page files changes.
constexpr int kFormat = 3;  // 1 kept PNG pages, 2 no hash of each page file
constexpr const char* kIndexName = "index.json";
// Bounds that loading puts on what it reads; going past one is a miss. 4u << 20 is 4194304 bytes,
// and 64 pages also means at most 63 extra reader threads.
constexpr std::uintmax_t kMaxIndexBytes = 4u << 20;
constexpr size_t kMaxPages = 64;
constexpr size_t kMaxNameLength = 256;

// Walks the bytes as unsigned, since a negative char would flip the upper bits of h in the xor.
// The product wraps modulo 2^64, which unsigned arithmetic defines. Padding with zeros makes the
// result 16 characters for every input, and the 17th holds the terminator.
std::string Hash(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// File names carry a key of the version rather than the version itself, which may hold anything.
std::string VersionKey(std::string_view version) { return Hash(version); }

// What a packed page's file must hash to: checking it costs far less than unpacking the page
// (which a run that keeps pages packed does only when it draws them).
std::string PackedHash(const std::vector<char>& packed) { return Hash({packed.data(), packed.size()}); }

// The same version and index give the same name, so Load finds the files without the index listing
// their names.
std::string PageName(std::string_view version, size_t index) {
    return "page-" + VersionKey(version) + "-" + std::to_string(index) + ".zst";
}

// The temporary file sits beside the target, so the rename stays within one folder. A failed write
// or rename removes the temporary and returns false; an error of that removal is ignored.
bool WriteAtomically(const fs::path& target, const std::function<bool(const fs::path&)>& write) {
    fs::path temp = target;
    temp += ".tmp";
    std::error_code ec;
    if (!write(temp)) {
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then still shows in the stream state
    // returned below.
    out.close();
    return static_cast<bool>(out);
}

std::optional<std::string> ReadText(const fs::path& path, std::uintmax_t limit) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (ec || size > limit) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    // A file that shrank after its size was taken gives a short read, which counts as unreadable.
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return std::nullopt;
    return text;
}

// contains comes first because operator[] on a const json must not be given a missing key; it is
// also false when j is not an object.
bool IsInt(const json& j, const char* key) { return j.contains(key) && j[key].is_number_integer(); }
bool IsNumber(const json& j, const char* key) { return j.contains(key) && j[key].is_number(); }

// Turns one sprite entry into a region that lies wholly inside its page, or into nothing. On a
// page 100 wide, a sprite with w = 30 passes at x = 70 and fails at x = 71.
std::optional<SpriteRegion> ParseRegion(const json& j, const std::vector<AtlasPage>& pages) {
    for (const char* key : {"page", "x", "y", "w", "h"})
        if (!IsInt(j, key)) return std::nullopt;
    for (const char* key : {"pivotX", "pivotY", "ppu"})
        if (!IsNumber(j, key)) return std::nullopt;
    const int64_t page = j["page"].get<int64_t>(), x = j["x"].get<int64_t>(), y = j["y"].get<int64_t>();
    const int64_t w = j["w"].get<int64_t>(), h = j["h"].get<int64_t>();
    if (page < 0 || static_cast<size_t>(page) >= pages.size()) return std::nullopt;
    const AtlasPage& p = pages[static_cast<size_t>(page)];
    // Compared without adding, so that no 64-bit value can overflow.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || w > p.width || h > p.height || x > p.width - w || y > p.height - h)
        return std::nullopt;
    SpriteRegion r;
    r.page = static_cast<int>(page);
    r.x = static_cast<int>(x);
    r.y = static_cast<int>(y);
    r.w = static_cast<int>(w);
    r.h = static_cast<int>(h);
    const double pivotX = j["pivotX"].get<double>(), pivotY = j["pivotY"].get<double>(), ppu = j["ppu"].get<double>();
    // Checked as doubles: casting an out-of-range value to float is undefined.
    constexpr double kLimit = 1e6;
    // Written as negated ranges so that a NaN, for which <= and > are both false, is rejected too.
    if (!(std::fabs(pivotX) <= kLimit) || !(std::fabs(pivotY) <= kLimit) || !(ppu > 0 && ppu <= kLimit))
        return std::nullopt;
    r.pivotX = static_cast<float>(pivotX);
    r.pivotY = static_cast<float>(pivotY);
    r.pixelsPerUnit = static_cast<float>(ppu);
    return r;
}

}  // namespace

// The sprite regions of a read index, over pages already read (or sized only).
static std::optional<Atlas> Regions(const json& index, std::vector<AtlasPage> pages);

AtlasCache::AtlasCache(fs::path folder) : folder_(std::move(folder)) {}

std::optional<Atlas> AtlasCache::Load(std::string_view version, Pixels pixels) const {
    const std::optional<std::string> text = ReadText(folder_ / kIndexName, kMaxIndexBytes);
    if (!text) return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    const json index = json::parse(*text, nullptr, false);
    if (index.is_discarded() || !index.is_object()) return std::nullopt;
    if (!IsInt(index, "format") || index["format"].get<int64_t>() != kFormat) return std::nullopt;
    // The full version is compared, not its key, so two versions whose keys collide are still told
    // apart.
    if (!index.contains("version") || !index["version"].is_string() || index["version"].get<std::string>() != version)
        return std::nullopt;
    if (!index.contains("pages") || !index["pages"].is_array() || !index.contains("sprites") ||
        !index["sprites"].is_array())
        return std::nullopt;
    const json& pageList = index["pages"];
    if (pageList.empty() || pageList.size() > kMaxPages) return std::nullopt;

    std::vector<std::pair<int, int>> sizes;
    std::vector<std::string> hashes;
    for (const json& p : pageList) {
        if (!p.is_object() || !IsInt(p, "width") || !IsInt(p, "height") || !p.contains("hash") || !p["hash"].is_string())
            return std::nullopt;
        const int64_t w = p["width"].get<int64_t>(), h = p["height"].get<int64_t>();
        // With both sides bounded here, the casts to int below cannot lose anything.
        if (w <= 0 || h <= 0 || w > AtlasBuilder::kMaxPageSize || h > AtlasBuilder::kMaxPageSize) return std::nullopt;
        sizes.emplace_back(static_cast<int>(w), static_cast<int>(h));
        hashes.push_back(p["hash"].get<std::string>());
    }
    std::vector<AtlasPage> pages;
    // No page file is opened in this mode, so the hashes go unused. The file name carries the key
    // of the version, which ties an existing file to it.
    if (pixels == Pixels::Skip) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            std::error_code ec;
            if (!fs::is_regular_file(folder_ / PageName(version, i), ec)) return std::nullopt;
            pages.push_back({sizes[i].first, sizes[i].second, {}, nullptr});
        }
        return Regions(index, std::move(pages));
    }
    // Pages are read (and unpacked, if asked) side by side: each is a file and a block of memory of its own.
    auto read = [&](size_t i) -> std::optional<AtlasPage> {
        const fs::path path = folder_ / PageName(version, i);
        const auto [w, h] = sizes[i];
        zstd::Packed packed = zstd::ReadPacked(path, w, h);
        // Compared before the mode is looked at, so a page that stays packed has been checked as
        // well, although it is unpacked only later.
        if (!packed || PackedHash(*packed) != hashes[i]) return std::nullopt;
        if (pixels == Pixels::Packed) return AtlasPage{w, h, {}, std::move(packed)};
        AtlasPage page{w, h, zstd::Unpack(*packed, w, h), nullptr};
        if (page.rgba.empty()) return std::nullopt;
        return page;
    };
    std::vector<std::future<std::optional<AtlasPage>>> reads;
    // Page 0 is read on this thread, the others on threads of their own. The tasks use sizes and
    // hashes by reference; futures from std::async wait in their destructor, so these locals
    // outlive the tasks even when an exception leaves the function. Results are collected in index
    // order, because a region names its page by position.
    for (size_t i = 1; i < sizes.size(); ++i) reads.push_back(std::async(std::launch::async, read, i));
    std::vector<std::optional<AtlasPage>> loaded;
    loaded.push_back(read(0));
    for (auto& r : reads) loaded.push_back(r.get());
    for (auto& page : loaded) {
        if (!page) return std::nullopt;
        pages.push_back(std::move(*page));
    }
    return Regions(index, std::move(pages));
}

// One malformed or repeated sprite rejects the whole atlas instead of being dropped, so a caller
// gets the full set of sprites or a miss.
std::optional<Atlas> Regions(const json& index, std::vector<AtlasPage> pages) {
    Atlas::RegionMap regions;
    for (const json& s : index["sprites"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return std::nullopt;
        std::string name = s["name"].get<std::string>();
        if (name.empty() || name.size() > kMaxNameLength) return std::nullopt;
        std::optional<SpriteRegion> region = ParseRegion(s, pages);
        if (!region) return std::nullopt;
        if (!regions.emplace(std::move(name), *region).second) return std::nullopt;
    }
    return Atlas(std::move(pages), std::move(regions));
}

bool AtlasCache::Save(const Atlas& atlas, std::string_view version) const {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return false;

    json index;
    index["format"] = kFormat;
    index["version"] = std::string(version);
    json pageList = json::array();
    std::set<std::string> keep{kIndexName};
    for (size_t i = 0; i < atlas.Pages().size(); ++i) {
        const AtlasPage& page = atlas.Pages()[i];
        const std::string name = PageName(version, i);
        // A page that is already packed is written as it is; one that still has its pixels is
        // packed here. The hash below is taken from these same bytes.
        const zstd::Packed packed = page.packed ? page.packed : zstd::Pack(page);
        if (!packed || !WriteAtomically(folder_ / name, [&](const fs::path& p) { return zstd::Write(p, *packed); }))
            return false;
        pageList.push_back({{"width", page.width}, {"height", page.height}, {"hash", PackedHash(*packed)}});
        keep.insert(name);
    }
    index["pages"] = std::move(pageList);
    json sprites = json::array();
    for (const auto& [name, r] : atlas.Regions())
        sprites.push_back({{"name", name}, {"page", r.page}, {"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h},
                           {"pivotX", r.pivotX}, {"pivotY", r.pivotY}, {"ppu", r.pixelsPerUnit}});
    index["sprites"] = std::move(sprites);
    const std::string text = index.dump(1);
    if (!WriteAtomically(folder_ / kIndexName, [&](const fs::path& p) { return WriteText(p, text); })) return false;

    // Pages of older versions and leftovers of interrupted saves are no longer referenced.
    std::vector<fs::path> stale;
    // Paths are gathered first and removed after the walk, because it is unspecified whether a
    // directory iterator notices files removed while it runs. Files with other names are left
    // alone.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, ec)) {
        const std::string file = entry.path().filename().string();
        const bool ours = file.rfind("page-", 0) == 0 || file.ends_with(".tmp");
        if (ours && !keep.count(file)) stale.push_back(entry.path());
    }
    // A file that cannot be removed does not fail the save, since the new index is already in
    // place.
    for (const fs::path& path : stale) fs::remove(path, ec);
    return true;
}

AtlasCache::Result AtlasCache::LoadOrPaint(std::string_view version, const std::function<void(AtlasBuilder&)>& paint,
                                           Pixels pixels) const {
    Result result;
    if (std::optional<Atlas> cached = Load(version, pixels)) {
        result.atlas = std::move(*cached);
        return result;
    }
    AtlasBuilder builder;
    paint(builder);
    // Called for each page as it is finished. Swapping with an empty vector gives the pixel memory
    // back, which clear() need not do. Save later finds the packed form in the page and does not
    // pack it again.
    result.atlas = builder.Build([&](AtlasPage& page) {
        if (pixels == Pixels::Read) return;
        // A page that does not pack keeps its pixels, and the cache is written from them.
        if ((page.packed = zstd::Pack(page))) std::vector<uint8_t>().swap(page.rgba);
    });
    result.painted = true;
    result.saved = Save(result.atlas, version);
    // The pixels were needed for the save, so they are dropped only now, which leaves what a hit
    // in this mode returns: page sizes and regions. The regions are copied before TakePages is
    // called on the atlas as an rvalue.
    if (pixels == Pixels::Skip) {
        Atlas::RegionMap regions = result.atlas.Regions();
        std::vector<AtlasPage> pages = std::move(result.atlas).TakePages();
        for (AtlasPage& page : pages) page = AtlasPage{page.width, page.height, {}, nullptr};
        result.atlas = Atlas(std::move(pages), std::move(regions));
    }
    return result;
}

}  // namespace engine
