/*
 * Callers push timed entries onto a bounded queue, and one writer thread turns them into JSON
 * lines and appends them to the file. The mutex guards the queue, the counters and the stop flag,
 * and is released while lines are written. One condition variable wakes the writer for entries or
 * the stop, the other tells Flush that the written count has moved.
 */
#include "engine/analytics/AnalyticsService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

AnalyticsService*& CurrentSlot() {
    static AnalyticsService* current = nullptr;
    return current;
}

// 2026-12-25T07:15:03+01:00
std::string LocalIso8601(std::chrono::system_clock::time_point t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&secs, &local);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &local);
    const std::string s(buf);
    if (s.size() < 5) return s;
    return s.substr(0, s.size() - 2) + ":" + s.substr(s.size() - 2);  // +0100 -> +01:00
}

}  // namespace

AnalyticsService::AnalyticsService(std::filesystem::path file) : AnalyticsService(std::move(file), Options{}) {}

AnalyticsService::AnalyticsService(std::filesystem::path file, Options options)
    : file_(std::move(file)), options_(options) {
    // With capacity 0, Push would pop from an empty queue, which is undefined behaviour.
    if (options_.queueCapacity == 0) options_.queueCapacity = 1;
    // Started once the options are final; writer_ is also the last member declared, so the others
    // exist before Run uses them.
    writer_ = std::thread([this] { Run(); });
}

AnalyticsService::~AnalyticsService() {
    {
        // Set under the mutex, so the writer cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // Run empties the queue before it returns, so the members must stay alive until this join
    // ends.
    writer_.join();
    if (CurrentSlot() == this) CurrentSlot() = nullptr;
}

AnalyticsService* AnalyticsService::Current() { return CurrentSlot(); }
void AnalyticsService::SetCurrent(AnalyticsService* service) { CurrentSlot() = service; }

// user_ is outside the mutex, so call this from the thread that calls CustomEvent.
void AnalyticsService::SetUserId(std::string id) { user_ = std::move(id); }

void AnalyticsService::CustomEvent(std::string name, Params params) {
    // Time and user are taken now, so a later SetUserId does not relabel events still queued.
    Push({std::chrono::system_clock::now(), user_, {}, std::move(name), std::move(params)});
}

void AnalyticsService::ServiceEvent(std::string service, std::string event) {
    Push({std::chrono::system_clock::now(), {}, std::move(service), std::move(event), {}});
}

void AnalyticsService::Push(Entry entry) {
    {
        std::lock_guard lock(mutex_);
        // With capacity 2 and a, b waiting, pushing c drops a and keeps b and c. Then pushed_ is
        // 3, and written_ goes from 1 for the drop to 3 after the batch.
        if (queue_.size() >= options_.queueCapacity) {
            queue_.pop_front();
            ++droppedPending_;
            ++droppedTotal_;
            ++written_;  // the dropped one counts as handled for Flush
        }
        queue_.push_back(std::move(entry));
        ++pushed_;
    }
    wake_.notify_one();
}

void AnalyticsService::Flush() {
    std::unique_lock lock(mutex_);
    // The target is fixed here, so events pushed later do not prolong the wait.
    const uint64_t target = pushed_;
    idle_.wait(lock, [&] { return written_ >= target; });
}

uint64_t AnalyticsService::droppedTotal() const {
    std::lock_guard lock(mutex_);
    return droppedTotal_;
}

void AnalyticsService::Run() {
    std::deque<Entry> batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and everything is written
        // The whole queue in one step, so the callers' thread meets the lock free almost always.
        batch.swap(queue_);
        // Taken together with the batch: after 3 drops its first line carries "dropped": 3 and the
        // others carry nothing.
        uint64_t dropped = std::exchange(droppedPending_, 0);
        lock.unlock();

        const size_t count = batch.size();
        for (Entry& e : batch) {
            // ordered_json keeps the keys in the order they are set; plain json would sort them.
            nlohmann::ordered_json line;
            line["time"] = LocalIso8601(e.time);
            if (!e.service.empty()) {
                line["service"] = e.service;
                line["event"] = e.event;
            } else {
                line["user"] = e.user;
                line["event"] = e.event;
                nlohmann::ordered_json params = nlohmann::ordered_json::object();
                for (const auto& [key, value] : e.params)
                    std::visit([&, &key = key](const auto& v) { params[key] = v; }, value);
                line["params"] = std::move(params);
            }
            if (dropped > 0) line["dropped"] = std::exchange(dropped, 0);
            // Invalid UTF-8 in a caller's text becomes U+FFFD instead of losing the line.
            WriteLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
            if (options_.writeDelay.count() > 0) std::this_thread::sleep_for(options_.writeDelay);
        }
        // The next swap hands this deque to the callers as their queue, so leftovers would be
        // written twice.
        batch.clear();

        lock.lock();
        written_ += count;
        idle_.notify_all();
    }
}

void AnalyticsService::WriteLine(const std::string& line) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file_, ec);
    // The new line counts too: at 4,194,300 bytes a 10-byte line rotates first. A missing file
    // sets ec and skips this.
    if (!ec && size + line.size() > kRotateBytes) {
        std::filesystem::path old = file_;
        old += ".1";
        std::filesystem::rename(file_, old, ec);
    }
    // Opened anew for each line, so after a rotation O_CREAT starts the next file.
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::fchmod(fd, 0600);  // a file made by an older build keeps no wider mode
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace engine
