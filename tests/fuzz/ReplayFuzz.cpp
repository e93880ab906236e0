// Replay files: a recording is either read whole or refused with one line naming the file and its
// line; one that is read is written out and read back to the same text.
#include <cstdint>
#include <string>

#include "app/Replay.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void Check(std::string_view text) {
    const std::string name = "attempt.replay";
    const auto first = inchworm::Replay::Parse(std::string(text), name);
    if (const auto* error = std::get_if<std::string>(&first)) {
        fuzz::RequireOneLineNaming(*error, name);
        return;
    }
    const inchworm::Replay& replay = std::get<inchworm::Replay>(first);
    for (const float t : replay.frameTimes)
        fuzz::Require(t >= inchworm::Replay::kMinFrameSeconds && t <= inchworm::Replay::kMaxFrameSeconds,
                      "frame lengths stay in range");
    fuzz::Require(replay.frameTimes.size() <= inchworm::Replay::kMaxFrames, "frames are bounded");
    const std::string saved = replay.Serialize();
    const auto second = inchworm::Replay::Parse(saved, name);
    if (const auto* error = std::get_if<std::string>(&second))
        fuzz::Require(false, "a recording that reads is saved and read back", *error + "\n" + saved);
    fuzz::Require(std::get<inchworm::Replay>(second).Serialize() == saved, "a recording reads back the same", saved);
}

INCHWORM_FUZZ_CHECK("replay", Check);

}  // namespace

INCHWORM_FUZZ_ENTRY(Check)
