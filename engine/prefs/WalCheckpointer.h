#pragma once
// Moves a store's write-ahead log back into the database file on a thread of its own, so the
// fsyncs a checkpoint needs never land in a frame. It uses its own connection and a PASSIVE
// checkpoint, which neither takes the writer's lock nor waits for it: saves go on meanwhile.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace engine {

class WalCheckpointer {
public:
    explicit WalCheckpointer(std::filesystem::path database);
    ~WalCheckpointer();  // finishes a running checkpoint, then stops
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Asks for one checkpoint soon; requests made while one is pending merge. Any thread.
    void Request();

private:
    void Run();

    std::filesystem::path database_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace engine
