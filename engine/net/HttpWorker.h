#pragma once
// The one thread that runs every transfer, all at once, through a curl multi handle. It starts with
// the first request (or Http::Prepare), opening libcurl, and stops (ending what is still running)
// when the program exits.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef void CURLM;

namespace engine {

class HttpTransfer;

class HttpWorker {
 public:
  static HttpWorker& Instance();
  void Submit(std::shared_ptr<HttpTransfer> transfer);

 private:
  HttpWorker();
  ~HttpWorker();
  void Run();
  // Without the library every request fails with the reason, until the program exits.
  void FailAll(const std::string& why);

  CURLM* multi_ = nullptr;  // none when the library cannot be had
  std::string failure_;     // then, why
  std::mutex mutex_;
  std::condition_variable changed_;  // a request or the stop, for a thread without the library
  std::vector<std::shared_ptr<HttpTransfer>> pending_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace engine
