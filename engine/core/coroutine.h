// Coroutines on behaviours, written as C++ coroutines that co_yield what they wait for:
//
//   engine::Coroutine Blink(Ref<Light> light) {
//       for (;;) {
//           light->SetEnabled(!light->Enabled());
//           co_yield engine::WaitForSeconds(0.5f);
//       }
//   }
//   behaviour->StartCoroutine(Blink(light));
//
// The player loop resumes them after Update (next frame, game-time and real-time waits,
// conditions, nested coroutines), after the fixed step (WaitForFixedUpdate) and at the end of
// the frame (WaitForEndOfFrame). A coroutine stops with its behaviour.
#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Behaviour;
class Coroutine;

namespace detail {
struct CoroutineState;
}

/// What a coroutine waits for before it resumes.
struct YieldInstruction {
    enum class Kind { NextFrame, Seconds, RealtimeSeconds, EndOfFrame, FixedUpdate, Until, Nested };
    Kind kind = Kind::NextFrame;
    float seconds = 0.0f;
    std::function<bool()> until;  // resume once true
    std::shared_ptr<detail::CoroutineState> nested;

    YieldInstruction() = default;
    YieldInstruction(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): `co_yield nullptr`
};

YieldInstruction WaitForSeconds(float seconds);
YieldInstruction WaitForSecondsRealtime(float seconds);
YieldInstruction WaitForEndOfFrame();
YieldInstruction WaitForFixedUpdate();
YieldInstruction WaitUntil(std::function<bool()> condition);
YieldInstruction WaitWhile(std::function<bool()> condition);

/// The result type of a coroutine function. Move-only; hand it to Behaviour::StartCoroutine.
class Coroutine {
public:
    struct promise_type {
        YieldInstruction waiting;
        std::exception_ptr error;

        Coroutine get_return_object() {
            return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(YieldInstruction instruction) {
            waiting = std::move(instruction);
            return {};
        }
        /// `co_yield other()` runs `other` to its end before this coroutine goes on.
        std::suspend_always yield_value(Coroutine&& nested);
        /// `co_yield operation` for anything with IsDone() (asynchronous operations).
        template <class T, class = decltype(std::declval<const T&>().IsDone())>
        std::suspend_always yield_value(T operation) {
            waiting = WaitUntil([op = std::move(operation)] { return op.IsDone(); });
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Coroutine() = default;
    Coroutine(Coroutine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Coroutine& operator=(Coroutine&& other) noexcept {
        if (this != &other) {
            Destroy();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    ~Coroutine() { Destroy(); }

    explicit operator bool() const { return static_cast<bool>(_handle); }
    std::coroutine_handle<promise_type> Release() { return std::exchange(_handle, {}); }

private:
    explicit Coroutine(std::coroutine_handle<promise_type> handle) : _handle(handle) {}
    void Destroy() {
        if (_handle) _handle.destroy();
        _handle = {};
    }
    std::coroutine_handle<promise_type> _handle;
};

/// A running coroutine as its starter sees it; empty when the start failed.
class CoroutineHandle {
public:
    CoroutineHandle() = default;
    explicit CoroutineHandle(std::shared_ptr<detail::CoroutineState> state)
        : _state(std::move(state)) {}
    /// True while the coroutine has neither finished nor been stopped.
    bool IsRunning() const;
    explicit operator bool() const { return static_cast<bool>(_state); }
    const std::shared_ptr<detail::CoroutineState>& State() const { return _state; }
    bool operator==(const CoroutineHandle& other) const { return _state == other._state; }

private:
    std::shared_ptr<detail::CoroutineState> _state;
};

}  // namespace engine
