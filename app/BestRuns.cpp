/*
 * Keeps one recording per level on disk and decides whether a new run replaces it. Offer calls
 * Load to read the kept run, so a file Load rejects counts as no rival and is overwritten. Both
 * apply the same finish, speed, pose and hash conditions.
 */
#include "app/BestRuns.h"

#include <system_error>

#include "engine/core/Log.h"

namespace inchworm {

std::string BestRuns::FileName(int level) {
    std::string digits = std::to_string(level);
    // Level 3 becomes "03", while 12 and 123 stay as they are; the size test keeps the unsigned
    // subtraction from wrapping.
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return "best-level" + digits + ".json";
}

void BestRuns::Warn(const std::string& line) {
    // Keyed by the whole text, so repeated loads log the same reason once per object.
    if (warned_.insert(line).second) engine::Log::Warning(line);
}

std::optional<Replay> BestRuns::Load(int level, const std::string& levelHash) {
    const std::filesystem::path path = PathFor(level);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    auto loaded = Replay::Load(path.string());
    if (auto* error = std::get_if<std::string>(&loaded)) {
        Warn("best run ignored: " + *error);
        return std::nullopt;
    }
    Replay& run = std::get<Replay>(loaded);
    const std::string name = path.string();
    if (run.level != level) Warn("best run ignored: " + name + ": a run of level " + std::to_string(run.level));
    else if (run.finishTime < 0 || run.poses.empty()) Warn("best run ignored: " + name + ": not a finished run with its poses");
    else if (run.speed != 100) Warn("best run ignored: " + name + ": an assisted run");
    else if (run.levelHash.empty() || run.levelHash != levelHash) Warn("best run ignored: " + name + ": recorded on another level file");
    else return std::move(run);
    return std::nullopt;
}

bool BestRuns::Offer(const Replay& run) {
    if (run.finishTime < 0 || run.speed != 100 || run.poses.empty() || run.levelHash.empty()) return false;
    // A tie keeps the older run: only a strictly smaller finishTime replaces it.
    if (auto kept = Load(run.level, run.levelHash); kept && kept->finishTime <= run.finishTime) return false;
    std::error_code ec;
    // With ec a failure here does not throw; Save's result decides.
    std::filesystem::create_directories(folder_, ec);
    std::string error;
    if (!run.Save(PathFor(run.level).string(), &error)) {
        engine::Log::Error("could not keep the best run: " + error);
        return false;
    }
    return true;
}

}  // namespace inchworm
