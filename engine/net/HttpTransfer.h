#pragma once
// The part of a request shared by the main thread and the worker. The worker writes the result
// fields, then sets `finished` (release); the main thread reads them only after seeing `finished`
// (acquire). `cancelled` and `progress` are the only fields both sides touch while it runs.

#include <atomic>
#include <string>

#include "engine/net/HttpOptions.h"

typedef void CURL;

namespace engine {

class HttpTransfer {
 public:
  HttpTransfer(std::string url, HttpOptions options);
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Worker side: makes the curl handle; false (and finished with an error) when curl refuses.
  bool Prepare();
  CURL* handle() const { return curl_; }
  // Worker side: records how the transfer ended (a CURLcode) and publishes the result.
  void Complete(int curlCode);
  void Fail(std::string error);

  const std::string url;
  const HttpOptions options;
  std::atomic<bool> finished{false};
  std::atomic<bool> cancelled{false};
  std::atomic<float> progress{0.0f};
  std::string body;
  std::string error;
  long responseCode = 0;

 private:
  static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* self);
  static int OnProgress(void* self, long long total, long long now, long long, long long);

  CURL* curl_ = nullptr;
  bool tooLarge_ = false;
  char curlError_[256] = {};
};

}  // namespace engine
