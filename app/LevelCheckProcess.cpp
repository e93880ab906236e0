/*
 * Runs a program as a child process and turns what it prints into one result line, without making
 * the caller wait. Start ties the child's standard output to a pipe and hands the pid and the read
 * end to the new object. The owner then calls Poll again and again: it answers false while the
 * child runs, and true once, on the call that finds it gone. Drain moves the waiting bytes into
 * output_, which Poll searches at the end.
 */
#include "app/LevelCheckProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace inchworm {

std::unique_ptr<LevelCheckProcess> LevelCheckProcess::Start(const std::filesystem::path& program, const std::string& assetsDir,
                                                            const std::filesystem::path& levelFile, std::string& error) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate does not inherit close-on-exec, so the child keeps its standard output while
    // both original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Arguments as a list, never through a shell: the file name is passed as it is.
    std::vector<std::string> args = {program.string(), "--headless", "--assets", assetsDir, "--level-file", levelFile.string(), "--bot"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's write end is closed as well: while it stayed open, reading could never reach
    // the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        error = "cannot start " + program.string() + ": " + std::strerror(rc);
        return nullptr;
    }
    ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<LevelCheckProcess>(new LevelCheckProcess(pid, pipeFds[0]));
}

LevelCheckProcess::~LevelCheckProcess() {
    // finished_ means waitpid has already collected the child, so its pid may belong to another
    // process by now and must not be signalled.
    if (!finished_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
}

void LevelCheckProcess::Drain() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n > 0) {
            // Beyond the cap bytes are still read but dropped, so a talkative child does not get
            // stuck on a full pipe.
            if (output_.size() < kMaxOutputBytes) output_.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
}

bool LevelCheckProcess::Poll(std::string& resultLine) {
    if (finished_) return false;
    Drain();
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0) return false;
    finished_ = true;
    // Picks up what the child wrote between the first drain and its exit.
    Drain();
    // The checker's own line, else why there is none.
    for (size_t at = 0; at < output_.size();) {
        // A last line without a newline ends at the end of the text; of several result lines the
        // last one wins.
        const size_t end = std::min(output_.find('\n', at), output_.size());
        const std::string line = output_.substr(at, end - at);
        if (line.rfind("result:", 0) == 0) resultLine = line;
        at = end + 1;
    }
    if (resultLine.empty()) {
        resultLine = WIFEXITED(status) ? "Check failed: the checker exited with " + std::to_string(WEXITSTATUS(status))
                                       : "Check failed: the checker stopped";
    }
    return true;
}

}  // namespace inchworm
