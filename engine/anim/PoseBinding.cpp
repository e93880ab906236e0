/*
 * Connects the tracks of an animation set to live objects and writes their interpolated or stepped
 * values. Bind flattens the tracks of all clips into one array, with clipStart_ marking where each
 * clip begins, and declares how far position targets can move. Apply then walks one clip's range,
 * and each track remembers its last key both to shorten the next search and to skip repeated
 * writes. Unbind withdraws the declared bounds and forgets everything.
 */
#include "engine/anim/PoseBinding.h"

#include <algorithm>

#include "engine/anim/SpriteNameTarget.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

// Keeps pointers to the set and its tracks, so the set must outlive the binding or be unbound
// first. Clips with 2 and 3 tracks give clipStart_ {0, 2, 5}.
void PoseBinding::Bind(const AnimationSet& set, GameObject& root) {
    // Bounds from an earlier Bind must be withdrawn first, or DeclareMotion would find them on the
    // targets and merge them into the new ones.
    Unbind();
    set_ = &set;
    for (const auto& clip : set.clips) {
        clipStart_.push_back(static_cast<uint32_t>(tracks_.size()));
        for (const auto& track : clip.tracks) {
            Bound b{&track, {}, {}};
            GameObject* target = &root;
            // An empty path means the root itself.
            if (!track.target.empty()) {
                Transform* t = root.transform().Find(track.target);
                target = t ? t->gameObject() : nullptr;
            }
            if (!target) {
                Log::Warning(set.file + ": \"" + clip.name + "\" animates \"" + track.target + "\", which \"" + root.name + "\" does not have");
            } else if (track.property == AnimationSet::Property::Sprite) {
                b.sprite = target->GetComponent<SpriteNameTarget>();
                // The target stays null here, which makes Apply skip the track.
                if (!b.sprite) Log::Warning(set.file + ": \"" + clip.name + "\" sets sprites on \"" + target->name + "\", which shows none");
                else b.target = target;
            } else {
                b.target = target;
            }
            tracks_.push_back(std::move(b));
        }
    }
    // The closing entry gives the last clip its end; Apply relies on it for its range check.
    clipStart_.push_back(static_cast<uint32_t>(tracks_.size()));
    DeclareMotion();
}

// Positions are linear between keys and held past the ends, so a target stays within the box of
// its keys over every clip, or where it stands before any clip poses it.
void PoseBinding::DeclareMotion() {
    struct Box {
        GameObject* target;
        Vector2 lo, hi;
    };
    std::vector<Box> boxes;
    auto widen = [](Box& box, Vector2 lo, Vector2 hi) {
        box.lo = {std::min(box.lo.x, lo.x), std::min(box.lo.y, lo.y)};
        box.hi = {std::max(box.hi.x, hi.x), std::max(box.hi.y, hi.y)};
    };
    for (const Bound& b : tracks_) {
        GameObject* g = b.target.get();
        if (!g || b.track->property != AnimationSet::Property::Position) continue;
        auto it = std::find_if(boxes.begin(), boxes.end(), [g](const Box& x) { return x.target == g; });
        if (it == boxes.end()) {
            // The box starts at the present position: a target at x 0 with keys at 100 and 300
            // gets 0 to 300. Tracks from different clips share one box per target.
            const Vector3 p = g->transform().localPosition();
            Box box{g, {p.x, p.y}, {p.x, p.y}};
            // Another binding's keys move it too.
            if (g->transform().motionDeclared()) widen(box, g->transform().motionMin(), g->transform().motionMax());
            it = boxes.insert(boxes.end(), box);
        }
        for (const Vector2& v : b.track->values) widen(*it, v, v);
    }
    for (const Box& box : boxes) {
        box.target->transform().DeclareMotion(box.lo, box.hi);
        declared_.emplace_back(box.target);
    }
}

void PoseBinding::Unbind() {
    // A target may have been destroyed since it was bound, hence the null check.
    for (const Ref<GameObject>& g : declared_)
        if (GameObject* o = g.get()) o->transform().ClearMotion();
    declared_.clear();
    set_ = nullptr;
    tracks_.clear();
    clipStart_.clear();
    lastClip_ = -1;
}

