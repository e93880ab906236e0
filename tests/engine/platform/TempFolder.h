/*
 * Gives tests scoped disk space, whole-file reading and writing, and a record of logged problems.
 * TempFolder and LogCapture undo their effect on destruction and cannot be copied, since a copy
 * would undo it twice.
 */
#pragma once
// Test helpers: a fresh folder under the system's temporary folder, removed afterwards, and a
// capture of the engine log's lines.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"

class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the X characters in place, so the string must be writable and
        // afterwards holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "inchworm-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
    // The temporary stream closes when the statement ends, so the content can be read back
    // straight away.
    std::ofstream(path, std::ios::binary) << content;
}

class LogCapture {
public:
    LogCapture() {
        token_ = engine::Log::AddSink([this](engine::Log::Level level, std::string_view message) {
            if (level != engine::Log::Level::Info) lines.emplace_back(message);
        });
    }
    ~LogCapture() { engine::Log::RemoveSink(token_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;  // warnings and errors, in order

private:
    int token_;
};
