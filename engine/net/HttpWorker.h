#pragma once
// The one thread that runs every transfer, all at once, through a curl multi handle. It starts with
// the first request and stops (ending what is still running) when the program exits.

#include <memory>
#include <mutex>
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

  CURLM* multi_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<HttpTransfer>> pending_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace engine
