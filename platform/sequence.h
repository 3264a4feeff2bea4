// Timed sequences: the game's multi-step behaviours written as C++20 coroutines.
//
//     Sequence DotLvlPlace() {
//         while (...) { ...; co_await Wait(spd); }
//         co_await Wait(spde);
//     }
//
// A sequence is started with Component::StartSequence. Its first step runs at once, inside
// that call; every later step runs in the frame's sequence phase (see Engine::Step). A wait
// takes its length when it begins, so changing the variable it came from afterwards does not
// shorten it. Wait(0) or NextFrame() resumes in the next frame.
#pragma once

#include <cstdint>
#include <exception>

#include "platform/coro.h"

namespace lt {

class Engine;

class Sequence {
public:
    struct promise_type {
        Engine* engine = nullptr;
        double wakeTime = 0.0;   // resume once the engine's time reaches this
        int64_t wakeFrame = 0;   // and not before this frame

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle handle) : handle_(handle) {}
    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    bool Done() const { return !handle_ || handle_.done(); }
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

// co_await Wait(seconds): resume after that many seconds of game time (0: the next frame).
struct Wait {
    explicit Wait(float secondsToWait) : seconds(secondsToWait) {}
    float seconds;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle handle) const;
    void await_resume() const noexcept {}
};

inline Wait NextFrame() { return Wait(0.0f); }

}  // namespace lt
