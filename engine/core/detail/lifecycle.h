// Internal to engine/core: the shared activation rules and the registry of behaviours.
#pragma once
#include <memory>
#include <vector>

namespace engine {

class Behaviour;
class Component;
class GameObject;

namespace detail {
struct CoroutineState;
}

struct Lifecycle {
    /// Makes the component live or not, as its state now requires, sending the change.
    static void Refresh(Component& component);
    /// Wakes and refreshes every component of `go` and of its active children.
    static void Activate(GameObject& go);
    /// Refreshes every component of `go` and of its active children after a deactivation.
    static void Deactivate(GameObject& go);

    static void RegisterBehaviour(Behaviour* behaviour);
    static void UnregisterBehaviour(Behaviour* behaviour);
    static std::vector<Behaviour*>& Behaviours();
    static void CompactBehaviours();

    /// Starts a coroutine state: runs it to its first wait and schedules it.
    static void StartCoroutine(const std::shared_ptr<detail::CoroutineState>& state);
    static void StopCoroutines(const Behaviour* owner);
    /// Resumes the coroutines whose wait ended; `pass` is 0 after Update, 1 after the fixed
    /// step, 2 at the end of the frame.
    static void RunCoroutines(int pass);
    static void ResetCoroutines();
};

}  // namespace engine
