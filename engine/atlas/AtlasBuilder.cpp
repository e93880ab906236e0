#include "engine/atlas/AtlasBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <numeric>
#include <optional>
#include <stdexcept>

namespace engine {

namespace {

constexpr int kBorder = AtlasBuilder::kExtrude;
constexpr size_t kPaintThreads = 4;  // painting is most of a cold start, and sprites paint apart
constexpr int kCellExtra = 2 * AtlasBuilder::kExtrude + AtlasBuilder::kGap;

struct Cell {
    int x, y, w, h;
};

bool Contains(const Cell& a, const Cell& b) { return b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h; }

// Maximal-rectangles packing of cells into one bin: the free space is kept as the list of every
// largest empty rectangle, and each cell goes where its bottom edge is highest (then leftmost), so
// that a page fills from the top and trims to a short height.
class Bin {
public:
    Bin(int w, int h) : free_{{0, 0, w, h}} {}

    bool Place(int w, int h, Cell& out) {
        const Cell* best = nullptr;
        for (const Cell& f : free_)
            if (w <= f.w && h <= f.h && (!best || f.y + h < best->y + h || (f.y == best->y && f.x < best->x)))
                best = &f;
        if (!best) return false;
        out = {best->x, best->y, w, h};
        Split(out);
        usedW_ = std::max(usedW_, out.x + w);
        usedH_ = std::max(usedH_, out.y + h);
        return true;
    }
    int UsedW() const { return usedW_; }
    int UsedH() const { return usedH_; }

private:
    void Split(const Cell& c) {
        std::vector<Cell> kept, made;
        for (const Cell& f : free_) {
            if (c.x >= f.x + f.w || c.x + c.w <= f.x || c.y >= f.y + f.h || c.y + c.h <= f.y) {
                kept.push_back(f);
                continue;
            }
            if (c.x > f.x) made.push_back({f.x, f.y, c.x - f.x, f.h});
            if (c.x + c.w < f.x + f.w) made.push_back({c.x + c.w, f.y, f.x + f.w - c.x - c.w, f.h});
            if (c.y > f.y) made.push_back({f.x, f.y, f.w, c.y - f.y});
            if (c.y + c.h < f.y + f.h) made.push_back({f.x, c.y + c.h, f.w, f.y + f.h - c.y - c.h});
        }
        // Only the new rectangles can be inside another one, or hold an old one.
        std::vector<bool> dropMade(made.size(), false), dropKept(kept.size(), false);
        for (size_t i = 0; i < made.size(); ++i) {
            for (size_t j = 0; j < made.size() && !dropMade[i]; ++j)
                if (i != j && !dropMade[j] && Contains(made[j], made[i])) dropMade[i] = true;
            for (size_t k = 0; k < kept.size() && !dropMade[i]; ++k)
                if (Contains(kept[k], made[i])) dropMade[i] = true;
        }
        for (size_t i = 0; i < made.size(); ++i)
            if (!dropMade[i])
                for (size_t k = 0; k < kept.size(); ++k)
                    if (Contains(made[i], kept[k])) dropKept[k] = true;
        free_.clear();
        for (size_t k = 0; k < kept.size(); ++k)
            if (!dropKept[k]) free_.push_back(kept[k]);
        for (size_t i = 0; i < made.size(); ++i)
            if (!dropMade[i]) free_.push_back(made[i]);
    }

