// A clean engine for one test: resets every engine state on construction and destruction, and
// steps frames with a chosen frame time.
#pragma once
#include "engine/core/player_loop.h"
#include "engine/core/time.h"

namespace engine {

class TestWorld {
public:
    explicit TestWorld(float frameSeconds = 0.02f, float fixedSeconds = 0.02f)
        : _frame(frameSeconds) {
        ResetEngine();
        Time::SetFixedDeltaTime(fixedSeconds);
    }
    ~TestWorld() { ResetEngine(); }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    /// Runs `frames` frames of the world's frame time.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) PlayerLoop::Step(_frame);
    }
    /// Runs one frame of `seconds`.
    void StepSeconds(float seconds) { PlayerLoop::Step(seconds); }
    /// Runs frames until at least `seconds` of frame time have passed.
    void RunFor(float seconds) {
        for (float t = 0; t + 1e-6f < seconds; t += _frame) PlayerLoop::Step(_frame);
    }
    void SetFrameTime(float seconds) { _frame = seconds; }
    float FrameTime() const { return _frame; }

private:
    float _frame;
};

}  // namespace engine
