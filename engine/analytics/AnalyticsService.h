#pragma once
// The analytics service: custom events (a name and a table of typed values) for the current user,
// written as JSON lines to a file in the data folder.
//
//   engine::AnalyticsService service(dataDir / "analytics.jsonl");
//   engine::AnalyticsService::SetCurrent(&service);
//   engine::AnalyticsService::Current()->CustomEvent("LevelPassed", {{"LevelNum", 3}});
//
// One line per event: {"time": local ISO 8601 with offset, "user": ..., "event": ..., "params": {...}}
// (integers as numbers, text as strings). The caller's thread only enqueues; a writer thread appends.
// When the bounded queue is full the oldest event is dropped and the next line carries "dropped": n.
// The file is owner-only and rotated at kRotateBytes (one ".1" kept). Write failures drop the line.
#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class AnalyticsService {
public:
    using Value = std::variant<int64_t, double, bool, std::string>;
    using Params = std::vector<std::pair<std::string, Value>>;

    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr uintmax_t kRotateBytes = uintmax_t{4} << 20;
    static constexpr size_t kDefaultQueue = 4096;   // events waiting for the writer

    struct Options {
        size_t queueCapacity = kDefaultQueue;
        std::chrono::microseconds writeDelay{0};    // benchmarks: a slow disk, per line
    };

    explicit AnalyticsService(std::filesystem::path file);
    AnalyticsService(std::filesystem::path file, Options options);
    ~AnalyticsService();  // writes what is queued, then stops the writer
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // The service of this run; none (nullptr) drops every event.
    static AnalyticsService* Current();
    static void SetCurrent(AnalyticsService* service);

    void SetUserId(std::string id);
    // A custom event for the current user. Never blocks on the file.
    void CustomEvent(std::string name, Params params);
    // A line of an outside service's stand-in: {"time": ..., "service": ..., "event": ...}.
    void ServiceEvent(std::string service, std::string event);

    // Blocks until every event queued so far is written (tests, shutdown).
    void Flush();
    uint64_t droppedTotal() const;

    const std::filesystem::path& path() const { return file_; }

private:
    struct Entry {
        std::chrono::system_clock::time_point time;
        std::string user;        // empty for service lines
        std::string service;     // set for service lines
        std::string event;
        Params params;
    };

    void Push(Entry entry);
    void Run();
    void WriteLine(const std::string& line);

    std::filesystem::path file_;
    Options options_;
    std::string user_;

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Entry> queue_;
    uint64_t droppedPending_ = 0, droppedTotal_ = 0;
    uint64_t pushed_ = 0, written_ = 0;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace engine
