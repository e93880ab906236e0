/*
 * Answers questions about the machine from the environment, sysconf and /proc, and hands device,
 * locale, link and log work to helper classes. Two function-local statics hold the state: the data
 * folder and the device identifier. The identifier is loaded from the data folder, so asking for
 * it resolves and creates that folder first. Replacing the folder clears the identifier, which
 * keeps the pair consistent.
 */
#include "engine/platform/Platform.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <pwd.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/DeviceIdentifier.h"
#include "engine/platform/LinkOpener.h"
#include "engine/platform/Locale.h"
#include "engine/platform/LogFile.h"
#include "engine/platform/PlatformError.h"

namespace engine {

namespace {

std::optional<std::filesystem::path>& DataFolderSlot() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}

std::optional<std::string>& DeviceIdSlot() {
    static std::optional<std::string> id;
    return id;
}

long PageSizeBytes() { return ::sysconf(_SC_PAGESIZE); }

}  // namespace

std::filesystem::path Platform::ResolveDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules say a relative value is to be ignored.
    if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "inchworm";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        // Without a usable HOME the password database supplies the home directory: /home/u gives
        // /home/u/.local/share/inchworm.
        const passwd* entry = ::getpwuid(::getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/')
        throw PlatformError("cannot find the data folder: neither XDG_DATA_HOME nor HOME is an absolute path");
    return std::filesystem::path(home) / ".local" / "share" / "inchworm";
}

const std::filesystem::path& Platform::DataFolder() {
    auto& folder = DataFolderSlot();
    if (!folder) folder = ResolveDataFolder();
    // Runs on each call, so a folder deleted during the run is created again; an existing folder
    // is no error.
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    if (ec) throw PlatformError("cannot create the data folder '" + folder->string() + "': " + ec.message());
    if (!std::filesystem::is_directory(*folder, ec))
        throw PlatformError("the data folder '" + folder->string() + "' is not a folder");
    return *folder;
}

void Platform::SetDataFolder(std::filesystem::path dir) {
    DataFolderSlot() = std::filesystem::absolute(dir);
    // This destroys the stored string, so references from DeviceUniqueIdentifier() end here.
    DeviceIdSlot().reset();
}

const std::string& Platform::DeviceUniqueIdentifier() {
    auto& id = DeviceIdSlot();
    if (!id) id = DeviceIdentifier::LoadOrCreate(DataFolder());
    return *id;
}

std::string Platform::SystemLanguage() { return Locale::SystemLanguage(); }

bool Platform::OpenURL(std::string_view url) { return LinkOpener::Open(url); }

long Platform::SystemMemoryMB() {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    if (pages <= 0) return 0;
    // Widened before multiplying so that a 32-bit long cannot overflow: 4194304 pages of 4096
    // bytes give 16384.
    return static_cast<long>(static_cast<long long>(pages) * PageSizeBytes() / (1024 * 1024));
}

long Platform::ProcessResidentMB() {
    // The first two fields are total and resident size, both in pages.
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return static_cast<long>(resident * PageSizeBytes() / (1024 * 1024));
}

int Platform::OpenLogFile(const std::filesystem::path& dataDir) {
    // The sink's lambda shares ownership, so the log stays open as long as a copy of the lambda
    // exists.
    auto file = std::make_shared<LogFile>(dataDir / "inchworm.log");
    return Log::AddSink([file](Log::Level level, std::string_view message) { file->Write(level, message); });
}

}  // namespace engine
