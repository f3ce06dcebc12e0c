/*
 * Connects animator graph states to an AI's components. On enter, the base state finds the StateAI
 * beside the animator and lets the derived state look up its slots; later callbacks work on the
 * components bound then and do nothing when one they need is absent.
 */
#include "modules/ai/ai_states.h"

#include "engine/core/game_object.h"

REFLECT_DEFINE(BaseAIState)
REFLECT_DEFINE(AIActionState)
REFLECT_DEFINE(MoveAIState)
REFLECT_DEFINE(NavigateAIState)

void BaseAIState::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&,
                               int32_t) {
    // Slots are looked up only when the AI changes, so a component put into a slot later is not
    // picked up while this binding lasts.
    if (ai && ai->Owner() == animator.Owner()) return;
    ai = animator.GetComponent<StateAI>();
    if (ai) InitializeComponents(*ai);
}

void AIActionState::OnStateEnter(engine::Animator& animator,
                                 const engine::AnimatorStateInfo& stateInfo, int32_t layerIndex) {
    // Binding has to come first, because it fills the action reference used below.
    BaseAIState::OnStateEnter(animator, stateInfo, layerIndex);
    if (action.component) (void)action.component->StartAction(actionIndex);
}

void AIActionState::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                  int32_t) {
    if (!action.component) return;
    animator.SetBool(conditionParameter, action.component->CheckAction(actionIndex) != isReversed);
}

void MoveAIState::InitializeComponents(StateAI& stateAi) {
    target.Init(stateAi);
    navigationCharacter.Init(stateAi);
}

void MoveAIState::OnStateEnter(engine::Animator& animator,
                               const engine::AnimatorStateInfo& stateInfo, int32_t layerIndex) {
    BaseAIState::OnStateEnter(animator, stateInfo, layerIndex);
    // Seeds the re-path test with the AI's own position: no path is requested while the follow
    // point lies within rePathRadius of it.
    if (ai) _lastPosition = ai->GetTransform()->Position();
}

void MoveAIState::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&, int32_t) {
    const auto& character = navigationCharacter.component;
    if (!target.component || !character || !character->moveModule) return;
    // Steps back from the target toward the character: with the target at x = 10, the character at
    // 0 and followDistance 0.5, the point is 9.5. A character already closer than that gets its
    // own position.
    const engine::Vector3 point = engine::Vector3::MoveTowards(
        target.component->WorldTarget(), character->GetTransform()->Position(), followDistance);
    if (engine::Vector3::Distance(point, _lastPosition) <= rePathRadius) return;
    _lastPosition = point;
    character->moveModule->Navigate(point);
}

void MoveAIState::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int32_t) {
    const auto& character = navigationCharacter.component;
    if (character && character->moveModule) character->moveModule->StopNavigating();
}
