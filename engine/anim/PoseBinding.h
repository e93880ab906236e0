#pragma once
// The tracks of an animation set bound to one animated object's descendants. Targets are looked up
// by path once, when bound; applying a pose then costs no lookups and no allocation.
#include <cstdint>
#include <vector>

#include "engine/anim/AnimationSet.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class SpriteNameTarget;

class PoseBinding {
public:
    // Slack when comparing a play time with a key time, so a key at 1.65 s is reached on the frame
    // whose summed frame times make 1.65 s, float rounding notwithstanding.
    static constexpr double kTimeEpsilon = 1e-5;

    // Resolves every track of every clip below root; a missing target is logged once and skipped.
    // Each position target declares the box of its keys (and where it stands) as its motion
    // bounds, so the sprite grid need not follow a keyframed slide off screen; Unbind withdraws it.
    void Bind(const AnimationSet& set, GameObject& root);
    void Unbind();
    bool bound() const { return set_ != nullptr; }

    // Writes the pose of clip at time (seconds). Stepped tracks (active, sprite) write only when
    // their key changes, unless force is set or a different clip was applied last.
    void Apply(int clip, double time, bool force);

private:
    struct Bound {
        const AnimationSet::Track* track;
        Ref<GameObject> target;
        Ref<SpriteNameTarget> sprite;
        int key = -1;           // key found last time, where the next search starts
        int appliedKey = -2;    // stepped tracks: the key last written
    };
    void DeclareMotion();
    static int FindKey(const std::vector<float>& times, double time, int hint);

    const AnimationSet* set_ = nullptr;
    std::vector<Bound> tracks_;
    std::vector<Ref<GameObject>> declared_;  // position targets whose motion bounds this binding declared
    std::vector<uint32_t> clipStart_;  // tracks of clip i: [clipStart_[i], clipStart_[i + 1])
    int lastClip_ = -1;
};

}  // namespace engine
