/*
 * Plays a list of tap frames through the app and reports how the run ended. Play turns the taps
 * into a replay file, runs the app on it in a forked child whose stdout goes to a file, and has
 * ParseResult read the outcome from that text. The file names under `workDir_` are fixed and
 * reused by each play, so two plays must not use one work folder at the same time.
 */
#include "tools/replay-search/LevelRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/App.h"

namespace replaysearch {
namespace fs = std::filesystem;

LevelRun::LevelRun(fs::path assetsDir, fs::path workDir, int level, int seed)
    : assetsDir_(std::move(assetsDir)), workDir_(std::move(workDir)), level_(level), seed_(seed) {
    // Makes `workDir_` as well, and must come before Play links to the cache. An existing cache is
    // kept.
    fs::create_directories(workDir_ / "atlas-cache");
}

Replay LevelRun::MakeReplay(const std::vector<int>& tapFrames) const {
    Replay r;
    r.level = level_;
    r.seed = seed_;
    // The last entry is taken as the latest tap, so `tapFrames` must ascend. Taps {25, 32} give 32
    // + 120 = 152 frames; no taps give 15 + 120 = 135.
    const int last = tapFrames.empty() ? kStartClickFrame : tapFrames.back();
    r.frameTimes.assign(static_cast<size_t>(last + kTailFrames), kFrameTime);
    auto mouse = [&](int frame, const char* phase) {
        ReplayEvent e;
        e.frame = frame;
        e.kind = ReplayEvent::Kind::Mouse;
        e.phase = phase;
        e.x = 960;
        e.y = 300;
        r.events.push_back(e);
    };
    mouse(kStartClickFrame, "down");
    mouse(kStartClickFrame + 1, "up");
    for (int f : tapFrames) {
        // A tap at 25 is down at 25 and up at 26, so taps need at least two frames between them to
        // keep press and release apart.
        for (int k = 0; k < 2; ++k) {
            ReplayEvent e;
            e.frame = f + k;
            e.kind = ReplayEvent::Kind::Key;
            e.key = "space";
            e.phase = k == 0 ? "down" : "up";
            r.events.push_back(e);
        }
    }
    return r;
}

RunResult LevelRun::ParseResult(const std::string& output) {
    RunResult res;
    std::istringstream in(output);
    // The last matching line wins. Without one, `line` stays empty and the outcome stays Error.
    for (std::string l; std::getline(in, l);)
        if (l.rfind("result: ", 0) == 0) res.line = l;
    // Read into locals first, so a "died" line cut off before its time leaves `res.x` at 0 and the
    // outcome at Error.
    float x = 0;
    int t = 0;
    if (std::sscanf(res.line.c_str(), "result: finished time=%d", &t) == 1) {
        res.outcome = RunResult::Outcome::Finished;
        res.time = t;
    } else if (std::sscanf(res.line.c_str(), "result: died x=%f time=%d", &x, &t) == 2) {
        res.outcome = RunResult::Outcome::Died;
        res.x = x;
        res.time = t;
    } else if (res.line == "result: timeout") {
        res.outcome = RunResult::Outcome::Timeout;
    }
    return res;
}

RunResult LevelRun::Play(const std::vector<int>& tapFrames) {
    ++plays_;
    const Replay replay = MakeReplay(tapFrames);
    const fs::path replayFile = workDir_ / "candidate.replay";
    std::string error;
    if (!replay.Save(replayFile.string(), &error)) throw std::runtime_error(error);

    // A fresh data folder per play (no lives or records carried over); the atlas is painted once.
    const fs::path data = workDir_ / "data";
    // remove_all deletes the "atlas" link itself and doesn't follow it, so the shared cache
    // survives.
    fs::remove_all(data);
    fs::create_directories(data);
    // The target is made absolute because a relative one would be looked up from the folder that
    // holds the link.
    fs::create_directory_symlink(fs::absolute(workDir_ / "atlas-cache"), data / "atlas");

    inchworm::AppOptions o;
    o.headless = true;
    o.level = level_;
    o.replay = replayFile.string();
    o.assetsDir = assetsDir_.string();
    o.dataDir = data.string();
    o.frames = static_cast<int>(replay.frameTimes.size());

    // Each play runs in a child process: the game keeps loaded art and sounds in process-wide
    // libraries, which would pile up over thousands of plays. Its stdout (the result line) goes to
    // a file that is read back.
    const fs::path outFile = workDir_ / "output.txt";
    // Text still in the buffer would be copied by fork and end up in the child's output file too.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("cannot start a play");
    if (child == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) _exit(3);
        dup2(out, STDOUT_FILENO);
        close(out);
        inchworm::RunApp(o);
        // _exit doesn't flush stdio, so without this the result line could be lost. It also skips
        // the exit handlers and static destructors the child took over from the parent.
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    // Once the child has ended its output is complete. The status isn't used; the text alone
    // decides the outcome.
    waitpid(child, &status, 0);

    std::ifstream in(outFile);
    std::stringstream text;
    text << in.rdbuf();
    return ParseResult(text.str());
}

}  // namespace replaysearch
