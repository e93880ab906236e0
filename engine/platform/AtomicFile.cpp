/*
 * Write and CreateExclusive share WriteTemporary before the naming step and SyncFolder after it,
 * and differ in that step alone: rename() replaces an existing file, link() refuses one. The
 * temporary file lies beside the target because neither call works across file systems. Failures
 * leave as PlatformError through Fail.
 */
#include "engine/platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "engine/platform/PlatformError.h"

namespace engine {

namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const char* what, int err) {
    throw PlatformError(std::string("cannot ") + what + " '" + path.string() + "': " + std::strerror(err));
}

// Writes the content to a fresh temporary file beside `path`, flushed to the disk; returns its name.
std::filesystem::path WriteTemporary(const std::filesystem::path& path, std::string_view content) {
    // The process id keeps processes apart and the atomic counter keeps threads and repeated calls
    // apart: process 812 writing "save" uses "save.tmp.812.0", then "save.tmp.812.1".
    static std::atomic<unsigned> counter{0};
    std::filesystem::path tmp = path;
    tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    // O_EXCL fails on a leftover of the same name instead of writing into it. The 0600 mode stays
    // with the file when it takes its final name.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) Fail(tmp, "create", errno);
    size_t done = 0;
    // write() may take less than asked: if 4 of 10 bytes go out, the next call starts at offset 4.
    // Empty content skips the loop and gives an empty file.
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close() and unlink() may overwrite errno.
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            Fail(tmp, "write", err);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        Fail(tmp, "flush", err);
    }
    ::close(fd);
    return tmp;
}

void SyncFolder(const std::filesystem::path& path) {
    std::filesystem::path dir = path.parent_path();
    // A bare file name has an empty parent path, which open() would reject; its folder is the
    // current one.
    if (dir.empty()) dir = ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Fail(dir, "open folder", errno);
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    if (rc != 0) Fail(dir, "flush folder", err);
}

}  // namespace

void AtomicFile::Write(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::path tmp = WriteTemporary(path, content);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        Fail(path, "replace", err);
    }
    SyncFolder(path);
}

bool AtomicFile::CreateExclusive(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::path tmp = WriteTemporary(path, content);
    // link() refuses an existing name, unlike rename(), so a file made by someone else survives.
    int rc = ::link(tmp.c_str(), path.c_str());
    // The temporary name goes whatever link() returned; on success the content lives on under the
    // final name.
    int err = errno;
    ::unlink(tmp.c_str());
    if (rc != 0) {
        if (err == EEXIST) return false;
        Fail(path, "create", err);
    }
    SyncFolder(path);
    return true;
}

}  // namespace engine
