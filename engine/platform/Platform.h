#pragma once
// What the engine needs from the machine it runs on. All static; call from the main thread.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Platform {
public:
    // --- Data folder: where the store, settings, caches and the log live ---
    // "$XDG_DATA_HOME/inchworm" when that variable holds an absolute path, else
    // "$HOME/.local/share/inchworm". Resolved and created (mode 0700) on first use.
    // Throws PlatformError when it cannot be resolved or created.
    static const std::filesystem::path& DataFolder();
    // --data-dir: use `dir` instead. Also forgets the device identifier read from the old folder.
    static void SetDataFolder(std::filesystem::path dir);
    // The folder the environment names, without caching or creating it.
    static std::filesystem::path ResolveDataFolder();

    // --- Device ---
    // 40 lowercase hex characters, made once per data folder (see DeviceIdentifier).
    // Throws PlatformError when the stored one is unreadable; it is never replaced.
    static const std::string& DeviceUniqueIdentifier();
    // "English", "Russian", ... from the locale (see Locale for the mapping).
    static std::string SystemLanguage();
    // Opens an http/https link in the browser; false when refused or not started.
    static bool OpenURL(std::string_view url);
    // Physical memory of the machine and resident memory of this process, in MiB (0 if unknown).
    static long SystemMemoryMB();
    static long ProcessResidentMB();
    // Whether the screen may blank and sleep while the game runs (in engine_platform, over SDL).
    static void SetScreenSleep(bool allowed);

    // --- Engine log ---
    // Adds a log sink appending to DIR/inchworm.log; returns its token for Log::RemoveSink.
    // Throws PlatformError when the file cannot be opened.
    static int OpenLogFile(const std::filesystem::path& dataDir);
};

}  // namespace engine
