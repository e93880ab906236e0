#pragma once
// Owns every running routine, in the order they were started, and resumes those whose wait is
// over. Stopping a routine that is executing right now takes effect when it next suspends.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class RoutineScheduler {
public:
    static RoutineScheduler& Current();

    RoutineScheduler();
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine, uint64_t parent = 0);
    void Stop(RoutineHandle h);
    bool IsAlive(RoutineHandle h) const { return bySerial_.count(h.serial) != 0; }
    void Tick();  // once per frame: resume every routine whose wait is over
    size_t count() const { return bySerial_.size(); }
    Component* OwnerOf(uint64_t serial) const;

private:
    struct Record {
        Routine::Handle h;
        Component* owner = nullptr;
        uint64_t serial = 0;
        uint64_t parent = 0;
        bool running = false;
        bool stopped = false;
    };
    bool Ready(const Record& r) const;
    void Resume(Record& r);
    void Finish(Record& r);

    std::vector<std::unique_ptr<Record>> records_;  // start order; finished ones wait for compaction
    std::unordered_map<uint64_t, Record*> bySerial_;
    uint64_t nextSerial_ = 1;
    size_t holes_ = 0;
    RoutineScheduler* previous_ = nullptr;
};

}  // namespace engine