    std::vector<Cell> free_;
    int usedW_ = 0, usedH_ = 0;
};

struct Placement {
    int page, x, y;  // sprite's top-left pixel
};

int RoundUp4(int v) { return (v + 3) & ~3; }

// A page's cells never need their gap at the right and bottom edges of the page.
constexpr int kBinLimit = AtlasBuilder::kMaxPageSize + AtlasBuilder::kGap;

struct PagePlan {
    int width = 0, height = 0;  // trimmed, as the page is stored
    std::vector<std::pair<size_t, Cell>> cells;  // sprite index and its cell
};

// Packs `cells` (w, h with border and gap) into a bin `binW` wide and at most a page tall, in the
// order given; what does not fit is left in `rest`.
PagePlan PackBin(const std::vector<std::pair<size_t, Cell>>& cells, int binW, std::vector<std::pair<size_t, Cell>>& rest) {
    Bin bin(binW, kBinLimit);
    PagePlan plan;
    rest.clear();
    for (const auto& [index, size] : cells) {
        Cell c{};
        if (bin.Place(size.w, size.h, c)) plan.cells.emplace_back(index, c);
        else rest.emplace_back(index, size);
    }
    plan.width = std::min(RoundUp4(bin.UsedW() - AtlasBuilder::kGap), AtlasBuilder::kMaxPageSize);
    plan.height = std::min(RoundUp4(bin.UsedH() - AtlasBuilder::kGap), AtlasBuilder::kMaxPageSize);
    return plan;
}

// The pages of one sheet: when the sheet fits one page, the bin width that leaves the smallest
// trimmed page; otherwise full pages, each holding what fits of the rest.
std::vector<PagePlan> PackSheet(std::vector<std::pair<size_t, Cell>> cells) {
    std::vector<PagePlan> pages;
    std::vector<std::pair<size_t, Cell>> rest;
    while (!cells.empty()) {
        int widest = 0;
        for (const auto& c : cells) widest = std::max(widest, c.second.w);
        std::optional<PagePlan> best;
        for (int w = 128; w < kBinLimit; w += 128) {
            if (w < widest) continue;
            PagePlan plan = PackBin(cells, w, rest);
            if (rest.empty() && (!best || static_cast<int64_t>(plan.width) * plan.height <
                                              static_cast<int64_t>(best->width) * best->height))
                best = std::move(plan);
        }
        if (best) {
            pages.push_back(std::move(*best));
            break;
        }
        pages.push_back(PackBin(cells, kBinLimit, rest));
        cells.swap(rest);
    }
    return pages;
}

// Repeats the outermost rows and columns of the sprite at (x, y, w, h) outwards by kBorder pixels.
void Extrude(AtlasPage& page, int x, int y, int w, int h) {
    uint8_t* px = page.rgba.data();
    const int stride = page.width * 4;
    for (int row = y; row < y + h; ++row) {
        uint8_t* line = px + row * stride;
        for (int e = 1; e <= kBorder; ++e) {
            std::memcpy(line + (x - e) * 4, line + x * 4, 4);
            std::memcpy(line + (x + w - 1 + e) * 4, line + (x + w - 1) * 4, 4);
        }
    }
    for (int e = 1; e <= kBorder; ++e) {
        std::memcpy(px + (y - e) * stride + (x - kBorder) * 4, px + y * stride + (x - kBorder) * 4, (w + 2 * kBorder) * 4);
        std::memcpy(px + (y + h - 1 + e) * stride + (x - kBorder) * 4, px + (y + h - 1) * stride + (x - kBorder) * 4,
                    (w + 2 * kBorder) * 4);
    }
}

}  // namespace

void AtlasBuilder::Add(std::string name, int w, int h, float pivotX, float pivotY, float pixelsPerUnit, Painter paint) {
    if (name.empty()) throw std::invalid_argument("AtlasBuilder: a sprite needs a name");
    if (w <= 0 || h <= 0 || w + 2 * kExtrude > kMaxPageSize || h + 2 * kExtrude > kMaxPageSize)
        throw std::invalid_argument("AtlasBuilder: sprite '" + name + "' does not fit a page");
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit) || !std::isfinite(pivotX) || !std::isfinite(pivotY))
        throw std::invalid_argument("AtlasBuilder: sprite '" + name + "' has a bad pivot or pixels per unit");
    for (const Entry& e : sprites_)
        if (e.name == name) throw std::invalid_argument("AtlasBuilder: sprite '" + name + "' added twice");
    sprites_.push_back({std::move(name), w, h, pivotX, pivotY, pixelsPerUnit, std::move(paint), {}});
}

