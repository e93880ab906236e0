#include "engine/atlas/AtlasBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <numeric>
#include <stdexcept>

namespace engine {

namespace {

constexpr int kBorder = AtlasBuilder::kExtrude;
constexpr size_t kPaintThreads = 4;  // painting is most of a cold start, and sprites paint apart
constexpr int kCellExtra = 2 * AtlasBuilder::kExtrude + AtlasBuilder::kGap;

struct Shelf {
    int y, h, x;
};

struct PageLayout {
    std::vector<Shelf> shelves;
    int usedW = 0, usedH = 0;
};

struct Placement {
    int page, x, y;  // sprite's top-left pixel
};

bool PlaceOnPage(PageLayout& page, int w, int h, Placement& out, int pageIndex) {
    const int cw = w + kCellExtra, ch = h + kCellExtra;
    const int limit = AtlasBuilder::kMaxPageSize + AtlasBuilder::kGap;  // no gap needed at the page edge
    for (Shelf& s : page.shelves) {
        if (ch <= s.h && s.x + cw <= limit) {
            out = {pageIndex, s.x + kBorder, s.y + kBorder};
            s.x += cw;
            page.usedW = std::max(page.usedW, s.x - AtlasBuilder::kGap);
            return true;
        }
    }
    const int y = page.shelves.empty() ? 0 : page.shelves.back().y + page.shelves.back().h;
    if (y + ch > limit) return false;
    page.shelves.push_back({y, ch, cw});
    page.usedH = y + ch - AtlasBuilder::kGap;
    page.usedW = std::max(page.usedW, cw - AtlasBuilder::kGap);
    out = {pageIndex, kBorder, y + kBorder};
    return true;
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

int RoundUp4(int v) { return (v + 3) & ~3; }

}  // namespace

void AtlasBuilder::Add(std::string name, int w, int h, float pivotX, float pivotY, float pixelsPerUnit, Painter paint) {
    if (name.empty()) throw std::invalid_argument("AtlasBuilder: a sprite needs a name");
    if (w <= 0 || h <= 0 || w + 2 * kExtrude > kMaxPageSize || h + 2 * kExtrude > kMaxPageSize)
        throw std::invalid_argument("AtlasBuilder: sprite '" + name + "' does not fit a page");
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit) || !std::isfinite(pivotX) || !std::isfinite(pivotY))
        throw std::invalid_argument("AtlasBuilder: sprite '" + name + "' has a bad pivot or pixels per unit");
    for (const Entry& e : sprites_)
        if (e.name == name) throw std::invalid_argument("AtlasBuilder: sprite '" + name + "' added twice");
    sprites_.push_back({std::move(name), w, h, pivotX, pivotY, pixelsPerUnit, std::move(paint)});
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

    std::vector<PageLayout> layouts;
    std::vector<Placement> placements(sprites_.size());
    for (size_t i : order) {
        const Entry& e = sprites_[i];
        bool placed = false;
        for (size_t p = 0; p < layouts.size() && !placed; ++p)
            placed = PlaceOnPage(layouts[p], e.w, e.h, placements[i], static_cast<int>(p));
        if (!placed) {
            layouts.emplace_back();
            PlaceOnPage(layouts.back(), e.w, e.h, placements[i], static_cast<int>(layouts.size() - 1));
        }
    }

    std::vector<std::vector<size_t>> onPage(layouts.size());
    for (size_t i = 0; i < sprites_.size(); ++i) onPage[static_cast<size_t>(placements[i].page)].push_back(i);
    std::vector<AtlasPage> pages(layouts.size());
    Atlas::RegionMap regions;
    for (size_t p = 0; p < layouts.size(); ++p) {
        AtlasPage& page = pages[p];
        page.width = std::min(RoundUp4(layouts[p].usedW), kMaxPageSize);
        page.height = std::min(RoundUp4(layouts[p].usedH), kMaxPageSize);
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
