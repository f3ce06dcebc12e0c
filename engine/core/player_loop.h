// The player loop: one call of Step runs one frame, in this order: time -> fixed steps (each:
// FixedUpdate of behaviours in creation order, the registered physics systems, then their
// callbacks, then coroutines waiting for the fixed step) -> input -> Start of behaviours that
// have not started -> Update -> coroutines -> navigation -> animators -> LateUpdate -> end of
// frame (coroutines waiting for it, deferred destruction, then the systems that make finished
// asynchronous work visible to the next frame). The same inputs give the same run.
#pragma once
#include <cstdint>
#include <functional>

namespace engine {

class Behaviour;

/// Where a system of an engine module runs within the frame.
enum class LoopPhase {
    FixedPhysics3D,  // inside each fixed step, after FixedUpdate
    FixedPhysics2D,  // after the 3D step
    FixedCallbacks,  // trigger and collision callbacks of both
    Input,           // after the fixed steps
    Navigation,      // after the coroutines: agents move
    Animators,       // after navigation
    PostLateUpdate,  // after LateUpdate
    EndOfFrame,      // after deferred destruction: completions become visible next frame
};

class PlayerLoop {
public:
    /// Runs one frame of `frameSeconds` real time.
    static void Step(float frameSeconds);
    /// Adds a system to a phase; systems of one phase run in order of `order`, then of adding.
    static int AddSystem(LoopPhase phase, std::function<void()> system, int order = 0);
    static void RemoveSystem(int id);

    /// Sends the application events to every live behaviour.
    static void SendApplicationPause(bool paused);
    static void SendApplicationFocus(bool focused);
    static void SendApplicationQuit();

    /// Calls `f` on every live behaviour in creation order (behaviours added meanwhile wait).
    static void ForEachLiveBehaviour(const std::function<void(Behaviour&)>& f);

    /// Adds a step that ResetEngine runs after every object is gone (modules reset their
    /// process-wide settings there).
    static void AddResetHook(std::function<void()> hook);

    /// Frames run since the last reset.
    static int64_t FrameIndex();
    /// Back to the start: no behaviours, no coroutines, time reset (systems stay registered).
    static void Reset();
};

/// Resets the whole engine state: destroys every object, forgets scenes, resets time and loop.
void ResetEngine();

}  // namespace engine
