#pragma once
// What every fuzz target shares. A target is a set of checks, each of one parser over one input
// (`INCHWORM_FUZZ_CHECK(name, function)`), and, in the clang fuzz build (INCHWORM_FUZZING), the
// libFuzzer entry that picks among them. The ordinary build links the same checks into the
// regression replay, which runs every kept input in regressions/<name>/ through check <name>.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace fuzz {

using Check = std::function<void(std::string_view input)>;

inline std::map<std::string, Check>& Checks() {
    static std::map<std::string, Check> checks;
    return checks;
}

struct Registration {
    Registration(const char* name, Check check) { Checks().emplace(name, std::move(check)); }
};

// A broken rule: under libFuzzer an abort (kept as a crash input); in the replay an exception, so
// the test names the rule and goes on with the next input.
struct InvariantBroken : std::logic_error {
    using std::logic_error::logic_error;
};
inline bool& ThrowOnBrokenRule() {
    static bool on = false;
    return on;
}

inline void Require(bool ok, std::string_view rule, std::string_view detail = {}) {
    if (ok) return;
    std::string message = "fuzz invariant broken: " + std::string(rule);
    if (!detail.empty()) message += "\n  " + std::string(detail.substr(0, 2000));
    if (ThrowOnBrokenRule()) throw InvariantBroken(message);
    std::fprintf(stderr, "%s\n", message.c_str());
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

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// An error meant for a person: names the file, one line.
inline void RequireOneLineNaming(const std::string& message, const std::string& file) {
    Require(!message.empty(), "an error has a message");
    Require(message.find(file) != std::string::npos, "the error names the file", message);
    Require(message.find('\n') == std::string::npos, "the error is one line", message);
}

// Whether `text` is valid UTF-8 of at most `maxChars` code points with no control character
// (unless `controls`): what a label may show or a nickname may hold. Written apart from the
// game's own decoders.
inline bool ShowableUtf8(std::string_view text, int maxChars, bool controls = false) {
    int chars = 0;
    for (size_t i = 0; i < text.size(); ++chars) {
        const auto b = static_cast<unsigned char>(text[i]);
        const size_t len = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (len == 0 || i + len > text.size()) return false;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (!controls && (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))) return false;
        i += len;
    }
    return chars <= maxChars;
}

}  // namespace fuzz

#define INCHWORM_FUZZ_JOIN2(a, b) a##b
#define INCHWORM_FUZZ_JOIN(a, b) INCHWORM_FUZZ_JOIN2(a, b)
// Registers `function` (void(std::string_view)) as the check named `name`.
#define INCHWORM_FUZZ_CHECK(name, function) \
    static const ::fuzz::Registration INCHWORM_FUZZ_JOIN(fuzzCheck, __LINE__)(name, function)

#ifdef INCHWORM_FUZZING
// The libFuzzer entry of a target of one check.
#define INCHWORM_FUZZ_ENTRY(function)                                          \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        ::fuzz::QuietLog();                                                    \
        function(::fuzz::Text(data, size));                                    \
        return 0;                                                              \
    }
// The libFuzzer entry of a target of several checks: the first byte picks one, the rest is its input.
#define INCHWORM_FUZZ_ENTRY_PICK(...)                                                              \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {                     \
        using Fn = void (*)(std::string_view);                                                     \
        static constexpr Fn checks[] = {__VA_ARGS__};                                              \
        if (size == 0) return 0;                                                                   \
        ::fuzz::QuietLog();                                                                        \
        checks[data[0] % (sizeof checks / sizeof checks[0])](::fuzz::Text(data + 1, size - 1)); \
        return 0;                                                                                  \
    }
#else
#define INCHWORM_FUZZ_ENTRY(function)
#define INCHWORM_FUZZ_ENTRY_PICK(...)
#endif
