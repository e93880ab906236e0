#pragma once
// The overlap pass behind trigger contacts. Box2D only makes contacts where a dynamic body takes
// part, but a kinematic worm meets static flags and kinematic blades, and a bullet moved by code
// meets a kinematic worm. So triggers are kept out of the Box2D world altogether and found here:
// parts with a Rigidbody2D sit in a Box2D dynamic tree, parts without one (the ground, which is laid
// in the thousands and never moves) in a uniform grid, whose filing costs the same however long
// the level; new or moved parts are paired on their fat boxes like Box2D's broad phase, and the
// pairs whose parts moved are tested exactly (no skin: polygon radius zero). Parts without a
// body never pair with each other, so the static ground costs nothing once it is in.
#include <cstdint>
#include <memory_resource>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <box2d/b2_dynamic_tree.h>

#include "engine/physics/Collider2D.h"

namespace engine {

class TriggerOverlaps {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual bool ShouldPair(const Collider2D& a, const Collider2D& b) const = 0;
        virtual int LayerOf(const Collider2D& c) const = 0;        // 0..31
        virtual uint32_t LayersMet(int layer) const = 0;            // the layers it collides with
        virtual void OverlapChanged(Collider2D& a, Collider2D& b, bool begin) = 0;
    };

    explicit TriggerOverlaps(Listener& listener) : listener_(listener) {}

    // A part of `c`, `attached` when c moves with a Rigidbody2D. It is paired at the next Update.
    int Add(Collider2D& c, const ColliderShape& shape, const b2Transform& xf, bool attached);
    void Move(int part, const b2Transform& xf);
    void Reshape(int part, const ColliderShape& shape);
    // Ends the part's overlaps at once (OverlapChanged with begin = false) and drops it.
    void Remove(int part);
    // Pairs new and moved parts, tests the pairs whose parts moved.
    void Update();
    // Pairing rules changed: drop the pairs that no longer pass and pair everything again.
    void Refilter();

    size_t pairCount() const { return pairs_.size(); }

private:
    // What filing and removal read comes first: a level's teardown touches only that line.
    struct Part {
        Collider2D* collider = nullptr;  // nullptr: free slot
        int proxy = -1;                            // in the tree (parts with a body)
        int cx0 = 0, cy0 = 0, cx1 = -1, cy1 = -1;  // grid cells (parts without)
        uint32_t stamp = 0;                        // last grid query that met it
        bool big = false;                          // too large for cells: on the big list
        bool attached = false;
        bool moved = false;    // pose changed since the last Update
        bool queued = false;   // waiting to be paired
        b2AABB box{};  // the outline's bounds
        b2AABB fat{};
        b2Transform xf{b2Vec2_zero, b2Rot(0)};
        ColliderShape shape;
    };
    struct Pair {
        int a, b;
        bool touching = false;
    };
    struct QueryContext;
    struct Change {
        Collider2D *a, *b;
        bool begin;
    };

    static uint64_t Key(int a, int b);
    void Refit(int part);
    void MarkMoved(int part);
    void Query(int part);        // the tree
    void QueryStatic(int part);  // the grid
    void Consider(int part, int other);
    void File(int part);
    void Unfile(int part);
    void RemovePairAt(size_t i);

    Listener& listener_;
    std::vector<Part> parts_;
    std::vector<int> freeParts_;
    b2DynamicTree attachedTree_;
    std::unordered_map<uint64_t, std::vector<int>> cells_;
    // The cell filed or unfiled last: a level's ground is filed and unfiled column by column,
    // so the next part nearly always goes to the same cell.
    uint64_t lastKey_ = 0;
    std::vector<int>* lastCell_ = nullptr;
    std::vector<int>& CellAt(uint64_t key);
    std::vector<int>* FindCell(uint64_t key);
    std::vector<int> big_;
    uint32_t stamp_ = 0;
    // Layers ever added to the grid (all parts, triggers): a swinging blade whose layer
    // meets none of them never searches the ground.
    uint32_t staticLayers_ = 0, staticTriggerLayers_ = 0;
    std::vector<int> queue_;  // parts to pair
    std::vector<int> moved_;  // parts whose pose changed since the last Update
    std::vector<Pair> pairs_;
    // Pairs come and go all game: their keys' nodes are recycled, not allocated anew.
    std::pmr::unsynchronized_pool_resource keyNodes_;
    std::pmr::unordered_set<uint64_t> pairKeys_{&keyNodes_};
    std::vector<Change> changes_;  // Update's, kept for its room
    std::vector<Pair> ended_;      // Remove's, likewise
};

}  // namespace engine
