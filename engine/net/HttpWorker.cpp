#include "engine/net/HttpWorker.h"

#include <curl/curl.h>

#include <unordered_map>

#include "engine/net/HttpTransfer.h"

namespace engine {

HttpWorker& HttpWorker::Instance() {
  static HttpWorker worker;
  return worker;
}

HttpWorker::HttpWorker() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
  thread_ = std::thread([this] { Run(); });
}

HttpWorker::~HttpWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  curl_multi_wakeup(multi_);
  thread_.join();
  curl_multi_cleanup(multi_);
  curl_global_cleanup();
}

void HttpWorker::Submit(std::shared_ptr<HttpTransfer> transfer) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(transfer));
  }
  curl_multi_wakeup(multi_);
}

void HttpWorker::Run() {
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
      if (curl_multi_add_handle(multi_, t->handle()) != CURLM_OK) {
        t->Fail("cannot start a transfer");
        continue;
      }
      active.emplace(t->handle(), std::move(t));
    }
    arrived.clear();

    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      const auto it = active.find(msg->easy_handle);
      if (it == active.end()) continue;
      curl_multi_remove_handle(multi_, msg->easy_handle);
      it->second->Complete(msg->data.result);
      active.erase(it);
    }
    // Waits for sockets, for curl's own timers or for Submit/stop; the bound lets dropped requests
    // (which abort through the progress callback) end even on a silent connection.
    curl_multi_poll(multi_, nullptr, 0, 200, nullptr);
  }
  for (auto& [handle, t] : active) {
    curl_multi_remove_handle(multi_, handle);
    t->Fail("stopped");
  }
}

}  // namespace engine
