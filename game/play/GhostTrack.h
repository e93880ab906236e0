#pragma once
// The worm's pose at every fixed step of play: what a ghost plays back and a replay file keeps.
// Apart from Ghost so the replay parser builds without the renderer.
#include <cstddef>
#include <vector>

struct GhostPose {
    float x = 0;
    bool bent = false;
    bool operator==(const GhostPose&) const = default;
};
using GhostTrack = std::vector<GhostPose>;

// Fixed steps a track holds at most: ten minutes of play.
inline constexpr std::size_t kMaxGhostPoses = 30'000;
