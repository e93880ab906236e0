/*
 * The constructor moves an oversized log aside and opens the file for appending; Write then
 * formats each message into one string and sends it out under the mutex.
 */
#include "engine/platform/LogFile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "engine/platform/PlatformError.h"

namespace engine {

LogFile::LogFile(const std::filesystem::path& path) {
    std::error_code ec;
    // On failure, as when no file exists yet, file_size returns the largest uintmax_t, which
    // passes the size test, so ec must be checked as well. A failed rename is ignored and logging
    // goes on in the same file.
    if (std::filesystem::file_size(path, ec) > kMaxBytes && !ec) {
        std::filesystem::path old = path;
        old += ".old";
        std::filesystem::rename(path, old, ec);
    }
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd_ < 0) throw PlatformError("cannot open log file '" + path.string() + "': " + std::strerror(errno));
}

LogFile::~LogFile() {
    if (fd_ >= 0) ::close(fd_);
}

void LogFile::Write(Log::Level level, std::string_view message) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // localtime_r fills the caller's own buffer, so threads can format their stamps before taking
    // the lock.
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char stamp[40];
    size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03d ", static_cast<int>(millis));

    const char* tag = level == Log::Level::Error ? "[error] " : level == Log::Level::Warning ? "[warning] " : "[info] ";
    std::string line;
    line.reserve(64 + message.size());
    line += stamp;
    line += tag;
    line += message;
    line += '\n';

    // Held over the whole loop, so when write() takes only part of a line, no other thread's line
    // gets in before the rest.
    std::lock_guard lock(mutex_);
    size_t done = 0;
    while (done < line.size()) {
        ssize_t w = ::write(fd_, line.data() + done, line.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;  // a log that cannot be written must not take the game down
        done += static_cast<size_t>(w);
    }
}

}  // namespace engine
