// Timed routines as C++20 coroutines. A component starts one with StartRoutine: its first step runs
// at once, then the frame loop resumes it when its wait is over. Waits read the game clock sampled
// once per frame, never the wall clock, and every wait lasts at least until the next frame.
//
//   Routine Flash() {
//       image->color = flashColor;
//       co_await Seconds(flashDuration);      // scaled time: stands still at time scale 0
//       image->color = originalColor;
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/portable.h"

namespace engine {

class Component;

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, NextFrame, ScaledSeconds, UnscaledSeconds, Until, Child };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double target = 0;                // clock value to reach (seconds kinds)
    std::function<bool()> condition;  // Until
    uint64_t child = 0;               // Child: the routine waited for
    uint64_t setFrame = 0;            // frame in which the wait began
};

class Routine {
  public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    struct promise_type {
        WaitState wait;
        Component* owner = nullptr;
        std::exception_ptr error;

        // Routine frames come from a pool of this thread's: starting a routine allocates nothing
        // once a frame of its size has been used and given back.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        // `co_await OtherRoutine()` starts it on the same component and waits until it ends.
        struct ChildAwaiter {
            Handle child;
            bool await_ready() const noexcept { return false; }
            bool await_suspend(Handle parent);
            void await_resume() const noexcept {}
        };
        ChildAwaiter await_transform(Routine&& child);
        template <class A>
        A&& await_transform(A&& awaitable) {
            return std::forward<A>(awaitable);
        }
    };

    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }
    static Routine Adopt(Handle h) { return Routine(h); }
    explicit operator bool() const { return static_cast<bool>(h_); }

  private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

inline Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
    return ChildAwaiter{child.Release()};
}

namespace detail {
// Sets the wait of the suspending routine from the current game clock.
void BeginWait(Routine::promise_type& p, WaitKind kind, double seconds);
}  // namespace detail

template <WaitKind K>
struct TimedWait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), K, seconds); }
    void await_resume() const noexcept {}
};

// Wait until the next frame's routine phase.
inline TimedWait<WaitKind::NextFrame> NextFrame() {
    return {0};
}
// Wait a number of seconds of scaled time (stands still while the time scale is 0).
inline TimedWait<WaitKind::ScaledSeconds> Seconds(float s) {
    return {s};
}
// Wait a number of seconds of unscaled time (runs on while the game is frozen).
inline TimedWait<WaitKind::UnscaledSeconds> RealSeconds(float s) {
    return {s};
}

struct UntilWait {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::BeginWait(h.promise(), WaitKind::Until, 0);
        h.promise().wait.condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};
// Wait until the condition holds; it is tested once per frame, from the next frame on.
inline UntilWait Until(std::function<bool()> condition) {
    return {std::move(condition)};
}

}  // namespace engine
