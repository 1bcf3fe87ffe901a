// Timed routines: C++20 coroutines that wait one frame or some seconds of game time.
//
//   Routine Behaviour::blink() {
//       while (true) { co_await wait_seconds(0.5f); toggle(); }
//   }
//   start_routine(blink());
#pragma once

#include <coroutine>
#include <cstdint>
#include <utility>

#include "platform/pool.h"

namespace platform {

enum class WaitKind { None, Frame, Seconds };

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds_left = 0;
        uint64_t suspended_frame = 0;
        uint64_t* frame_counter = nullptr;  // set by the scheduler before the first resume

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        // Frames of routines started every few frames are recycled.
        static void* operator new(std::size_t size) { return pool::allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            pool::release(frame, size);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // The scheduler takes ownership of the coroutine frame.
    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

  private:
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = kind;
        p.seconds_left = seconds;
        p.suspended_frame = p.frame_counter ? *p.frame_counter : 0;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the next frame, whatever the time scale.
inline detail::WaitAwaiter next_frame() {
    return {WaitKind::Frame, 0};
}
// Resumes once this much game time has passed (never while the time scale is 0).
inline detail::WaitAwaiter wait_seconds(double seconds) {
    return {WaitKind::Seconds, seconds};
}

}  // namespace platform