// The last key at or before time, or -1 before the first; searches from the previous answer, since
// play time mostly moves forward by less than a key.
int PoseBinding::FindKey(const std::vector<float>& times, double time, int hint) {
    const int n = static_cast<int>(times.size());
    // With keys at 0, 0.5 and 1, hint 0 and time 0.6 step forward to key 1; after a loop wraps to
    // 0.1, hint 2 walks back to key 0.
    int k = hint < 0 ? -1 : (hint < n ? hint : n - 1);
    const double t = time + kTimeEpsilon;
    while (k >= 0 && times[static_cast<size_t>(k)] > t) --k;
    while (k + 1 < n && times[static_cast<size_t>(k + 1)] <= t) ++k;
    return k;
}

void PoseBinding::Apply(int clip, double time, bool force) {
    if (!set_ || clip < 0 || static_cast<size_t>(clip) + 1 >= clipStart_.size()) return;
    // Another clip may have changed the same targets meanwhile, so this clip's remembered
    // appliedKey no longer proves what they show.
    if (clip != lastClip_) force = true;
    lastClip_ = clip;
    for (uint32_t i = clipStart_[static_cast<size_t>(clip)]; i < clipStart_[static_cast<size_t>(clip) + 1]; ++i) {
        Bound& b = tracks_[i];
        GameObject* g = b.target.get();
        if (!g) continue;
        const AnimationSet::Track& tr = *b.track;
        const int k = FindKey(tr.times, time, b.key);
        b.key = k;
        const int last = static_cast<int>(tr.times.size()) - 1;
        if (tr.property == AnimationSet::Property::Active || tr.property == AnimationSet::Property::Sprite) {
            // Before its first key a stepped track already shows that key's value.
            const int shown = k < 0 ? 0 : k;
            if (!force && shown == b.appliedKey) continue;
            b.appliedKey = shown;
            if (tr.property == AnimationSet::Property::Active) {
                g->SetActive(tr.values[static_cast<size_t>(shown)].x != 0);
            } else if (SpriteNameTarget* s = b.sprite.get()) {
                s->SetSpriteName(tr.sprites[static_cast<size_t>(shown)]);
            }
            continue;
        }
        Vector2 v;
        if (k < 0) v = tr.values.front();
        else if (k >= last) v = tr.values.back();
        else {
            const auto ku = static_cast<size_t>(k);
            const double span = tr.times[ku + 1] - tr.times[ku];
            // FindKey's slack can pick a key slightly ahead of time, so the fraction is clamped to
            // avoid going below 0. Keys x 10 at 1 s and x 30 at 3 s give f 0.25 and x 15 at 1.5 s.
            const float f = span > 0 ? static_cast<float>(std::clamp((time - tr.times[ku]) / span, 0.0, 1.0)) : 1.0f;
            const Vector2 a = tr.values[ku], c = tr.values[ku + 1];
            v = {a.x + (c.x - a.x) * f, a.y + (c.y - a.y) * f};
        }
        // Unchanged values are not written, so a held pose does not wake the transform's watchers.
        Transform& t = g->transform();
        switch (tr.property) {
        case AnimationSet::Property::Position: {
            const Vector3 p = t.localPosition();
            if (p.x != v.x || p.y != v.y) t.SetLocalPosition({v.x, v.y, p.z});
            break;
        }
        case AnimationSet::Property::Rotation:
            // Rotation uses only x and is blended as a plain number: halfway from 350 to 10 is
            // 180, not 0.
            if (t.localRotation() != v.x) t.SetLocalRotation(v.x);
            break;
        case AnimationSet::Property::Scale: {
            const Vector3 s = t.localScale();
            if (s.x != v.x || s.y != v.y) t.SetLocalScale({v.x, v.y, s.z});
            break;
        }
        default: break;
        }
    }
}

}  // namespace engine
