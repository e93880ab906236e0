#pragma once
// The device's unique identifier: 40 lowercase hex characters in the file "device-id" of the data
// folder, made once from the system's random source. Every stored checksum mixes it in, so a
// file that exists but cannot be read, or holds anything else, is an error, never replaced.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class DeviceIdentifier {
public:
    static constexpr size_t kLength = 40;
    static constexpr const char* kFileName = "device-id";

    // The identifier stored in `dataDir`, made and written durably first when there is none; one
    // that cannot be written (a read-only folder) serves this run only, with one log line.
    // Throws PlatformError naming the file when it exists but is unreadable or malformed.
    static std::string LoadOrCreate(const std::filesystem::path& dataDir);

    // True for exactly kLength characters of 0-9 a-f.
    static bool IsWellFormed(std::string_view id);
};

}  // namespace engine
