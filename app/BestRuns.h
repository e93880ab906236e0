#pragma once
// The fastest finish of each level, kept as a recording with its pose track in
// <data>/replays/best-levelNN.json for the ghost. A file there is outside data: it is read bounded
// and validated like any recording, and one that is damaged, of another level or of another level
// file is passed over (with one log line per file) as if there were none.
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "app/Replay.h"

namespace inchworm {

class BestRuns {
public:
    explicit BestRuns(std::filesystem::path folder) : folder_(std::move(folder)) {}

    static std::string FileName(int level);  // "best-level03.json"
    std::filesystem::path PathFor(int level) const { return folder_ / FileName(level); }

    // The kept best run of `level` on the level file hashed `levelHash`; none when there is none
    // that can be trusted.
    std::optional<Replay> Load(int level, const std::string& levelHash);
    // Keeps a finished, unassisted run when it beats the kept one (replaced atomically, so a crash
    // leaves the old or the new one); true when it became the best. A failure to write is logged.
    bool Offer(const Replay& run);

private:
    void Warn(const std::string& line);

    std::filesystem::path folder_;
    std::set<std::string> warned_;
};

}  // namespace inchworm
