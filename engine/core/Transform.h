#pragma once
// Position, rotation about z (degrees, counter-clockwise) and scale of a scene object, local to its
// parent. World values are cached and recomputed only after a change above or at this node.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Transform;

// Told when a watched transform's world pose changes (the physics bridge, the sprite grid).
class TransformListener {
public:
    virtual ~TransformListener() = default;
    virtual void OnTransformChanged(Transform& t) = 0;
};

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
    // Child by name, or by a path of names separated by '/'; nullptr when absent.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();

    // Re-parents; with worldPositionStays the world pose is kept, else the local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    float localRotation() const { return localRotation_; }  // degrees
    void SetLocalRotation(float degrees);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);

    Vector3 position() const {  // world
        const World& w = world();
        return {w.tx, w.ty, w.z};
    }
    void SetPosition(Vector3 p);
    float rotation() const { return world().rotation; }  // world, degrees
    // Cosine and sine of the world rotation, as std::cos and std::sin give them (kept with the pose).
    void RotationCosSin(float& cosine, float& sine) const {
        const World& w = world();
        if (!w.trig) Trig();
        cosine = w.cosR;
        sine = w.sinR;
    }
    // What a 2D body needs of the world pose, read in one go: origin, RotationCosSin, axis scales.
    struct Pose2D {
        float x, y, cosine, sine, sx, sy;
    };
    Pose2D pose2D() const {
        const World& w = world();
        if (!w.trig) Trig();
        return {w.tx, w.ty, w.cosR, w.sinR, w.sx, w.sy};
    }
    void SetRotation(float degrees);
    Vector3 lossyScale() const {
        const World& w = world();
        return {w.sx, w.sy, w.sz};
    }
    void Translate(Vector3 delta) { SetPosition(position() + delta); }

    Vector3 TransformPoint(Vector3 p) const {
        const World& w = world();
        return {w.a * p.x + w.b * p.y + w.tx, w.c * p.x + w.d * p.y + w.ty, w.z + p.z};
    }
    Vector3 InverseTransformPoint(Vector3 world) const;

    // Declared motion: the mover promises that its local position (x, y; z is free) stays within
    // [min, max], in its parent's axes, so a watcher may reckon with every place it can reach once
    // and then ignore its slides there. The position must be inside when declared. Leaving the box
    // breaks the promise: the declaration is dropped, a warning logged, and watchers hear an
    // ordinary move. Re-parenting drops it too (the box was in the old parent's axes).
    void DeclareMotion(Vector2 min, Vector2 max);
    // The same for a box in world axes: declared as the box around its corners in the parent's.
    void DeclareWorldMotion(Vector2 min, Vector2 max);
    void ClearMotion();
    bool motionDeclared() const { return motion_; }
    Vector2 motionMin() const { return motionMin_; }
    Vector2 motionMax() const { return motionMax_; }

    // Listener bits: a listener registers once, then watches the transforms it cares about. A
    // listener hears a change once until the pose is read again (reading re-arms it), so one that
    // defers its work must read the pose when it does it. The one exception: after changes of one
    // kind (see movedBy), the first change of another kind is heard too.
    static int RegisterListener(TransformListener* listener);
    static void UnregisterListener(int bit);
    void Watch(int bit, bool on);
    // What changed while the pose is unread, when it is only the own motion of one transform (this
    // one, or an ancestor): it turned (kTurned: its world origin and the lengths of its axes stand)
    // and/or it slid within its declared motion (kSlid: its world axes stand). Returns that
    // transform and sets `kinds`; nullptr after any other change, and when the pose is current.
    static constexpr uint8_t kTurned = 1, kSlid = 2;
    const Transform* movedBy(uint8_t& kinds) const {
        kinds = dirty_ ? newsKinds_ : 0;
        return dirty_ ? newsBy_ : nullptr;
    }

    // Where a watcher keeps its records of this transform (an index of its own, -1 for none), so
    // that a change finds them without a search. A transform lives in one engine, so it has one
    // physics world and one sprite grid at most.
    enum class Record : uint8_t { Physics, Sprites };
    int32_t record(Record r) const { return records_[static_cast<size_t>(r)]; }
    void SetRecord(Record r, int32_t index) { records_[static_cast<size_t>(r)] = index; }

private:
    friend class GameObject;
    friend class Engine;
    struct World {
        float a = 1, b = 0, c = 0, d = 1;  // linear part: x' = a x + b y, y' = c x + d y
        float tx = 0, ty = 0, z = 0;
        float rotation = 0;
        float sx = 1, sy = 1, sz = 1;
        float cosR = 1, sinR = 0;  // of `rotation`, valid when `trig` is set
        bool trig = false;
    };
    // Clean poses are read inline; only a changed one is recomputed.
    const World& world() const { return dirty_ ? Recompute() : world_; }
    const World& Recompute() const;
    void Trig() const;  // fills cosR and sinR of a current pose
    void Changed(const Transform* by = nullptr, uint8_t kinds = 0);  // nullptr: any move
    void Slid();  // after localPosition_ changed: a slide within the declared motion, or a move

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    float localRotation_ = 0;
    Vector3 localScale_{1, 1, 1};
    mutable World world_;
    mutable bool dirty_ = true;
    const Transform* newsBy_ = nullptr;  // while dirty_
    uint8_t newsKinds_ = 0;
    uint8_t watchers_ = 0;
    bool motion_ = false;
    Vector2 motionMin_, motionMax_;
    int32_t records_[2] = {-1, -1};
};

}  // namespace engine
