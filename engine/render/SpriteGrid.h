#pragma once
// A uniform grid of sprite bounds over the world. A renderer's bounds are refreshed only after its
// transform (or sprite) changed, and only when someone asks what is visible, so static ground costs
// nothing per frame and headless runs, which never ask, pay one flag per move. A sprite that turns
// about a transform (a swinging blade, a spinning saw) is filed by the rectangle it covers at every
// angle, so its turns leave it in its cells: off screen it is not even re-measured, and its pose is
// not computed until it may be seen. Likewise a sprite below a transform that declares its motion
// (a bullet's flight, a keyframed bob) is filed by all that motion reaches, and its slides there
// cost nothing until it may be seen; one that leaves its declared bounds is re-filed as it stands.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Rect.h"

namespace engine {

class SpriteRenderer;

class SpriteGrid : public TransformListener {
public:
    static SpriteGrid& Instance();
    static constexpr float kCellSize = 8;        // world units
    static constexpr int kMaxCellsPerSprite = 64; // larger sprites go to a list tested every query

    void Add(SpriteRenderer* r);
    void Remove(SpriteRenderer* r);
    void MarkDirty(SpriteRenderer* r);

    // The renderers whose bounds overlap `view`, in drawing order: sorting layer, sorting order,
    // farther z first, then the order they were enabled in.
    void Query(const Rect& view, std::vector<SpriteRenderer*>& out);
    size_t size() const { return live_; }
    size_t dirtyListed() const { return dirty_.size(); }  // waiting to be measured, stale listings included
    uint64_t measured() const { return measured_; }  // sprite poses computed so far

    void OnTransformChanged(Transform& t) override;

private:
    SpriteGrid();
    struct Entry {
        SpriteRenderer* renderer = nullptr;
        Transform* transform = nullptr;
        int nextOnTransform = -1;  // the next renderer on the same object (its transform's record)
        Rect bounds;
        float z = 0;
        int cx0 = 0, cy0 = 0, cx1 = -1, cy1 = -1;  // cells it is filed in (empty range: none)
        const Transform* about = nullptr;          // filed by its reach turning about this transform
        const Transform* slider = nullptr;         // ... and sliding within this one's declared motion
        bool big = false;
        bool dirty = false;  // to be measured and re-filed
        bool stale = false;  // turned since measured: `bounds` are old, its cells still hold it
        uint32_t stamp = 0;
        uint64_t seq = 0;
    };
    static uint64_t Key(int cx, int cy) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
    }
    int HeadOf(const Transform& t) const;  // the transform's first entry, -1 for none
    Rect Measure(Entry& e);  // refreshes bounds and z; returns the rectangle to file it by
    void Unfile(int slot);
    void File(int slot, const Rect& filed);
    void Refresh();

    int listenerBit_;
    std::vector<Entry> entries_;
    std::vector<int> free_;
    std::vector<int> dirty_;
    std::vector<bool> listed_;  // MarkDirty's, kept for its capacity
    std::vector<int> big_;
    std::unordered_map<uint64_t, std::vector<int>> cells_;
    size_t live_ = 0;
    uint32_t stamp_ = 0;
    uint64_t seq_ = 0;
    uint64_t measured_ = 0;
};

}  // namespace engine
