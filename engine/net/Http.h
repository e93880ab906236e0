#pragma once
// HTTP GET requests that run off the main thread.
//
//   auto req = engine::Http::Get(url);          // returns at once; the request runs on a worker
//   ... each frame: if (req->isDone()) use req->error(), req->text(), req->bytes()
//   co_await engine::Wait(req);                  // or wait for it from a routine (HttpWait.h)
//
// Requests dropped before they finish are cancelled.

#include <memory>
#include <string>
#include <string_view>

#include "engine/net/HttpOptions.h"
#include "engine/net/HttpRequest.h"

namespace engine {

class Http {
 public:
  // Starts a GET request (http and https only).
  static std::shared_ptr<HttpRequest> Get(std::string url, HttpOptions options = {});

  // Opens the HTTP library and starts the request thread now rather than at the first request:
  // some 15 ms that a worker can spend while the main thread starts the window. Any thread.
  static void Prepare();

  // Percent-encodes a query value: everything but letters, digits and "-_.~" becomes %XX
  // (a space too, so "+" and " " never mix up).
  static std::string Escape(std::string_view value);
};

}  // namespace engine
