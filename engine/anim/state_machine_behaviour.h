// StateMachineBehaviour: code attached to a state of an animator controller. Each animator
// playing the controller gets its own instances, made when it first binds the controller and
// kept while it plays that controller.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Animator;
class AnimatorStateInfo;

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;

    /// The state starts playing: a transition into it begins, or it is played directly (the
    /// default state on the animator's first update).
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo,
                              int32_t layerIndex) {}
    /// Each animator update while the state plays (as the current state or as the destination
    /// of a transition), from the update after its enter on.
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo,
                               int32_t layerIndex) {}
    /// The state stops playing: a transition out of it ends, or another state is played
    /// directly.
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo,
                             int32_t layerIndex) {}
};

/// Makes one animator's instance of a state's behaviour.
using StateMachineBehaviourFactory = std::function<std::shared_ptr<StateMachineBehaviour>()>;

/// A factory whose instances are copies of `prototype` (T derives StateMachineBehaviour and can
/// be copied).
template <class T>
StateMachineBehaviourFactory BehaviourFactoryOf(T prototype = T{}) {
    return [p = std::move(prototype)] { return std::make_shared<T>(p); };
}

}  // namespace engine
