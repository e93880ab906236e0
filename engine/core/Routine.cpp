/*
 * Manages ownership of coroutine frames and notes what a suspended routine waits for. Each Suspend
 * overload stores the kind of wait, its condition and the current frame in the promise, then
 * returns true to stay suspended. Awaiting another routine starts it through the scheduler as a
 * child.
 */
#include "engine/core/Routine.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        // The frame held so far would leak if it were merely overwritten.
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();  // never scheduled
}

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrows the exception in flight so its type can be examined; nothing leaves this
        // function, so the coroutine goes on to its final suspend.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine stopped by an unknown exception");
    }
}

bool Routine::promise_type::Suspend(promise_type& p, const Seconds& s) {
    p.wait = Wait::Seconds;
    // Stored as a point in time: 2.5 seconds asked for at 10.0 gives 12.5.
    p.until = Time::timeAsDouble() + s.seconds;
    p.frame = Time::frameCount();
    return true;
}

bool Routine::promise_type::Suspend(promise_type& p, const RealSeconds& s) {
    p.wait = Wait::RealSeconds;
    p.until = static_cast<double>(Time::realtimeSinceStartup()) + s.seconds;
    p.frame = Time::frameCount();
    return true;
}

bool Routine::promise_type::Suspend(promise_type& p, const NextFrame&) {
    p.wait = Wait::NextFrame;
    p.frame = Time::frameCount();
    return true;
}

bool Routine::promise_type::Suspend(promise_type& p, Until& s) {
    p.wait = Wait::Until;
    p.predicate = std::move(s.predicate);
    p.frame = Time::frameCount();
    return true;
}

bool Routine::promise_type::ChildAwaiter::await_suspend(Handle h) {
    auto& sched = RoutineScheduler::Current();
    promise_type& p = h.promise();
    // Adopt takes back ownership of the frame that await_transform released.
    RoutineHandle c = sched.Start(sched.OwnerOf(p.serial), Routine::Adopt(child), p.serial);
    if (!c || !sched.IsAlive(c)) return false;  // finished inside its first run: go straight on
    p.wait = Wait::Child;
    p.child = c.serial;
    p.frame = Time::frameCount();
    return true;
}

}  // namespace engine
