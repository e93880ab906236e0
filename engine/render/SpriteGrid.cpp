#include "engine/render/SpriteGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

int CellOf(float v) { return static_cast<int>(std::floor(v / SpriteGrid::kCellSize)); }

// Small and finite enough to file in cells; anything else goes to the list tested every query.
bool Fits(const Rect& b) {
    const float span = std::max(b.width, b.height) / SpriteGrid::kCellSize;
    return std::isfinite(b.x) && std::isfinite(b.y) && span < SpriteGrid::kMaxCellsPerSprite && std::fabs(b.x) <= 1e8f &&
           std::fabs(b.y) <= 1e8f;
}

// The rectangle the sprite covers at every angle of `about` (its own transform or an ancestor)
// turning about its origin, whatever lies between; false when `about` is no longer above it, or
// nothing is drawn, or its parent squashes an axis flat.
bool TurningReach(const SpriteRenderer& r, const Transform* about, Rect& out) {
    const Transform* t = &r.transform();
    while (t && t != about) t = t->parent();
    Vector2 corner[4];
    if (!t || !r.WorldCorners(corner)) return false;
    const Vector3 o = about->position();
    // The turn happens inside the parent's axes: a corner keeps its length measured in them.
    float a = 1, b = 0, c = 0, d = 1;
    if (const Transform* p = about->parent()) {
        const Vector3 p0 = p->TransformPoint({0, 0, 0}), px = p->TransformPoint({1, 0, 0}), py = p->TransformPoint({0, 1, 0});
        a = px.x - p0.x, c = px.y - p0.y, b = py.x - p0.x, d = py.y - p0.y;
    }
    const float det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return false;
    float r2 = 0;
    for (const Vector2& q : corner) {
        const float dx = q.x - o.x, dy = q.y - o.y;
        const float u = (d * dx - b * dy) / det, v = (a * dy - c * dx) / det;
        r2 = std::max(r2, u * u + v * v);
    }
    const float reach = std::sqrt(r2);
    float ex = reach * std::hypot(a, b), ey = reach * std::hypot(c, d);
    // Room for rounding: the drawn corners come from other products than these.
    const float room = 1e-4f * (std::max(ex, ey) + std::fabs(o.x) + std::fabs(o.y)) + 1e-5f;
    ex += room;
    ey += room;
    out = Rect::MinMax(o.x - ex, o.y - ey, o.x + ex, o.y + ey);
    return true;
}

bool AtOrAbove(const Transform* above, const Transform* t) {
    while (t && t != above) t = t->parent();
    return t != nullptr;
}

// Widens `filed` by every slide of `slider` (the sprite's own transform or an ancestor) within its
// declared motion from where it is now: the slides move everything below it by their offset taken
// through the parent's axes. False when it no longer declares any or is no longer above the sprite.
bool SlideReach(const SpriteRenderer& r, const Transform* slider, Rect& filed) {
    // Above it first: a transform it was moved away from may be gone since.
    if (!AtOrAbove(slider, &r.transform()) || !slider->motionDeclared()) return false;
    if (filed.width <= 0 && filed.height <= 0) return true;  // nothing drawn: filed nowhere
    float a = 1, b = 0, c = 0, d = 1;
    if (const Transform* p = slider->parent()) {
        const Vector3 p0 = p->TransformPoint({0, 0, 0}), px = p->TransformPoint({1, 0, 0}), py = p->TransformPoint({0, 1, 0});
        a = px.x - p0.x, c = px.y - p0.y, b = py.x - p0.x, d = py.y - p0.y;
    }
    const Vector3 at = slider->localPosition();
    const float u[2] = {slider->motionMin().x - at.x, slider->motionMax().x - at.x};
    const float v[2] = {slider->motionMin().y - at.y, slider->motionMax().y - at.y};
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (float du : u)
        for (float dv : v) {
            const float dx = a * du + b * dv, dy = c * du + d * dv;
            x0 = std::min(x0, dx), x1 = std::max(x1, dx);
            y0 = std::min(y0, dy), y1 = std::max(y1, dy);
        }
    if (!std::isfinite(x0 + x1 + y0 + y1)) return false;
    // Room for rounding, as for turns: the drawn corners come from other products than these.
    const float room = 1e-4f * (x1 - x0 + y1 - y0 + std::fabs(filed.x) + std::fabs(filed.y) + filed.width + filed.height) + 1e-5f;
    filed = Rect::MinMax(filed.xMin() + x0 - room, filed.yMin() + y0 - room, filed.xMax() + x1 + room, filed.yMax() + y1 + room);
    return true;
}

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
    // A slot freed while listed and reused since is listed twice, and both read as dirty: only its
    // first listing (the one Refresh acts on) stays, or after a few rebuilds the list would stay
    // over its bound and be swept at every call.
    if (dirty_.size() > 2 * entries_.size() + 64) {
        listed_.assign(entries_.size(), false);
        std::erase_if(dirty_, [&](int s) {
            const auto i = static_cast<size_t>(s);
            if (!entries_[i].dirty || listed_[i]) return true;
            listed_[i] = true;
            return false;
        });
    }
}

