#include "engine/net/HttpWorker.h"

#include <cstdlib>
#include <unordered_map>

#include "engine/net/CurlLibrary.h"
#include "engine/net/HttpTransfer.h"

namespace engine {

namespace {

std::atomic<HttpWorker*> g_worker{nullptr};

}  // namespace

HttpWorker& HttpWorker::Instance() {
  static HttpWorker worker;
  return worker;
}

HttpWorker::HttpWorker() : thread_([this] { Run(); }) { g_worker.store(this); }

HttpWorker::~HttpWorker() {
  Stop();
  g_worker.store(nullptr);
}

void HttpWorker::StopAtExit() {
  if (HttpWorker* worker = g_worker.load()) worker->Stop();
}

void HttpWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (CURLM* multi = multi_.load()) curl::Load()->multi_wakeup(multi);
  std::lock_guard lock(stopMutex_);
  if (thread_.joinable()) thread_.join();
  if (CURLM* multi = multi_.exchange(nullptr)) {
    curl::Load()->multi_cleanup(multi);
    curl::Load()->global_cleanup();
  }
}

void HttpWorker::Submit(std::shared_ptr<HttpTransfer> transfer) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(transfer));
  }
  // Before the thread has its multi handle it has not looked at the queue yet, or it waits on
  // `changed_` because there is no library.
  changed_.notify_all();
  if (CURLM* multi = multi_.load()) curl::Load()->multi_wakeup(multi);
}

void HttpWorker::FailAll(const std::string& why) {
  std::vector<std::shared_ptr<HttpTransfer>> arrived;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || !pending_.empty(); });
      if (stop_) return;
      arrived.swap(pending_);
    }
    for (auto& t : arrived) t->Fail(why);
    arrived.clear();
  }
}

void HttpWorker::Run() {
  std::string why;
  const curl::Api* api = curl::Load(&why);
  if (!api) return FailAll("no HTTP library: " + why);
  if (api->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return FailAll("the HTTP library did not start");
  CURLM* const multi = api->multi_init();
  if (!multi) {
    api->global_cleanup();
    return FailAll("the HTTP library did not start");
  }
  multi_.store(multi);
  // The libraries curl has just started (OpenSSL) clean up at exit, in the reverse order of
  // registration: this thread must stop, and curl end, before they do.
  std::atexit(&HttpWorker::StopAtExit);
  std::unordered_map<CURL*, std::shared_ptr<HttpTransfer>> active;
  std::vector<std::shared_ptr<HttpTransfer>> arrived;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      arrived.swap(pending_);
    }
    for (auto& t : arrived) {
      if (t->cancelled || !t->Prepare()) continue;
      if (api->multi_add_handle(multi, t->handle()) != CURLM_OK) {
        t->Fail("cannot start a transfer");
        continue;
      }
      active.emplace(t->handle(), std::move(t));
    }
    arrived.clear();

    int running = 0;
    api->multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = api->multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      const auto it = active.find(msg->easy_handle);
      if (it == active.end()) continue;
      api->multi_remove_handle(multi, msg->easy_handle);
      it->second->Complete(msg->data.result);
      active.erase(it);
    }
    // Waits for sockets, for curl's own timers or for Submit/stop; the bound lets dropped requests
    // (which abort through the progress callback) end even on a silent connection.
    api->multi_poll(multi, nullptr, 0, 200, nullptr);
  }
  for (auto& [handle, t] : active) {
    api->multi_remove_handle(multi, handle);
    t->Fail("stopped");
  }
}

}  // namespace engine
