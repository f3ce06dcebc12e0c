/*
 * Runs the engine's frame: Step advances the clock, then calls behaviours straight from a shared
 * list and module code through systems sorted by phase and order. Callbacks may change either list
 * while it is being walked, so behaviours leave null slots that are compacted late, and the system
 * list is replaced rather than edited. ResetEngine destroys objects before it forgets scenes, then
 * resets the clock and runs the hooks.
 */
#include "engine/core/player_loop.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/detail/lifecycle.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

namespace {

struct System {
    int id;
    LoopPhase phase;
    int order;
    std::function<void()> run;
};

struct LoopState {
    std::vector<Behaviour*> behaviours;  // creation order; null where one was freed
    size_t freed = 0;
    // Copy-on-write: a phase runs the list it started with, and changes made meanwhile
    // (systems adding or removing systems) replace the list instead of editing it.
    std::shared_ptr<const std::vector<System>> systems =
        std::make_shared<const std::vector<System>>();
    int nextSystemId = 1;
    int64_t frameIndex = 0;
    double fixedAccumulator = 0;
    std::vector<std::function<void()>> resetHooks;
};

LoopState& L() {
    static LoopState state;
    return state;
}

// A system added by a running one waits for the phase's next pass; one removed meanwhile still
// runs in this pass.
void RunSystems(LoopPhase phase) {
    const auto systems = L().systems;  // keeps the list alive while systems change it
    for (const auto& s : *systems)
        if (s.phase == phase) s.run();
}

// The count is taken once, so behaviours registered by a callback wait for the next pass. Slots
// are read by index because such a registration can reallocate the vector, which would invalidate
// iterators.
template <class F>
void ForStarted(F&& f) {
    auto& list = L().behaviours;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (b && b->IsLive() && b->HasStarted()) b->Guarded([&] { f(*b); });
    }
}

}  // namespace

void Lifecycle::RegisterBehaviour(Behaviour* behaviour) {
    behaviour->_loopIndex = L().behaviours.size();
    L().behaviours.push_back(behaviour);
}

// Nulls the slot instead of erasing it, so that a loop in progress and the indices held by other
// behaviours stay right. The slot check keeps a repeated call from counting twice.
void Lifecycle::UnregisterBehaviour(Behaviour* behaviour) {
    auto& list = L().behaviours;
    const size_t i = behaviour->_loopIndex;
    if (i < list.size() && list[i] == behaviour) {
        list[i] = nullptr;
        ++L().freed;
    }
}

std::vector<Behaviour*>& Lifecycle::Behaviours() { return L().behaviours; }

// Shifts entries down and renumbers them, so it must not run inside a loop over the list; Step
// calls it after its last pass over behaviours.
void Lifecycle::CompactBehaviours() {
    auto& list = L().behaviours;
    if (L().freed == 0) return;
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    for (size_t i = 0; i < list.size(); ++i) list[i]->_loopIndex = i;
    L().freed = 0;
}

