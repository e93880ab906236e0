#pragma once
// The engine log's file: one line per message, appended to a file in the data folder with a time
// stamp and level. Each line goes out in one write(), so a crash loses at most the line being
// written and lines from several threads never interleave. A file grown past kMaxBytes is renamed
// to "<name>.old" when opened, so the log stays bounded across runs.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {

class LogFile {
public:
    static constexpr std::uintmax_t kMaxBytes = 4u << 20;  // 4 MiB

    // Throws PlatformError when the file cannot be opened for appending.
    explicit LogFile(const std::filesystem::path& path);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Write(Log::Level level, std::string_view message);

private:
    std::mutex mutex_;
    int fd_ = -1;
};

}  // namespace engine
