#include "engine/net/HttpWorker.h"

#include <unordered_map>

#include "engine/net/CurlLibrary.h"
#include "engine/net/HttpTransfer.h"

namespace engine {

HttpWorker& HttpWorker::Instance() {
  static HttpWorker worker;
  return worker;
}

HttpWorker::HttpWorker() {
  // Started here, before this object's own exit-time destructor is registered: the libraries curl
  // starts (OpenSSL) then clean up at exit only after the thread has stopped and curl has ended.
  std::string why;
  if (const curl::Api* api = curl::Load(&why)) {
    if (api->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {
      multi_ = api->multi_init();
      if (!multi_) api->global_cleanup();
    }
    if (!multi_) why = "it did not start";
  }
  failure_ = multi_ ? "" : "no HTTP library: " + why;
  thread_ = std::thread([this] { Run(); });
}

HttpWorker::~HttpWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (multi_) curl::Load()->multi_wakeup(multi_);
  thread_.join();
  if (multi_) {
    curl::Load()->multi_cleanup(multi_);
    curl::Load()->global_cleanup();
  }
}

void HttpWorker::Submit(std::shared_ptr<HttpTransfer> transfer) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(transfer));
  }
  if (multi_) curl::Load()->multi_wakeup(multi_);
  else changed_.notify_all();  // the thread that fails every request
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
  if (!multi_) return FailAll(failure_);
  const curl::Api* api = curl::Load();
  CURLM* const multi = multi_;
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
