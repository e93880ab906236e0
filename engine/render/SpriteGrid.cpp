#include "engine/render/SpriteGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

int CellOf(float v) { return static_cast<int>(std::floor(v / SpriteGrid::kCellSize)); }

}  // namespace

SpriteGrid& SpriteGrid::Instance() {
    static SpriteGrid grid;
    return grid;
}

SpriteGrid::SpriteGrid() : listenerBit_(Transform::RegisterListener(this)) {}

int SpriteGrid::HeadOf(const Transform& t) const {
    const int32_t slot = t.record(Transform::Record::Sprites);
    return slot >= 0 && static_cast<size_t>(slot) < entries_.size() && entries_[static_cast<size_t>(slot)].transform == &t
               ? slot
               : -1;
}

void SpriteGrid::Add(SpriteRenderer* r) {
    if (r->gridSlot_ >= 0) return;
    int slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<int>(entries_.size());
        entries_.emplace_back();
    }
    Transform& t = r->transform();
    Entry& e = entries_[static_cast<size_t>(slot)];
    e = Entry{};
    e.renderer = r;
    e.transform = &t;
    e.nextOnTransform = HeadOf(t);
    e.seq = seq_++;
    t.SetRecord(Transform::Record::Sprites, slot);
    r->gridSlot_ = slot;
    ++live_;
    MarkDirty(r);
    t.Watch(listenerBit_, true);
}

void SpriteGrid::Remove(SpriteRenderer* r) {
    const int slot = r->gridSlot_;
    if (slot < 0) return;
    Unfile(slot);
    Transform& t = r->transform();
    // Off the transform's list; another renderer on the same object still wants to hear of its moves.
    const int next = entries_[static_cast<size_t>(slot)].nextOnTransform;
    if (int at = HeadOf(t); at == slot) {
        t.SetRecord(Transform::Record::Sprites, next);
    } else {
        while (at >= 0 && entries_[static_cast<size_t>(at)].nextOnTransform != slot)
            at = entries_[static_cast<size_t>(at)].nextOnTransform;
        if (at >= 0) entries_[static_cast<size_t>(at)].nextOnTransform = next;
    }
    Entry& e = entries_[static_cast<size_t>(slot)];
    e = Entry{};  // a dirty-list entry left behind is skipped: the slot is no longer dirty
    r->gridSlot_ = -1;
    free_.push_back(slot);
    --live_;
    if (HeadOf(t) < 0) {
        t.SetRecord(Transform::Record::Sprites, -1);
        t.Watch(listenerBit_, false);
    }
}

void SpriteGrid::MarkDirty(SpriteRenderer* r) {
    if (r->gridSlot_ < 0) return;
    Entry& e = entries_[static_cast<size_t>(r->gridSlot_)];
    if (e.dirty) return;
    e.dirty = true;
    dirty_.push_back(r->gridSlot_);
    // Removed renderers leave stale entries (headless runs never refresh): keep the list bounded.
    if (dirty_.size() > 2 * entries_.size() + 64)
        std::erase_if(dirty_, [&](int s) { return !entries_[static_cast<size_t>(s)].dirty; });
}

void SpriteGrid::OnTransformChanged(Transform& t) {
    for (int slot = HeadOf(t); slot >= 0; slot = entries_[static_cast<size_t>(slot)].nextOnTransform)
        MarkDirty(entries_[static_cast<size_t>(slot)].renderer);
}

void SpriteGrid::Unfile(int slot) {
    Entry& e = entries_[static_cast<size_t>(slot)];
    if (e.big) {
        std::erase(big_, slot);
        e.big = false;
        return;
    }
    for (int cx = e.cx0; cx <= e.cx1; ++cx)
        for (int cy = e.cy0; cy <= e.cy1; ++cy) {
            auto it = cells_.find(Key(cx, cy));
            if (it == cells_.end()) continue;
            auto& v = it->second;
            auto pos = std::find(v.begin(), v.end(), slot);
            if (pos != v.end()) {
                *pos = v.back();
                v.pop_back();
            }
            if (v.empty()) cells_.erase(it);
        }
    e.cx1 = e.cx0 - 1;
}

