#pragma once
// What every fuzz target shares: a scratch folder of its own, a quiet log, and invariant checks
// that stop the run with the broken rule named (libFuzzer then keeps the input as a crash).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace fuzz {

// Aborts with `rule` when `ok` is false; an abort is what libFuzzer records as a crash.
inline void Require(bool ok, std::string_view rule, std::string_view detail = {}) {
    if (ok) return;
    std::fprintf(stderr, "fuzz invariant broken: %.*s\n  %.*s\n", static_cast<int>(rule.size()), rule.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// A folder of this process under the temporary folder, made on first use and removed at exit.
inline const std::filesystem::path& ScratchFolder() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            std::string pattern = (std::filesystem::temp_directory_path() / "inchworm-fuzz-XXXXXX").string();
            Require(mkdtemp(pattern.data()) != nullptr, "scratch folder", pattern);
            path = pattern;
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

// Parsers log what they refuse; a run of millions of inputs keeps stderr for the findings.
inline void QuietLog() { engine::Log::SetStderr(false); }

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// An error meant for a person: names the file, one line.
inline void RequireOneLineNaming(const std::string& message, const std::string& file) {
    Require(!message.empty(), "an error has a message");
    Require(message.find(file) != std::string::npos, "the error names the file", message);
    Require(message.find('\n') == std::string::npos, "the error is one line", message);
}

}  // namespace fuzz
