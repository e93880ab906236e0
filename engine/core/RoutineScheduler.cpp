/*
 * Runs coroutines, each with its own record. Start runs a routine at once to its first suspension;
 * after that Tick asks Ready whether the wait stored in its promise is over, and Resume carries it
 * on. Resume and Stop hand an ended routine to Finish, which destroys the coroutine and may resume
 * a parent waiting on it.
 */
#include "engine/core/RoutineScheduler.h"

#include <cassert>

#include "engine/core/Time.h"

namespace engine {
namespace {
RoutineScheduler* g_current = nullptr;
// Frame times are floats summed into the clocks, so a wait of exactly n frames can fall a hair
// short of its end; 10 µs is far below any frame and far above that rounding.
constexpr double kTimeSlack = 1e-5;
}

RoutineScheduler& RoutineScheduler::Current() {
    assert(g_current && "no engine is running");
    return *g_current;
}

// Schedulers nest: the newest is current and its destructor brings back the one before, so they
// must go in reverse order of creation.
RoutineScheduler::RoutineScheduler() : previous_(g_current) { g_current = this; }

RoutineScheduler::~RoutineScheduler() {
    for (auto& r : records_)
        if (r->h) r->h.destroy();
    g_current = previous_;
}

Component* RoutineScheduler::OwnerOf(uint64_t serial) const {
    auto it = bySerial_.find(serial);
    return it == bySerial_.end() ? nullptr : it->second->owner;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, uint64_t parent) {
    if (!routine.valid()) return {};
    auto rec = std::make_unique<Record>();
    rec->h = routine.Release();
    rec->owner = owner;
    rec->serial = nextSerial_++;
    rec->parent = parent;
    rec->h.promise().serial = rec->serial;
    Record& r = *rec;
    bySerial_[r.serial] = &r;
    records_.push_back(std::move(rec));
    RoutineHandle handle{r.serial};
    // The routine may finish in this first run, in which case the handle returned is already dead.
    Resume(r);
    return handle;
}

void RoutineScheduler::Stop(RoutineHandle h) {
    auto it = bySerial_.find(h.serial);
    if (it == bySerial_.end()) return;
    Record& r = *it->second;
    if (r.stopped) return;
    // Set before the child is stopped: the child's Finish looks up this parent, and the flag keeps
    // it from being resumed.
    r.stopped = true;
    auto& p = r.h.promise();
    if (p.wait == Routine::Wait::Child) Stop(RoutineHandle{p.child});
    if (!r.running) Finish(r);
}

bool RoutineScheduler::Ready(const Record& r) const {
    const auto& p = r.h.promise();
    switch (p.wait) {
        case Routine::Wait::None: return true;
        // The frame test keeps a wait of zero from ending in the frame it began. With until at
        // 2.0, a clock at 1.999995 passes, as the limit is 1.99999.
        case Routine::Wait::Seconds: return Time::frameCount() > p.frame && Time::timeAsDouble() >= p.until - kTimeSlack;
        case Routine::Wait::RealSeconds:
            return Time::frameCount() > p.frame && Time::realtimeSinceStartup() >= p.until - kTimeSlack;
        case Routine::Wait::NextFrame: return Time::frameCount() > p.frame;
        case Routine::Wait::Until: return Time::frameCount() > p.frame && (!p.predicate || p.predicate());
        case Routine::Wait::Child: return bySerial_.count(p.child) == 0;
    }
    return true;
}

void RoutineScheduler::Resume(Record& r) {
    auto& p = r.h.promise();
    p.wait = Routine::Wait::None;
    p.predicate = nullptr;
    r.running = true;
    r.h.resume();
    r.running = false;
    if (r.stopped || r.h.done()) Finish(r);
}

void RoutineScheduler::Finish(Record& r) {
    auto& p = r.h.promise();
    if (p.wait == Routine::Wait::Child) Stop(RoutineHandle{p.child});
    r.h.destroy();
    r.h = {};
    bySerial_.erase(r.serial);
    ++holes_;  // the record itself goes at the next compaction
    // A parent waiting on this routine goes on in the same frame.
    if (auto it = bySerial_.find(r.parent); r.parent && it != bySerial_.end()) {
        Record& p = *it->second;
        auto& pp = p.h.promise();
        // A parent that is still running is not re-entered; if it then waits on this child, Ready
        // finds the serial gone.
        if (!p.running && !p.stopped && pp.wait == Routine::Wait::Child && pp.child == r.serial) Resume(p);
    }
}

void RoutineScheduler::Tick() {
    // Routines started during the loop have had their first run, so they are left out. Indexing is
    // needed because Start may reallocate the vector.
    const size_t n = records_.size();
    for (size_t i = 0; i < n; ++i) {
        Record* r = records_[i].get();
        if (!r->h || r->stopped || r->running) continue;
        if (Ready(*r)) Resume(*r);
    }
    // Records are erased only here, after the loop, so references held in Resume and Finish stay
    // valid. With 200 records it takes 101 holes.
    if (holes_ > 64 && holes_ * 2 > records_.size()) {
        std::erase_if(records_, [](const std::unique_ptr<Record>& r) { return !r->h; });
        holes_ = 0;
    }
}

}  // namespace engine
