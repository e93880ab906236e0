#pragma once
// The level checker run from the editor's "Check" button: this program again, in a child process,
// as `inchworm --headless --level-file FILE --bot`, with its standard output read without
// blocking the editor's frames.
#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>

#include "game/scenes/EditorSession.h"

namespace inchworm {

class LevelCheckProcess : public LevelCheckRun {
public:
    static constexpr size_t kMaxOutputBytes = 64 * 1024;

    // Starts the check of `levelFile`; none, with the reason in `error`, when it cannot start.
    static std::unique_ptr<LevelCheckProcess> Start(const std::filesystem::path& program, const std::string& assetsDir,
                                                    const std::filesystem::path& levelFile, std::string& error);
    ~LevelCheckProcess() override;  // a check still running is stopped

    bool Poll(std::string& resultLine) override;

private:
    LevelCheckProcess(pid_t pid, int out) : pid_(pid), out_(out) {}
    void Drain();

    pid_t pid_;
    int out_;
    std::string output_;
    bool finished_ = false;
};

}  // namespace inchworm
