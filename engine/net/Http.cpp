/*
 * Starts GET requests by sharing one transfer between the caller's HttpRequest and the worker, and
 * percent-encodes query values.
 */
#include "engine/net/Http.h"

#include "engine/net/HttpTransfer.h"
#include "engine/net/HttpWorker.h"

namespace engine {

std::shared_ptr<HttpRequest> Http::Get(std::string url, HttpOptions options) {
  auto transfer = std::make_shared<HttpTransfer>(std::move(url), options);
  auto request = std::make_shared<HttpRequest>(transfer);
  // Comes last because it gives away this function's pointer; the request already holds its own.
  HttpWorker::Instance().Submit(std::move(transfer));
  return request;
}

void Http::Prepare() { HttpWorker::Instance(); }

std::string Http::Escape(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '~';
    if (plain) {
      out += ch;
    } else {
      // Works byte by byte: a space (0x20) becomes %20, and the two UTF-8 bytes C3 A9 become
      // %C3%A9.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace engine