void AtlasBuilder::SetSheet(std::string_view name, std::string sheet) {
    for (Entry& e : sprites_)
        if (e.name == name) {
            e.sheet = std::move(sheet);
            return;
        }
    throw std::invalid_argument("AtlasBuilder: no sprite '" + std::string(name) + "' to put on a sheet");
}

std::vector<std::string> AtlasBuilder::Names() const {
    std::vector<std::string> names;
    names.reserve(sprites_.size());
    for (const Entry& e : sprites_) names.push_back(e.name);
    return names;
}

Atlas AtlasBuilder::Build(const std::function<void(AtlasPage&)>& painted) const {
    std::vector<size_t> order(sprites_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Entry& ea = sprites_[a];
        const Entry& eb = sprites_[b];
        if (ea.h != eb.h) return ea.h > eb.h;
        if (ea.w != eb.w) return ea.w > eb.w;
        return ea.name < eb.name;
    });

    // Sheets in the order their first sprite was added; a page holds the sprites of one sheet.
    std::vector<std::string> sheets;
    for (const Entry& e : sprites_)
        if (std::find(sheets.begin(), sheets.end(), e.sheet) == sheets.end()) sheets.push_back(e.sheet);
    std::vector<PagePlan> plans;
    for (const std::string& sheet : sheets) {
        std::vector<std::pair<size_t, Cell>> cells;
        for (size_t i : order)
            if (sprites_[i].sheet == sheet) cells.push_back({i, {0, 0, sprites_[i].w + kCellExtra, sprites_[i].h + kCellExtra}});
        for (PagePlan& plan : PackSheet(std::move(cells))) plans.push_back(std::move(plan));
    }
    std::vector<Placement> placements(sprites_.size());
    std::vector<std::vector<size_t>> onPage(plans.size());
    for (size_t p = 0; p < plans.size(); ++p)
        for (const auto& [i, c] : plans[p].cells) {
            placements[i] = {static_cast<int>(p), c.x + kBorder, c.y + kBorder};
            onPage[p].push_back(i);
        }
    std::vector<AtlasPage> pages(plans.size());
    Atlas::RegionMap regions;
    for (size_t p = 0; p < plans.size(); ++p) {
        AtlasPage& page = pages[p];
        page.width = plans[p].width;
        page.height = plans[p].height;
        page.rgba.assign(static_cast<size_t>(page.width) * page.height * 4, 0);
        // Sprites paint side by side: each into a canvas of its own, then into its own cell, and
        // cells (their extruded edges included) never share a pixel.
        std::atomic<size_t> next{0};
        auto paintSome = [&] {
            for (size_t k = next++; k < onPage[p].size(); k = next++) {
                const Entry& e = sprites_[onPage[p][k]];
                const Placement& pl = placements[onPage[p][k]];
                Canvas canvas(e.w, e.h);
                if (e.paint) e.paint(canvas);
                canvas.CopyRgba(page.rgba.data() + (static_cast<size_t>(pl.y) * page.width + pl.x) * 4, page.width * 4);
                Extrude(page, pl.x, pl.y, e.w, e.h);
            }
        };
        const size_t helpers = std::min<size_t>(onPage[p].size() / 8, kPaintThreads - 1);
        std::vector<std::future<void>> others;
        for (size_t t = 0; t < helpers; ++t) others.push_back(std::async(std::launch::async, paintSome));
        paintSome();
        for (std::future<void>& f : others) f.get();  // a painter's exception comes out here
        for (size_t i : onPage[p]) {
            const Entry& e = sprites_[i];
            const Placement& pl = placements[i];
            regions.emplace(e.name, SpriteRegion{pl.page, pl.x, pl.y, e.w, e.h, e.pivotX, e.pivotY, e.pixelsPerUnit});
        }
        if (painted) painted(page);
    }
    return Atlas(std::move(pages), std::move(regions));
}

}  // namespace engine
