#include "engine/physics/TriggerOverlaps.h"

#include <algorithm>

#include <box2d/b2_collision.h>

namespace engine {
namespace {

// Parts that move keep a fat box this much larger than their outline, so a swinging blade is
// re-paired every few steps rather than every step.
constexpr float kMargin = 0.25f;

b2AABB Fatten(const b2AABB& box) {
    b2AABB f;
    f.lowerBound = box.lowerBound - b2Vec2(kMargin, kMargin);
    f.upperBound = box.upperBound + b2Vec2(kMargin, kMargin);
    return f;
}

b2AABB BoxOf(const ColliderShape& s, const b2Transform& xf) {
    b2AABB box;
    s.shape().ComputeAABB(&box, xf, 0);
    return box;
}

}  // namespace

struct TriggerOverlaps::QueryContext {
    TriggerOverlaps* self;
    int part;
    b2DynamicTree* tree;
    bool QueryCallback(int32 proxy) {
        const int other = static_cast<int>(reinterpret_cast<intptr_t>(tree->GetUserData(proxy)));
        if (other == part) return true;
        // Both queued: the lower index finds the pair.
        const Part& o = self->parts_[static_cast<size_t>(other)];
        if (o.queued && other < part) return true;
        const uint64_t key = Key(part, other);
        if (self->pairKeys_.count(key)) return true;
        const Part& p = self->parts_[static_cast<size_t>(part)];
        if (p.collider == o.collider || !self->listener_.ShouldPair(*p.collider, *o.collider)) return true;
        self->pairKeys_.insert(key);
        self->pairs_.push_back({part, other, false});
        return true;
    }
};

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
    p.fat = Fatten(BoxOf(p.shape, xf));
    if (!attached) {
        const uint32_t bit = 1u << listener_.LayerOf(c);
        staticLayers_ |= bit;
        if (c.isTrigger()) staticTriggerLayers_ |= bit;
    }
    p.proxy = TreeOf(p).CreateProxy(p.fat, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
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
    const b2AABB box = BoxOf(p.shape, p.xf);
    if (p.fat.Contains(box)) return;
    p.fat = Fatten(box);
    TreeOf(p).MoveProxy(p.proxy, p.fat, b2Vec2_zero);
    if (!p.queued) {
        p.queued = true;
        queue_.push_back(id);
    }
}

void TriggerOverlaps::Remove(int id) {
    Part& p = parts_[static_cast<size_t>(id)];
    TreeOf(p).DestroyProxy(p.proxy);
    if (p.queued) std::erase(queue_, id);
    if (p.moved) std::erase(moved_, id);
    // Unhook the part before telling, so that a listener removing more parts meets a clean table.
    std::vector<Pair> ended;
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

void TriggerOverlaps::Query(int id, b2DynamicTree& tree) {
    QueryContext ctx{this, id, &tree};
    tree.Query(&ctx, parts_[static_cast<size_t>(id)].fat);
}

void TriggerOverlaps::Update() {
    // New pairs: a part with a body meets both trees, a static part only parts with a body.
    for (int id : queue_) {
        Query(id, attachedTree_);
        const Part& p = parts_[static_cast<size_t>(id)];
        if (!p.attached) continue;
        const uint32_t met = listener_.LayersMet(listener_.LayerOf(*p.collider));
        if (met & (p.collider->isTrigger() ? staticLayers_ : staticTriggerLayers_)) Query(id, staticTree_);
    }
    for (int id : queue_) parts_[static_cast<size_t>(id)].queued = false;
    queue_.clear();

    // Changes are gathered first: listeners may remove parts while they are told.
    struct Change {
        Collider2D *a, *b;
        bool begin;
    };
    std::vector<Change> changes;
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
        const bool touching = b2TestOverlap(&a.shape.shape(), 0, &b.shape.shape(), 0, a.xf, b.xf);
        if (touching != pr.touching) {
            pr.touching = touching;
            changes.push_back({a.collider, b.collider, touching});
        }
        ++i;
    }
    for (int id : moved_) parts_[static_cast<size_t>(id)].moved = false;
    moved_.clear();
    for (const Change& c : changes) listener_.OverlapChanged(*c.a, *c.b, c.begin);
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
