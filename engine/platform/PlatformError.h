#pragma once
// A platform resource the engine cannot run without is unusable: the data folder, the device
// identifier, a file that must be written durably. The message names the file and the reason.
#include <stdexcept>

namespace engine {

class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
