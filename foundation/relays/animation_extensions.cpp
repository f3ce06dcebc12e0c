/*
 * Lets a timed action move a legacy animation state: CrossFadeState gives the state to the action
 * as its data, and UpdateState reads it back to set the time. A separate helper picks an animator
 * layer's state.
 */
#include "foundation/relays/animation_extensions.h"

#include <memory>

#include "engine/base/errors.h"

AnimationExtensions::AnimationUpdater AnimationExtensions::_instance;

void AnimationExtensions::AnimationUpdater::UpdateState(const ActionManager::UpdateParams& params) {
    // The type peeked must match what CrossFadeState stores. Progress 0.25 on a length of 2 sets
    // time 0.5.
    const auto* state = params.data.Peek<std::shared_ptr<engine::AnimationState>>();
    if (!state || !*state) engine::ThrowNullReference();
    (*state)->SetTime(params.progress * (*state)->Length());
}

ActionManager::Action AnimationExtensions::CrossFadeState(
    const engine::Ref<engine::Animation>& animation, const std::string& anim,
    ActionManager& actionManager, float fadeTime) {
    animation->CrossFade(anim, fadeTime);
    std::shared_ptr<engine::AnimationState> state = (*animation)[anim];
    if (!state) engine::ThrowNullReference();
    // At speed 0 the state doesn't advance by itself and compete with UpdateState.
    state->SetSpeed(0.0f);
    // Read before the state is moved into the action's data.
    const float length = state->Length();
    return actionManager.DoTimedAction(
        length, ActionManager::ActionUpdate::Bind(&_instance, &AnimationUpdater::UpdateState),
        nullptr, engine::Any(std::move(state)));
}

engine::AnimatorStateInfo AnimationExtensions::GetActiveStateInfo(
    const engine::Ref<engine::Animator>& animator, int32_t layer) {
    const engine::AnimatorStateInfo next = animator->GetNextAnimatorStateInfo(layer);
    return next.ShortNameHash() != 0 ? next : animator->GetCurrentAnimatorStateInfo(layer);
}
