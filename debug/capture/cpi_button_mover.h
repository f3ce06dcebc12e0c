// CpiButtonMover: a capture scene's button that presses down while the player stands on it and,
// when set to, springs back when the player leaves.
#pragma once
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"

class CpiButtonMover : public engine::Behaviour {
public:
    bool isDoingReset = false;
    /// Animator parameter hashes of "isReset" and "isStarted".
    int32_t isReset;
    int32_t isStarted;

    CpiButtonMover();

    void Awake() override;
    /// The player arrives: started, not reset.
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;
    /// The player leaves: reset when isDoingReset, not started.
    void OnTriggerExit(const engine::Ref<engine::Collider>& other) override;

private:
    engine::Ref<engine::Animator> _animator;

    REFLECT_DERIVED(CpiButtonMover, engine::Behaviour, isDoingReset, PRIVATE(_animator))
};
