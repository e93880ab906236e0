#pragma once
// The preference store cannot be opened. `Busy` means another process holds the file (a second
// copy of the game is running); the file is left exactly as it is. `Failure` is anything else
// that is not a damaged file (no permission, disk full, I/O error); that file is left alone too.
#include <stdexcept>
#include <string>

namespace engine {

class PrefsError : public std::runtime_error {
public:
    enum class Kind { Busy, Failure };

    PrefsError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace engine
