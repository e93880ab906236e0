/*
 * Open checks the link with IsOpenable, starts xdg-open on a copy of it and leaves the child
 * process to a detached thread. A true result means that the program was started, not that a page
 * was shown.
 */
#include "engine/platform/LinkOpener.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool LinkOpener::IsOpenable(std::string_view url) {
    if (url.size() > kMaxLength) return false;
    size_t rest;
    if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else
        return false;
    if (url.size() == rest) return false;  // no host
    // Where char is signed, bytes above 127 are negative and fail the first test; where it is
    // unsigned, they fail the second.
    for (char c : url)
        if (c <= ' ' || c > '~') return false;  // controls, spaces and non-ASCII must arrive encoded
    return true;
}

bool LinkOpener::Open(std::string_view url) {
    if (!IsOpenable(url)) {
        Log::Warning("refused to open a link that is not a plain http or https address");
        return false;
    }
    // argv needs writable, null-terminated strings, and a string_view promises neither.
    std::string link(url);
    char program[] = "xdg-open";
    char* argv[] = {program, link.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message is made from rc, not errno.
    int rc = ::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Warning(std::string("cannot start xdg-open: ") + std::strerror(rc));
        return false;
    }
    // Reap the opener when it ends so it leaves no zombie; nothing waits for it.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace engine