void SpriteGrid::File(int slot) {
    Entry& e = entries_[static_cast<size_t>(slot)];
    e.bounds = e.renderer->bounds();
    e.z = e.renderer->transform().position().z;
    if (e.bounds.width <= 0 && e.bounds.height <= 0) return;  // nothing to draw: filed nowhere
    const float span = std::max(e.bounds.width, e.bounds.height) / kCellSize;
    if (!std::isfinite(e.bounds.x) || !std::isfinite(e.bounds.y) || !(span < kMaxCellsPerSprite) ||
        std::fabs(e.bounds.x) > 1e8f || std::fabs(e.bounds.y) > 1e8f) {
        e.big = true;
        big_.push_back(slot);
        return;
    }
    e.cx0 = CellOf(e.bounds.xMin());
    e.cy0 = CellOf(e.bounds.yMin());
    e.cx1 = CellOf(e.bounds.xMax());
    e.cy1 = CellOf(e.bounds.yMax());
    for (int cx = e.cx0; cx <= e.cx1; ++cx)
        for (int cy = e.cy0; cy <= e.cy1; ++cy) cells_[Key(cx, cy)].push_back(slot);
}

void SpriteGrid::Refresh() {
    for (int slot : dirty_) {
        Entry& e = entries_[static_cast<size_t>(slot)];
        if (!e.dirty) continue;  // removed since, or listed twice after a reuse
        e.dirty = false;
        // A mover that stays in its cells (a blade swinging, a spinning saw) is only re-measured.
        if (!e.big && e.cx1 >= e.cx0) {
            const Rect b = e.renderer->bounds();
            const float span = std::max(b.width, b.height) / kCellSize;
            if (std::isfinite(b.x) && std::isfinite(b.y) && span < kMaxCellsPerSprite && std::fabs(b.x) <= 1e8f &&
                std::fabs(b.y) <= 1e8f && (b.width > 0 || b.height > 0) && CellOf(b.xMin()) == e.cx0 &&
                CellOf(b.yMin()) == e.cy0 && CellOf(b.xMax()) == e.cx1 && CellOf(b.yMax()) == e.cy1) {
                e.bounds = b;
                e.z = e.renderer->transform().position().z;
                continue;
            }
        }
        Unfile(slot);
        File(slot);
    }
    dirty_.clear();
}

void SpriteGrid::Query(const Rect& view, std::vector<SpriteRenderer*>& out) {
    Refresh();
    out.clear();
    ++stamp_;
    auto consider = [&](int slot) {
        Entry& e = entries_[static_cast<size_t>(slot)];
        if (e.stamp == stamp_) return;
        e.stamp = stamp_;
        if (e.bounds.Overlaps(view)) out.push_back(e.renderer);
    };
    if (std::isfinite(view.x) && std::isfinite(view.y) && view.width / kCellSize < 4096 &&
        view.height / kCellSize < 4096) {
        const int cx0 = CellOf(view.xMin()), cx1 = CellOf(view.xMax());
        const int cy0 = CellOf(view.yMin()), cy1 = CellOf(view.yMax());
        for (int cx = cx0; cx <= cx1; ++cx)
            for (int cy = cy0; cy <= cy1; ++cy) {
                auto it = cells_.find(Key(cx, cy));
                if (it != cells_.end())
                    for (int slot : it->second) consider(slot);
            }
    } else {
        for (auto& [key, v] : cells_)
            for (int slot : v) consider(slot);
    }
    for (int slot : big_) consider(slot);

    auto entry = [this](const SpriteRenderer* r) -> const Entry& { return entries_[static_cast<size_t>(r->gridSlot_)]; };
    std::sort(out.begin(), out.end(), [&](const SpriteRenderer* a, const SpriteRenderer* b) {
        if (a->sortingLayerValue() != b->sortingLayerValue()) return a->sortingLayerValue() < b->sortingLayerValue();
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        const Entry &ea = entry(a), &eb = entry(b);
        if (ea.z != eb.z) return ea.z > eb.z;
        return ea.seq < eb.seq;
    });
}

}  // namespace engine
