// The state behaviours of an AI graph: each binds its slot references once per AI when its
// state is first entered, then acts on enter, update and exit.
#pragma once
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/anim/state_machine_behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "idle/navigation/base_navigation_character.h"
#include "level/animation/animation.h"
#include "modules/ai/state_ai.h"

class BaseAIState : public engine::StateMachineBehaviour, public IAnimatorControllerOwner {
public:
    /// The AI the state bound itself to.
    engine::Ref<StateAI> ai;

    /// Binds to the StateAI on the animator's object when unbound or bound to another AI.
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                      int32_t layerIndex) override;
    engine::Ref<engine::RuntimeAnimatorController> GetAnimatorController() const override {
        return {};
    }
    /// Binds the state's slot references; nothing in the base.
    virtual void InitializeComponents(StateAI& ai) {}

    REFLECT(BaseAIState)
};

/// Starts an action on enter and mirrors its check into a bool parameter.
class AIActionState : public BaseAIState {
public:
    AIComponentReference<IAIActionSource> action;
    int32_t actionIndex = 0;
    /// Bool parameter that receives the check.
    int32_t conditionParameter = 0;
    /// Writes the opposite of the check.
    bool isReversed = false;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                      int32_t layerIndex) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                       int32_t layerIndex) override;
    void InitializeComponents(StateAI& ai) override { action.Init(ai); }

    REFLECT_DERIVED(AIActionState, BaseAIState, action, actionIndex, conditionParameter, isReversed)
};

/// Walks a navigation character to a point short of a target, re-pathing when the point moves.
class MoveAIState : public BaseAIState {
public:
    AIComponentReference<IAITarget> target;
    AIComponentReference<BaseNavigationCharacter> navigationCharacter;
    /// How far the follow point may move before a new path.
    float rePathRadius = 0.3f;
    /// How far short of the target the character stops.
    float followDistance = 0.5f;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                      int32_t layerIndex) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                       int32_t layerIndex) override;
    /// Drops the path: the character stops.
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                     int32_t layerIndex) override;
    void InitializeComponents(StateAI& ai) override;
    const engine::Vector3& LastPosition() const { return _lastPosition; }

    REFLECT_DERIVED(MoveAIState, BaseAIState, target, navigationCharacter, rePathRadius,
                    followDistance, SERIALIZED(_lastPosition))

private:
    engine::Vector3 _lastPosition;
};

/// Binds a target transform; it has no behaviour of its own.
class NavigateAIState : public BaseAIState {
public:
    AIComponentReference<engine::Transform> target;

    void InitializeComponents(StateAI& ai) override { target.Init(ai); }

    REFLECT_DERIVED(NavigateAIState, BaseAIState, target)
};
