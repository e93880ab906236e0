/*
 * Keeps local poses in a tree and derives world poses from them on demand. Setters store local
 * values and call Changed, directly or through Slid, which marks the subtree dirty and tells its
 * watchers; the next read of a world value goes through Recompute, which brings the ancestors up
 * to date first. That read also re-arms the notices, so a listener that never reads the pose hears
 * little more. Listeners share one table for the whole process, and each transform holds a bit
 * mask of those watching it.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// A listener's slot number is its bit in watchers_, so the eight slots match the width of that
// mask.
std::array<TransformListener*, 8>& Listeners() {
    static std::array<TransformListener*, 8> listeners{};
    return listeners;
}

// Cosine and sine of an angle in radians, kept for the last angle asked: most transforms turn by
// none, and hazards posed together share their angle, so the pair is nearly always at hand. The
// angle is matched bit for bit, so -0 and NaNs get their own results.
void CosSin(float rad, float& cosine, float& sine) {
    struct Last {
        uint32_t bits = 0;  // of +0
        float cosine = 1, sine = 0;
    };
    // The starting values are already right for +0, so an unrotated transform needs no
    // trigonometry even on a thread's first call.
    static thread_local Last last;
    if (const auto bits = std::bit_cast<uint32_t>(rad); bits != last.bits) {
        last.bits = bits;
        last.cosine = std::cos(rad);
        last.sine = std::sin(rad);
    }
    cosine = last.cosine;
    sine = last.sine;
}

}  // namespace

// Takes the lowest free slot. With all eight taken it returns -1 where asserts are off, and Watch
// and UnregisterListener ignore a negative bit.
int Transform::RegisterListener(TransformListener* listener) {
    auto& l = Listeners();
    for (int i = 0; i < static_cast<int>(l.size()); ++i)
        if (!l[static_cast<size_t>(i)]) {
            l[static_cast<size_t>(i)] = listener;
            return i;
        }
    assert(false && "too many transform listeners");
    return -1;
}

// Watch bits on the transforms are left as they are; Changed and Watch check for an empty slot
// before calling.
void Transform::UnregisterListener(int bit) {
    if (bit >= 0) Listeners()[static_cast<size_t>(bit)] = nullptr;
}

void Transform::Watch(int bit, bool on) {
    if (bit < 0) return;
    const uint8_t mask = static_cast<uint8_t>(1u << bit);
    if (on) {
        watchers_ |= mask;
        // A new watcher is told at once, even if nothing has changed, so it can take its first
        // record of the transform.
        if (auto* l = Listeners()[static_cast<size_t>(bit)]) l->OnTransformChanged(*this);
    } else {
        watchers_ &= static_cast<uint8_t>(~mask);
    }
}

// A clean node has clean ancestors, so a node that is dirty already has a dirty subtree whose
// watchers were told; the walk stops there unless the news grows: a node told only of one
// transform's own motion hears, with its subtree, of a motion of another kind, of another
// transform's, or of any other move.
void Transform::Changed(const Transform* by, uint8_t kinds) {
    if (!by) kinds = 0;
    if (dirty_) {
        // Example: after a turn (1), a slide by the same transform gives 1 | 2 = 3, which is new
        // and goes on; a further turn or slide leaves 3 and stops here. Once newsBy_ is null,
        // everything stops here until the pose is read.
        if (!newsBy_ || (newsBy_ == by && (newsKinds_ | kinds) == newsKinds_)) return;
        if (newsBy_ == by) {
            newsKinds_ |= kinds;
        } else {
            newsBy_ = nullptr;
            newsKinds_ = 0;
        }
    } else {
        newsBy_ = by;
        newsKinds_ = kinds;
    }
    // Set before the listeners run, so one that reads the pose inside its callback gets the new
    // pose, not the cached one.
    dirty_ = true;
    if (watchers_) {
        auto& l = Listeners();
        // Each round clears the lowest set bit: a mask of 6 calls slot 1, then slot 2.
        for (unsigned bits = watchers_; bits; bits &= bits - 1)
            if (auto* listener = l[static_cast<size_t>(std::countr_zero(bits))]) listener->OnTransformChanged(*this);
    }
    // Children get the merged news rather than the arguments, so they too lose the single mover
    // when this node has.
    for (Transform* c : children_) c->Changed(newsBy_, newsKinds_);
}

// The edges of the box count as inside. Once outside, the declaration is dropped, so the warning
// comes once and later moves are ordinary ones.
void Transform::Slid() {
    if (motion_) {
        const Vector3 p = localPosition_;
        if (p.x >= motionMin_.x && p.x <= motionMax_.x && p.y >= motionMin_.y && p.y <= motionMax_.y) {
            Changed(this, kSlid);
            return;
        }
        motion_ = false;
        Log::Warning("\"" + owner_->name + "\" left its declared motion bounds at " + Log::VectorText(p));
    }
    Changed();
}

void Transform::DeclareMotion(Vector2 min, Vector2 max) {
    const Vector3 p = localPosition_;
    motion_ = p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    if (!motion_) Log::Warning("\"" + owner_->name + "\" declared motion bounds it is not within at " + Log::VectorText(p));
    motionMin_ = min;
    motionMax_ = max;
    Changed();  // watchers that filed it by its old reach measure it anew
}

void Transform::DeclareWorldMotion(Vector2 min, Vector2 max) {
    if (!parent_) {
        DeclareMotion(min, max);
        return;
    }
    // All four corners are needed because the parent may be turned. Under a parent at the origin
    // turned by 90 degrees, the world box (0, 0) to (2, 1) becomes (0, -2) to (1, 0). The result
    // follows the parent's pose at the time of this call.
    const Vector3 c[4] = {parent_->InverseTransformPoint({min.x, min.y, 0}), parent_->InverseTransformPoint({max.x, min.y, 0}),
                          parent_->InverseTransformPoint({max.x, max.y, 0}), parent_->InverseTransformPoint({min.x, max.y, 0})};
    Vector2 lo{c[0].x, c[0].y}, hi = lo;
    for (const Vector3& q : c) {
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
    DeclareMotion(lo, hi);
}

void Transform::ClearMotion() {
    if (!motion_) return;
    motion_ = false;
    Changed();
}

// Multiplies the parent's world matrix by the local one, recursing upwards through world() while
// ancestors are dirty. A parent scaled by 2 at x = 10 puts a child at local x = 3 at 2 * 3 + 10 =
// 16. Rotation is a plain sum and scale a plain product, kept beside the matrix rather than taken
// from it.
const Transform::World& Transform::Recompute() const {
    float cs, sn;
    CosSin(localRotation_ * Mathf::Deg2Rad, cs, sn);
    const float la = cs * localScale_.x, lb = -sn * localScale_.y;
    const float lc = sn * localScale_.x, ld = cs * localScale_.y;
    World w;
    if (parent_) {
        const World& p = parent_->world();
        w.a = p.a * la + p.b * lc;
        w.b = p.a * lb + p.b * ld;
        w.c = p.c * la + p.d * lc;
        w.d = p.c * lb + p.d * ld;
        w.tx = p.a * localPosition_.x + p.b * localPosition_.y + p.tx;
        w.ty = p.c * localPosition_.x + p.d * localPosition_.y + p.ty;
        w.z = p.z + localPosition_.z;
        w.rotation = p.rotation + localRotation_;
        w.sx = p.sx * localScale_.x;
        w.sy = p.sy * localScale_.y;
        w.sz = p.sz * localScale_.z;
        // Under an unrotated parent the world angle is the local one, whose cosine and sine are at hand.
        if (p.rotation == 0) {
            w.cosR = cs;
            w.sinR = sn;
            w.trig = true;
        }
    } else {
        w = {la, lb, lc, ld, localPosition_.x, localPosition_.y, localPosition_.z, localRotation_,
             localScale_.x, localScale_.y, localScale_.z, cs, sn, true};
    }
    // Under a rotated parent trig is still false here, which discards the old cosine and sine;
    // Trig fills them when asked.
    world_ = w;
    dirty_ = false;
    return world_;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Slid();
}
void Transform::SetLocalRotation(float degrees) {
    localRotation_ = degrees;
    Changed(this, kTurned);
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    // Scale is neither a turn nor a slide, so watchers get it as an unnamed move.
    Changed();
    if (ObjectCache* cache = owner_->cache()) cache->LayoutChanged();
}


// Inverts the 2x2 linear part: with scale 2 and origin x = 10, world x = 16 gives (2 * 6) / 4 = 3.
// A zero scale on an axis leaves no inverse, and x and y come back as 0. z is only offset, never
// scaled.
Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    const World& w = world();
    const float det = w.a * w.d - w.b * w.c;
    if (det == 0) return {0, 0, p.z - w.z};
    const float dx = p.x - w.tx, dy = p.y - w.ty;
    return {(w.d * dx - w.b * dy) / det, (-w.c * dx + w.a * dy) / det, p.z - w.z};
}


void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Slid();
}


// Works on world_ directly, so the caller must have called world() first.
void Transform::Trig() const {
    CosSin(world_.rotation * Mathf::Deg2Rad, world_.cosR, world_.sinR);
    world_.trig = true;
}

void Transform::SetRotation(float degrees) {
    // No wrapping to a full turn: 90 under a parent at -300 is stored as 390.
    localRotation_ = parent_ ? degrees - parent_->rotation() : degrees;
    Changed(this, kTurned);
}


// Takes the first child that matches each name and does not go back to try a namesake. An empty
// path gives nullptr, and a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->owner_->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        Scene* s = owner_->scene();
        // A root without a scene has no list to be found in and reports 0.
        if (!s) return 0;
        auto it = std::find(s->roots_.begin(), s->roots_.end(), owner_);
        return static_cast<int>(it - s->roots_.begin());
    }
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    // Clamped after the erase, so the size is the last valid place: with three children, index 9
    // or 3 becomes 2. SetAsLastSibling relies on this.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(parent_->childCount());
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (Transform* p = parent; p; p = p->parent_) assert(p != this && "a transform cannot be its own ancestor");
    // The world pose must be read before the links change, as afterwards it would be worked out
    // from the new parent.
    const Vector3 worldPos = position();
    const float worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    Scene* scene = owner_->scene();
    Engine& engine = Engine::Current();

    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
        if (ObjectCache* cache = parent_->owner_->cache()) cache->LayoutChanged();
    } else {
        engine.RemoveRoot(owner_);
    }
    parent_ = parent;
    motion_ = false;
    // A new root stays in the scene it had, or joins the active one if it had none.
    if (parent_) parent_->children_.push_back(this);
    else engine.AddRoot(owner_, scene ? scene : &engine.activeScene());

    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(worldPos);
            localRotation_ = worldRot - parent_->rotation();
            const Vector3 ps = parent_->lossyScale();
            // World scale is a product, so dividing by the parent's gives the local one: 6 under 2
            // becomes 3. An axis the parent has flattened to 0 gets 0 instead of a division by
            // zero.
            localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    dirty_ = false;  // force the walk: the whole subtree's world pose may have changed
    Changed();
    // The object's own cache reaches its new ancestors' (its old ones were told above).
    if (ObjectCache* cache = owner_->cache()) cache->LayoutChanged();
    else if (parent_ && parent_->owner_->cache()) parent_->owner_->cache()->LayoutChanged();
    engine.HierarchyChanged(*owner_);
}

}  // namespace engine
