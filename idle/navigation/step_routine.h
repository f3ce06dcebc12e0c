// StepRoutine: a routine written as a C++ coroutine that its owner advances one step at a time.
// Each `co_yield {}` ends a step; the owner calls MoveNext once per step (a character's queued
// routine: once per frame) and learns whether more steps follow:
//
//   StepRoutine WaitThenWave(BaseNavigationCharacter& character, float until) {
//       while (character.Time() < until) co_yield {};
//       Wave(character);
//   }
#pragma once
#include <coroutine>
#include <exception>
#include <utility>

class StepRoutine {
public:
    /// What a step yields: nothing.
    struct Step {};

    struct promise_type {
        std::exception_ptr error;

        StepRoutine get_return_object() {
            return StepRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(Step) noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    /// An empty routine (none).
    StepRoutine() = default;
    StepRoutine(StepRoutine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    StepRoutine& operator=(StepRoutine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    StepRoutine(const StepRoutine&) = delete;
    StepRoutine& operator=(const StepRoutine&) = delete;
    ~StepRoutine() { Reset(); }

    /// Runs the routine up to its next step; true when it stopped at a step, false once it has
    /// ended. An error the routine raises passes out here, and the routine has ended then. An
    /// empty routine is a null-reference error.
    bool MoveNext();
    /// False for an empty routine.
    explicit operator bool() const { return static_cast<bool>(_handle); }

private:
    explicit StepRoutine(std::coroutine_handle<promise_type> handle) : _handle(handle) {}
    void Reset() {
        if (_handle) _handle.destroy();
        _handle = {};
    }

    std::coroutine_handle<promise_type> _handle;
};
