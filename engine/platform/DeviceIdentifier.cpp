#include "engine/platform/DeviceIdentifier.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/random.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/PlatformError.h"

namespace engine {

namespace {

[[noreturn]] void Unusable(const std::filesystem::path& path, const std::string& reason) {
    std::string message = "device identifier file '" + path.string() + "' is unusable (" + reason +
                          "); it is left untouched because every stored checksum depends on it";
    Log::Error(message);
    throw PlatformError(message);
}

// The file's identifier, or nullopt when there is no file. Anything else is an error.
std::optional<std::string> Read(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        Unusable(path, std::strerror(errno));
    }
    // One byte more than an identifier and its newline tells an over-long file apart.
    char buffer[DeviceIdentifier::kLength + 2];
    size_t size = 0;
    while (size < sizeof buffer) {
        ssize_t n = ::read(fd, buffer + size, sizeof buffer - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            Unusable(path, std::strerror(err));
        }
        if (n == 0) break;
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    std::string id(buffer, size);
    if (!id.empty() && id.back() == '\n') id.pop_back();
    if (!DeviceIdentifier::IsWellFormed(id)) Unusable(path, "not 40 lowercase hex characters");
    return id;
}

std::string Generate() {
    unsigned char bytes[DeviceIdentifier::kLength / 2];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw PlatformError(std::string("cannot read the system's random source: ") + std::strerror(errno));
        got += static_cast<size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += digits[b >> 4];
        id += digits[b & 15];
    }
    return id;
}

}  // namespace

bool DeviceIdentifier::IsWellFormed(std::string_view id) {
    if (id.size() != kLength) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string DeviceIdentifier::LoadOrCreate(const std::filesystem::path& dataDir) {
    const std::filesystem::path path = dataDir / kFileName;
    if (std::optional<std::string> id = Read(path)) return *id;
    std::string fresh = Generate();
    bool created = false;
    try {
        created = AtomicFile::CreateExclusive(path, fresh + "\n");
    } catch (const PlatformError& e) {
        // No identifier was ever stored here, so no stored progress depends on one: the run goes
        // on with an identifier of its own, and nothing it stores will outlive it.
        Log::Warning(std::string("cannot store a device identifier (") + e.what() + "); this run's progress cannot be kept");
        return fresh;
    }
    if (created) {
        Log::Info("made a new device identifier in '" + path.string() + "'");
        return fresh;
    }
    // Another process made one between our read and our create: that one is the identifier.
    if (std::optional<std::string> id = Read(path)) return *id;
    Unusable(path, "it vanished while being created");
}

}  // namespace engine
