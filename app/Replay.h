#pragma once
// One recorded attempt at a level: everything that makes it repeat exactly. The frame times, the
// pointer and key input by frame (pointer positions in canvas reference units, with the screen size
// they were taken on), the level index and the seed of the engine's shared random generator.
//
// File format (text, one item a line, '#' starts a comment):
//   inchworm-replay 1
//   level 0
//   seed 123456
//   screen 1280 720
//   frames 120 0.0166666675      (120 frames of that length; repeated for every run of lengths)
//   mouse 12 0 down 960 540      (frame, button, down|up, x, y)
//   touch 30 7 began 100 200     (frame, finger, began|moved|ended, x, y)
//   key 44 space down            (frame, key name, down|up)
// and, optional:
//   levelhash 9f3c...            (FNV-1a 64 of the level file it was played on, 16 hex digits)
//   speed 80                     (assist game speed in percent; 100 when absent)
//   finish 21.3                  (game seconds at the flag, for a finished run)
//   pose 40 -7.5 1               (that many fixed steps of the worm at x, bent 1 or straight 0)
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "game/play/GhostTrack.h"

namespace inchworm {

struct ReplayEvent {
    enum class Kind { Mouse, Touch, Key };
    int frame = 0;            // index of the frame before which it is fed, from 0
    Kind kind = Kind::Mouse;
    int64_t id = 0;           // mouse button or finger id
    std::string phase;        // down/up, began/moved/ended
    float x = 0, y = 0;       // canvas reference units, bottom-left origin
    std::string key;          // key name for Kind::Key
};

struct Replay {
    static constexpr int kVersion = 1;
    static constexpr size_t kMaxBytes = 16u << 20;
    static constexpr size_t kMaxFrames = 10'000'000;
    static constexpr size_t kMaxEvents = 1'000'000;
    // Frame lengths a recording may hold, seconds: the same range as the headless --frame-time.
    static constexpr float kMinFrameSeconds = 0.0001f, kMaxFrameSeconds = 1;

    int level = 0;
    int32_t seed = 0;
    int screenWidth = 1920, screenHeight = 1080;
    std::vector<float> frameTimes;
    std::vector<ReplayEvent> events;  // in frame order
    std::string levelHash;            // empty: not known (older recordings)
    int speed = 100;
    float finishTime = -1;            // < 0: the attempt did not reach the flag
    GhostTrack poses;                 // the worm at each fixed step of play, for the ghost

    std::string Serialize() const;
    // A whole recording or the reason it is not one (file and line named).
    static std::variant<Replay, std::string> Parse(const std::string& text, const std::string& name);
    static std::variant<Replay, std::string> Load(const std::string& path);
    // Written to a temporary file and renamed into place; false with the reason on failure.
    bool Save(const std::string& path, std::string* error) const;

    // The level hash of a level file's bytes; empty when it cannot be read.
    static std::string HashFile(const std::string& path);
};

}  // namespace inchworm
