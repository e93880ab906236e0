#include "engine/physics/TriggerOverlaps.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <box2d/b2_collision.h>

namespace engine {
namespace {

// Parts that move keep a fat box this much larger than their outline, so a swinging blade is
// re-paired every few steps rather than every step.
constexpr float kMargin = 0.25f;
// Outlines whose bounds are farther apart than this cannot touch, so the exact test is skipped;
// it is far above the exact test's own tolerance and float rounding at any level length.
constexpr float kApart = 0.01f;

b2AABB Fatten(const b2AABB& box) {
    b2AABB f;
    f.lowerBound = box.lowerBound - b2Vec2(kMargin, kMargin);
    f.upperBound = box.upperBound + b2Vec2(kMargin, kMargin);
    return f;
}

bool Apart(const b2AABB& a, const b2AABB& b) {
    return b.lowerBound.x - a.upperBound.x > kApart || a.lowerBound.x - b.upperBound.x > kApart ||
           b.lowerBound.y - a.upperBound.y > kApart || a.lowerBound.y - b.upperBound.y > kApart;
}

// Box2D's own polygon bounds, arithmetic for arithmetic (parts have no skin), without the call
// into the library for every moved part.
void PolygonBox(const b2PolygonShape& poly, const b2Transform& xf, b2AABB& box) {
    b2Vec2 lower = b2Mul(xf, poly.m_vertices[0]);
    b2Vec2 upper = lower;
    for (int32 i = 1; i < poly.m_count; ++i) {
        const b2Vec2 v = b2Mul(xf, poly.m_vertices[i]);
        lower = b2Min(lower, v);
        upper = b2Max(upper, v);
    }
    box.lowerBound = lower;
    box.upperBound = upper;
}

// Written straight into the part: a box handed back through registers waits on its own store.
inline void BoxOf(const ColliderShape& s, const b2Transform& xf, b2AABB& box) {
    if (s.circle) {
        s.circleShape.ComputeAABB(&box, xf, 0);
        return;
    }
#if defined(__SSE__)
    // A box (four corners, nearly every part) with its corners moved at once: lane for lane the
    // same products and sums as b2Mul, and the same b2Min / b2Max folds in the same corner order
    // (MINPS and MAXPS pick as `a < b ? a : b` and `a > b ? a : b` do, zeros and NaNs included).
    if (s.polygon.m_count == 4) {
        const b2Vec2* v = s.polygon.m_vertices;
        const __m128 v01 = _mm_loadu_ps(&v[0].x), v23 = _mm_loadu_ps(&v[2].x);  // x0 y0 x1 y1, x2 y2 x3 y3
        const __m128 xs = _mm_shuffle_ps(v01, v23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 ys = _mm_shuffle_ps(v01, v23, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 c = _mm_set1_ps(xf.q.c), sn = _mm_set1_ps(xf.q.s);
        const __m128 wx = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(c, xs), _mm_mul_ps(sn, ys)), _mm_set1_ps(xf.p.x));
        const __m128 wy = _mm_add_ps(_mm_add_ps(_mm_mul_ps(sn, xs), _mm_mul_ps(c, ys)), _mm_set1_ps(xf.p.y));
        const __m128 w01 = _mm_unpacklo_ps(wx, wy), w23 = _mm_unpackhi_ps(wx, wy);  // corners as x y pairs
        const __m128 w1 = _mm_movehl_ps(w01, w01), w3 = _mm_movehl_ps(w23, w23);
        const __m128 lower = _mm_min_ps(_mm_min_ps(_mm_min_ps(w01, w1), w23), w3);
        const __m128 upper = _mm_max_ps(_mm_max_ps(_mm_max_ps(w01, w1), w23), w3);
        _mm_storeu_ps(&box.lowerBound.x, _mm_movelh_ps(lower, upper));
        return;
    }
#endif
    PolygonBox(s.polygon, xf, box);
}

// Grid cells for parts without a body: a ground box's fat box lies in one or two of them.
constexpr float kCellSize = 8;
constexpr int kMaxCellsPerSide = 64;  // larger parts go on a list met by every query

int CellOf(float v) { return static_cast<int>(std::floor(v / kCellSize)); }
uint64_t CellKey(int cx, int cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}
bool Fits(const b2AABB& box) {
    const b2Vec2 lo = box.lowerBound, hi = box.upperBound;
    return std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y) &&
           std::fabs(lo.x) < 1e8f && std::fabs(lo.y) < 1e8f && std::fabs(hi.x) < 1e8f && std::fabs(hi.y) < 1e8f &&
           (hi.x - lo.x) / kCellSize < kMaxCellsPerSide && (hi.y - lo.y) / kCellSize < kMaxCellsPerSide;
}

}  // namespace

