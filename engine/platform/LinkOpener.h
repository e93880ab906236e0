#pragma once
// Opens a web link in the user's browser through xdg-open, started directly (posix_spawnp, no
// shell, the link as one argument) so no character of the link is ever interpreted. Only
// http and https links of at most kMaxLength printable ASCII characters are opened.
#include <cstddef>
#include <string_view>

namespace engine {

class LinkOpener {
public:
    static constexpr size_t kMaxLength = 2048;

    // Starts the opener and returns at once; false (and one log line) when the link is refused or
    // the opener cannot be started.
    static bool Open(std::string_view url);

    static bool IsOpenable(std::string_view url);
};

}  // namespace engine
