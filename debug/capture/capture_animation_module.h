// AnimationModule: a small animator wrapper for capture scenes. It remembers the state it last
// switched to and whether the character carries, so repeated requests change nothing.
#pragma once
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "level/animation/animation.h"

class AnimationModule : public engine::Behaviour, public IAnimatorOwner {
public:
    engine::Ref<engine::Animator> animator;
    int32_t idle = 0;
    int32_t walk = 0;
    int32_t carryIdle = 0;
    int32_t carryWalk = 0;
    int32_t takeCargo = 0;
    int32_t dropCargo = 0;
    int32_t strokeCat = 0;
    int32_t strokeDog = 0;

    /// Cross-fades to `state` over the normalised `transition` when it is not the current one.
    void SetState(int32_t state, float transition);
    /// Plays the carrying form of `state` (carryIdle for idle, carryWalk for any other) while
    /// carrying, else `state`, when the state or the carrying flag changed.
    void SetState(int32_t state, bool carrying);
    /// Plays takeCargo or dropCargo when it is not the current state.
    void TakeDropState(bool isTake);
    engine::Ref<engine::Animator> GetAnimator() const override { return animator; }
    int32_t ModuleState() const { return _moduleState; }

private:
    int32_t _moduleState = 0;
    bool _isCarrying = false;

    REFLECT_DERIVED(AnimationModule, engine::Behaviour, animator, idle, walk, carryIdle, carryWalk,
                    takeCargo, dropCargo, strokeCat, strokeDog, PRIVATE(_moduleState),
                    PRIVATE(_isCarrying))
};