struct TriggerOverlaps::QueryContext {
    TriggerOverlaps* self;
    int part;
    bool QueryCallback(int32 proxy) {
        self->Consider(part, static_cast<int>(reinterpret_cast<intptr_t>(self->attachedTree_.GetUserData(proxy))));
        return true;
    }
};

void TriggerOverlaps::Consider(int part, int other) {
    if (other == part) return;
    // Both queued: the lower index finds the pair.
    const Part& o = parts_[static_cast<size_t>(other)];
    if (o.queued && other < part) return;
    const uint64_t key = Key(part, other);
    if (pairKeys_.count(key)) return;
    const Part& p = parts_[static_cast<size_t>(part)];
    if (p.collider == o.collider || !listener_.ShouldPair(*p.collider, *o.collider)) return;
    pairKeys_.insert(key);
    pairs_.push_back({part, other, false});
}

uint64_t TriggerOverlaps::Key(int a, int b) {
    const auto lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
    return (uint64_t{lo} << 32) | hi;
}

int TriggerOverlaps::Add(Collider2D& c, const ColliderShape& shape, const b2Transform& xf, bool attached) {
    int id;
    if (!freeParts_.empty()) {
        id = freeParts_.back();
        freeParts_.pop_back();
    } else {
        id = static_cast<int>(parts_.size());
        parts_.emplace_back();
    }
    Part& p = parts_[static_cast<size_t>(id)];
    p.collider = &c;
    p.shape = shape;
    // Exact outlines: no skin around polygons.
    p.shape.polygon.m_radius = 0;
    p.xf = xf;
    p.attached = attached;
    BoxOf(p.shape, xf, p.box);
    p.fat = Fatten(p.box);
    if (!attached) {
        const uint32_t bit = 1u << listener_.LayerOf(c);
        staticLayers_ |= bit;
        if (c.isTrigger()) staticTriggerLayers_ |= bit;
    }
    if (attached) p.proxy = attachedTree_.CreateProxy(p.fat, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
    else File(id);
    p.queued = true;
    queue_.push_back(id);
    MarkMoved(id);
    return id;
}

void TriggerOverlaps::Move(int id, const b2Transform& xf) {
    Part& p = parts_[static_cast<size_t>(id)];
    if (p.xf.p == xf.p && p.xf.q.s == xf.q.s && p.xf.q.c == xf.q.c) return;
    p.xf = xf;
    Refit(id);
}

void TriggerOverlaps::Reshape(int id, const ColliderShape& shape) {
    Part& p = parts_[static_cast<size_t>(id)];
    p.shape = shape;
    p.shape.polygon.m_radius = 0;
    Refit(id);
}

void TriggerOverlaps::Refit(int id) {
    MarkMoved(id);
    Part& p = parts_[static_cast<size_t>(id)];
    BoxOf(p.shape, p.xf, p.box);
    if (p.fat.Contains(p.box)) return;
    p.fat = Fatten(p.box);
    if (p.attached) {
        attachedTree_.MoveProxy(p.proxy, p.fat, b2Vec2_zero);
    } else {
        Unfile(id);
        File(id);
    }
    if (!p.queued) {
        p.queued = true;
        queue_.push_back(id);
    }
}

void TriggerOverlaps::Remove(int id) {
    Part& p = parts_[static_cast<size_t>(id)];
    if (p.attached) attachedTree_.DestroyProxy(p.proxy);
    else Unfile(id);
    // Its entries in the queue and the moved list stay until the next Update, which skips them,
    // so removing many parts between steps (after a refilter) costs no search per part.
    p.queued = false;
    p.moved = false;
    // Unhook the part before telling, so that a listener removing more parts meets a clean table
    // (and a list of its own: the one kept for its room is taken while this one is told).
    std::vector<Pair> ended;
    ended.swap(ended_);
    for (size_t i = 0; i < pairs_.size();) {
        if (pairs_[i].a == id || pairs_[i].b == id) {
            if (pairs_[i].touching) ended.push_back(pairs_[i]);
            RemovePairAt(i);
        } else {
            ++i;
        }
    }
    Collider2D* c = p.collider;
    p.collider = nullptr;
    p.proxy = -1;
    freeParts_.push_back(id);
    for (const Pair& e : ended) {
        const int other = e.a == id ? e.b : e.a;
        listener_.OverlapChanged(*c, *parts_[static_cast<size_t>(other)].collider, false);
    }
    ended.clear();
    if (ended_.capacity() < ended.capacity()) ended_.swap(ended);
}

void TriggerOverlaps::MarkMoved(int id) {
    Part& p = parts_[static_cast<size_t>(id)];
    if (p.moved) return;
    p.moved = true;
    moved_.push_back(id);
}

void TriggerOverlaps::RemovePairAt(size_t i) {
    pairKeys_.erase(Key(pairs_[i].a, pairs_[i].b));
    pairs_[i] = pairs_.back();
    pairs_.pop_back();
}

void TriggerOverlaps::Query(int id) {
    QueryContext ctx{this, id};
    attachedTree_.Query(&ctx, parts_[static_cast<size_t>(id)].fat);
}

void TriggerOverlaps::File(int id) {
    Part& p = parts_[static_cast<size_t>(id)];
    if (!Fits(p.fat)) {
        p.big = true;
        big_.push_back(id);
        return;
    }
    p.cx0 = CellOf(p.fat.lowerBound.x);
    p.cy0 = CellOf(p.fat.lowerBound.y);
    p.cx1 = CellOf(p.fat.upperBound.x);
    p.cy1 = CellOf(p.fat.upperBound.y);
    for (int cx = p.cx0; cx <= p.cx1; ++cx)
        for (int cy = p.cy0; cy <= p.cy1; ++cy) CellAt(CellKey(cx, cy)).push_back(id);
}

// Elements of the map keep their place when it grows; only erasing a cell forgets it.
std::vector<int>& TriggerOverlaps::CellAt(uint64_t key) {
    if (!lastCell_ || lastKey_ != key) {
        lastCell_ = &cells_[key];
        lastKey_ = key;
    }
    return *lastCell_;
}

std::vector<int>* TriggerOverlaps::FindCell(uint64_t key) {
    if (lastCell_ && lastKey_ == key) return lastCell_;
    auto it = cells_.find(key);
    if (it == cells_.end()) return nullptr;
    lastCell_ = &it->second;
    lastKey_ = key;
    return lastCell_;
}

void TriggerOverlaps::Unfile(int id) {
    Part& p = parts_[static_cast<size_t>(id)];
    if (p.big) {
        std::erase(big_, id);
        p.big = false;
        return;
    }
    for (int cx = p.cx0; cx <= p.cx1; ++cx)
        for (int cy = p.cy0; cy <= p.cy1; ++cy) {
            const uint64_t key = CellKey(cx, cy);
            std::vector<int>* v = FindCell(key);
            if (!v) continue;
            // A part is in a cell once; parts leave mostly newest first, so the search starts at the end.
            if (auto pos = std::find(v->rbegin(), v->rend(), id); pos != v->rend()) {
                *pos = v->back();
                v->pop_back();
            }
            if (v->empty()) {
                cells_.erase(key);
                lastCell_ = nullptr;
            }
        }
    p.cx1 = p.cx0 - 1;
}

void TriggerOverlaps::QueryStatic(int id) {
    const b2AABB fat = parts_[static_cast<size_t>(id)].fat;
    ++stamp_;
    auto meet = [&](int other) {
        Part& o = parts_[static_cast<size_t>(other)];
        if (o.stamp == stamp_) return;
        o.stamp = stamp_;
        if (b2TestOverlap(fat, o.fat)) Consider(id, other);
    };
    const bool fits = Fits(fat);
    const int cx0 = fits ? CellOf(fat.lowerBound.x) : 0, cx1 = fits ? CellOf(fat.upperBound.x) : -1;
    const int cy0 = fits ? CellOf(fat.lowerBound.y) : 0, cy1 = fits ? CellOf(fat.upperBound.y) : -1;
    if (fits) {
        for (int cx = cx0; cx <= cx1; ++cx)
            for (int cy = cy0; cy <= cy1; ++cy)
                if (auto it = cells_.find(CellKey(cx, cy)); it != cells_.end())
                    for (int other : it->second) meet(other);
    } else {
        // A part too large for cells meets every filed part.
        for (auto& [key, v] : cells_)
            for (int other : v) meet(other);
    }
    for (int other : big_) meet(other);
}

void TriggerOverlaps::Update() {
    // New pairs: a part with a body meets both trees, a static part only parts with a body.
    for (int id : queue_) {
        const Part& p = parts_[static_cast<size_t>(id)];
        if (!p.queued) continue;  // removed since it was queued
        Query(id);
        if (!p.attached) continue;
        const uint32_t met = listener_.LayersMet(listener_.LayerOf(*p.collider));
        if (met & (p.collider->isTrigger() ? staticLayers_ : staticTriggerLayers_)) QueryStatic(id);
    }
    for (int id : queue_) parts_[static_cast<size_t>(id)].queued = false;
    queue_.clear();

    // Changes are gathered first: listeners may remove parts while they are told. The list keeps
    // its room from step to step.
    std::vector<Change> changes;
    changes.swap(changes_);
    for (size_t i = 0; i < pairs_.size();) {
        Pair& pr = pairs_[i];
        const Part& a = parts_[static_cast<size_t>(pr.a)];
        const Part& b = parts_[static_cast<size_t>(pr.b)];
        if (!a.moved && !b.moved) {
            ++i;
            continue;
        }
        if (!b2TestOverlap(a.fat, b.fat)) {
            if (pr.touching) changes.push_back({a.collider, b.collider, false});
            RemovePairAt(i);
            continue;
        }
        const bool touching =
            !Apart(a.box, b.box) && b2TestOverlap(&a.shape.shape(), 0, &b.shape.shape(), 0, a.xf, b.xf);
        if (touching != pr.touching) {
            pr.touching = touching;
            changes.push_back({a.collider, b.collider, touching});
        }
        ++i;
    }
    for (int id : moved_) parts_[static_cast<size_t>(id)].moved = false;
    moved_.clear();
    for (const Change& c : changes) listener_.OverlapChanged(*c.a, *c.b, c.begin);
    changes.clear();
    if (changes_.capacity() < changes.capacity()) changes_.swap(changes);
}

void TriggerOverlaps::Refilter() {
    std::vector<Pair> ended;
    for (size_t i = 0; i < pairs_.size();) {
        const Part& a = parts_[static_cast<size_t>(pairs_[i].a)];
        const Part& b = parts_[static_cast<size_t>(pairs_[i].b)];
        if (listener_.ShouldPair(*a.collider, *b.collider)) {
            ++i;
            continue;
        }
        if (pairs_[i].touching) ended.push_back(pairs_[i]);
        RemovePairAt(i);
    }
    for (size_t id = 0; id < parts_.size(); ++id) {
        Part& p = parts_[id];
        if (!p.collider) continue;
        MarkMoved(static_cast<int>(id));
        if (p.attached && !p.queued) {
            p.queued = true;
            queue_.push_back(static_cast<int>(id));
        }
    }
    for (const Pair& e : ended)
        listener_.OverlapChanged(*parts_[static_cast<size_t>(e.a)].collider, *parts_[static_cast<size_t>(e.b)].collider,
                                 false);
}

}  // namespace engine
