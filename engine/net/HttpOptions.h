#pragma once
// Limits of one HTTP request.

#include <chrono>
#include <cstddef>
#include <string>

namespace engine {

struct HttpOptions {
  std::chrono::milliseconds connectTimeout{5000};  // to open the connection
  std::chrono::milliseconds totalTimeout{15000};   // for the whole request, connection included
  std::size_t maxBytes = std::size_t{4} << 20;     // a larger answer is an error, never cut short
  // When set ("text/plain"), an answer of another media type is an error: a captive portal's page
  // is no answer. An answer without a type is taken.
  std::string mediaType;
};

}  // namespace engine