void SpriteGrid::OnTransformChanged(Transform& t) {
    uint8_t kinds;
    const Transform* by = t.movedBy(kinds);
    for (int slot = HeadOf(t); slot >= 0; slot = entries_[static_cast<size_t>(slot)].nextOnTransform) {
        Entry& e = entries_[static_cast<size_t>(slot)];
        if (by && !e.dirty) {
            const bool turnHeld = !(kinds & Transform::kTurned) || e.about == by;
            const bool slideHeld = !(kinds & Transform::kSlid) || e.slider == by;
            if (turnHeld && slideHeld) {  // its cells hold it wherever this motion takes it
                e.stale = true;
                continue;
            }
            // Filed from now on by what the motion can reach. A reach about one transform widened
            // by another's slides holds only while the slider carries the turning one along.
            if (kinds & Transform::kTurned) e.about = by;
            if (kinds & Transform::kSlid) e.slider = by;
            if (e.about && e.slider && !AtOrAbove(e.slider, e.about)) {
                if (kinds & Transform::kTurned) e.slider = nullptr;
                else e.about = nullptr;
            }
        }
        MarkDirty(e.renderer);
    }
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

Rect SpriteGrid::Measure(Entry& e) {
    ++measured_;
    e.bounds = e.renderer->bounds();
    e.z = e.renderer->transform().position().z;
    e.stale = false;
    Rect filed = e.bounds;
    if (e.about && !TurningReach(*e.renderer, e.about, filed)) e.about = nullptr;
    if (e.slider && !SlideReach(*e.renderer, e.slider, filed)) e.slider = nullptr;
    return filed;
}

void SpriteGrid::File(int slot, const Rect& filed) {
    Entry& e = entries_[static_cast<size_t>(slot)];
    if (filed.width <= 0 && filed.height <= 0) return;  // nothing to draw: filed nowhere
    if (!Fits(filed)) {
        e.big = true;
        big_.push_back(slot);
        return;
    }
    e.cx0 = CellOf(filed.xMin());
    e.cy0 = CellOf(filed.yMin());
    e.cx1 = CellOf(filed.xMax());
    e.cy1 = CellOf(filed.yMax());
    for (int cx = e.cx0; cx <= e.cx1; ++cx)
        for (int cy = e.cy0; cy <= e.cy1; ++cy) cells_[Key(cx, cy)].push_back(slot);
}

void SpriteGrid::Refresh() {
    for (int slot : dirty_) {
        Entry& e = entries_[static_cast<size_t>(slot)];
        if (!e.dirty) continue;  // removed since, or listed twice after a reuse
        e.dirty = false;
        const Rect filed = Measure(e);
        // A mover that stays in its cells is only re-measured.
        if (!e.big && e.cx1 >= e.cx0 && Fits(filed) && (filed.width > 0 || filed.height > 0) &&
            CellOf(filed.xMin()) == e.cx0 && CellOf(filed.yMin()) == e.cy0 && CellOf(filed.xMax()) == e.cx1 &&
            CellOf(filed.yMax()) == e.cy1)
            continue;
        Unfile(slot);
        File(slot, filed);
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
        if (e.stale) {  // moved since measured; only now that it may be seen is its pose computed
            ++measured_;
            e.bounds = e.renderer->bounds();
            e.z = e.renderer->transform().position().z;
            e.stale = false;
        }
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
