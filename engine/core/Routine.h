#pragma once
// Routines: C++20 coroutines owned by a component, resumed by the engine once per frame after the
// delayed calls. A routine runs at once, inside StartCoroutine, up to its first wait.
//
//   Routine Crane::Drop() { co_await Seconds(unmountDelay); ...; co_await NextFrame(); }
//
// Waits: Seconds (scaled time), RealSeconds (real time), NextFrame, Until(predicate), another
// Routine (started as a child; stopping the parent stops the child).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

class Component;
class RoutineScheduler;

struct RoutineHandle {
    uint64_t serial = 0;
    explicit operator bool() const { return serial != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

struct Seconds { float seconds; };
struct RealSeconds { float seconds; };
struct NextFrame {};
struct Until { std::function<bool()> predicate; };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class Wait : uint8_t { None, Seconds, RealSeconds, NextFrame, Until, Child };
    struct promise_type {
        Wait wait = Wait::None;
        double until = 0;        // Seconds: scaled time; RealSeconds: real time
        int frame = 0;           // frame in which it suspended
        std::function<bool()> predicate;
        uint64_t child = 0;      // serial of the awaited routine
        uint64_t serial = 0;     // this routine's serial once scheduled

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        template <class W>
        struct Awaiter {
            W w;
            bool await_ready() const noexcept { return false; }
            bool await_suspend(Handle h) { return Suspend(h.promise(), w); }
            void await_resume() const noexcept {}
        };
        Awaiter<Seconds> await_transform(Seconds s) { return {s}; }
        Awaiter<RealSeconds> await_transform(RealSeconds s) { return {s}; }
        Awaiter<NextFrame> await_transform(NextFrame s) { return {s}; }
        Awaiter<Until> await_transform(Until s) { return {std::move(s)}; }
        struct ChildAwaiter {
            Handle child;
            bool await_ready() const noexcept { return false; }
            bool await_suspend(Handle h);
            void await_resume() const noexcept {}
        };
        ChildAwaiter await_transform(Routine r) { return {r.Release()}; }

        static bool Suspend(promise_type& p, const Seconds& s);
        static bool Suspend(promise_type& p, const RealSeconds& s);
        static bool Suspend(promise_type& p, const NextFrame& s);
        static bool Suspend(promise_type& p, Until& s);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();
    Handle Release() { Handle h = h_; h_ = {}; return h; }
    static Routine Adopt(Handle h) { return Routine(h); }
    bool valid() const { return static_cast<bool>(h_); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

}  // namespace engine
