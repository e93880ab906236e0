#pragma once
// The one thread that runs every transfer, all at once, through a curl multi handle. It starts with
// the first request, opens libcurl itself (so that nobody waits for the loading), and stops (ending
// what is still running) when the program exits.

#include <atomic>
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
  // Ends the thread and curl; once, whoever comes first: the exit handler that the thread
  // registers once curl is up, or the destructor.
  void Stop();
  static void StopAtExit();
  // Without the library every request fails with the reason, until the program exits.
  void FailAll(const std::string& why);

  std::atomic<CURLM*> multi_{nullptr};  // set once the thread has opened the library
  std::mutex mutex_;
  std::mutex stopMutex_;
  std::condition_variable changed_;  // a request or the stop, for a thread without curl's wake-up
  std::vector<std::shared_ptr<HttpTransfer>> pending_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace engine
