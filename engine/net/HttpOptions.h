#pragma once
// Limits of one HTTP request.

#include <chrono>
#include <cstddef>

namespace engine {

struct HttpOptions {
  std::chrono::milliseconds connectTimeout{5000};  // to open the connection
  std::chrono::milliseconds totalTimeout{15000};   // for the whole request, connection included
  std::size_t maxBytes = std::size_t{4} << 20;     // a larger answer is an error, never cut short
};

}  // namespace engine
