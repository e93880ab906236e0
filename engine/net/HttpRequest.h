#pragma once
// One HTTP request as the main thread sees it. The worker fills a shared transfer and never touches
// this object; the result moves over when the main thread asks isDone() and the transfer has ended.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

class HttpTransfer;

class HttpRequest {
 public:
  explicit HttpRequest(std::shared_ptr<HttpTransfer> transfer);
  ~HttpRequest();  // cancels the transfer when it is still running
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // True once the request has ended, with or without error. Never blocks.
  bool isDone();
  // Share of the answer received, 0 to 1 (0 while the size is unknown); 1 when done.
  float progress() const;
  // Empty when the request succeeded; otherwise why not: no connection, a timeout, an HTTP status
  // of 400 or more, an answer over the size limit. Valid once isDone().
  const std::string& error() const { return error_; }
  // The answer body as text and as bytes (the same storage). Valid once isDone().
  const std::string& text() const { return body_; }
  std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
  }
  // The HTTP status, 0 when no answer came.
  long responseCode() const { return responseCode_; }
  const std::string& url() const { return url_; }

 private:
  std::shared_ptr<HttpTransfer> transfer_;
  std::string url_;
  bool done_ = false;
  std::string error_;
  std::string body_;
  long responseCode_ = 0;
};

}  // namespace engine