void PlayerLoop::Step(float frameSeconds) {
    auto& loop = L();
    auto& t = Time::Mutable();
    // Negated so that NaN, which fails >= as well, also becomes 0.
    if (!(frameSeconds >= 0.0f)) frameSeconds = 0.0f;
    ++loop.frameIndex;
    ++t.frameCount;
    t.realtime += frameSeconds;
    t.unscaledDeltaTime = frameSeconds;
    t.unscaledTime += frameSeconds;
    // The cap applies before the scale: a 0.5 s frame with a cap of 0.1 and a scale of 2 advances
    // game time by 0.2 s.
    t.deltaTime = std::min(frameSeconds, t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;

    loop.fixedAccumulator += t.deltaTime;
    // Runs zero or more steps and carries the rest over: with a step of 0.02, a delta of 0.05
    // gives two steps and leaves about 0.01. The 1e-9 slack keeps rounding from postponing a step
    // that is due.
    while (t.timeScale > 0.0f &&
           loop.fixedAccumulator >= static_cast<double>(t.fixedDeltaTime) - 1e-9) {
        loop.fixedAccumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedTimeStep = true;
        ForStarted([](Behaviour& b) { b.FixedUpdate(); });
        RunSystems(LoopPhase::FixedPhysics3D);
        RunSystems(LoopPhase::FixedPhysics2D);
        RunSystems(LoopPhase::FixedCallbacks);
        Lifecycle::RunCoroutines(1);
        t.inFixedTimeStep = false;
    }
    // The slack can leave a remainder just below zero, which must not delay later steps.
    if (loop.fixedAccumulator < 0) loop.fixedAccumulator = 0;

    RunSystems(LoopPhase::Input);

    // Start: every live behaviour that has not started, including ones made by other Starts.
    for (size_t i = 0; i < loop.behaviours.size(); ++i) {
        Behaviour* b = loop.behaviours[i];
        if (b && b->IsLive() && !b->_started) {
            // Set before the call, so that a Start that fails is not tried again next frame.
            b->_started = true;
            b->Guarded([b] { b->Start(); });
        }
    }

    ForStarted([](Behaviour& b) { b.Update(); });
    Lifecycle::RunCoroutines(0);
    RunSystems(LoopPhase::Navigation);
    RunSystems(LoopPhase::Animators);
    ForStarted([](Behaviour& b) { b.LateUpdate(); });
    RunSystems(LoopPhase::PostLateUpdate);

    Lifecycle::RunCoroutines(2);
    Object::ProcessPendingDestroys(t.time);
    Lifecycle::CompactBehaviours();
    RunSystems(LoopPhase::EndOfFrame);
}

int PlayerLoop::AddSystem(LoopPhase phase, std::function<void()> system, int order) {
    auto systems = *L().systems;
    const int id = L().nextSystemId++;
    System s{id, phase, order, std::move(system)};
    // upper_bound places the system behind those of equal phase and order: adding order 0 to
    // orders 0, 0, 5 makes it third.
    auto at =
        std::upper_bound(systems.begin(), systems.end(), s, [](const System& a, const System& b) {
            return a.phase != b.phase ? a.phase < b.phase : a.order < b.order;
        });
    systems.insert(at, std::move(s));
    L().systems = std::make_shared<const std::vector<System>>(std::move(systems));
    return id;
}

void PlayerLoop::RemoveSystem(int id) {
    auto systems = *L().systems;
    systems.erase(std::remove_if(systems.begin(), systems.end(),
                                 [id](const System& s) { return s.id == id; }),
                  systems.end());
    L().systems = std::make_shared<const std::vector<System>>(std::move(systems));
}

// Unlike ForStarted, this also reaches live behaviours whose Start has not run yet.
void PlayerLoop::ForEachLiveBehaviour(const std::function<void(Behaviour&)>& f) {
    auto& list = L().behaviours;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (b && b->IsLive()) b->Guarded([&] { f(*b); });
    }
}

void PlayerLoop::SendApplicationPause(bool paused) {
    ForEachLiveBehaviour([paused](Behaviour& b) { b.OnApplicationPause(paused); });
}

void PlayerLoop::SendApplicationFocus(bool focused) {
    ForEachLiveBehaviour([focused](Behaviour& b) { b.OnApplicationFocus(focused); });
}

void PlayerLoop::SendApplicationQuit() {
    ForEachLiveBehaviour([](Behaviour& b) { b.OnApplicationQuit(); });
}

void PlayerLoop::AddResetHook(std::function<void()> hook) {
    L().resetHooks.push_back(std::move(hook));
}

int64_t PlayerLoop::FrameIndex() { return L().frameIndex; }

void PlayerLoop::Reset() {
    Lifecycle::ResetCoroutines();
    L().frameIndex = 0;
    L().fixedAccumulator = 0;
    Time::Reset();
}

// Objects go while their scenes still exist, because they hold pointers to them. Hooks stay
// registered and run again at each later reset.
void ResetEngine() {
    Lifecycle::ResetCoroutines();
    Object::DestroyAll();
    Lifecycle::CompactBehaviours();
    SceneManager::Reset();
    PlayerLoop::Reset();
    for (const auto& hook : L().resetHooks) hook();
}

}  // namespace engine
