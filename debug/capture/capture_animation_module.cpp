/*
 * Each method compares the request with the stored state and returns if nothing differs; otherwise
 * it stores the new state, even without an animator.
 */
#include "debug/capture/capture_animation_module.h"

REFLECT_DEFINE(AnimationModule)

void AnimationModule::SetState(int32_t state, float transition) {
    if (state == _moduleState) return;
    if (animator) animator->CrossFade(state, transition);
    _moduleState = state;
}

void AnimationModule::SetState(int32_t state, bool carrying) {
    if (state == _moduleState && carrying == _isCarrying) return;
    const int32_t played = carrying ? (state == idle ? carryIdle : carryWalk) : state;
    if (animator) animator->Play(played);
    // Keeps the requested state, not the carrying form that was played, so the check above
    // compares like with like.
    _moduleState = state;
    _isCarrying = carrying;
}

void AnimationModule::TakeDropState(bool isTake) {
    const int32_t state = isTake ? takeCargo : dropCargo;
    if (state == _moduleState) return;
    if (animator) animator->Play(state);
    _moduleState = state;
}
