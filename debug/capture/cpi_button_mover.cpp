/*
 * Turns the player's trigger contacts into two animator flags. Other colliders, or an object on
 * which Awake found no animator, change nothing.
 */
#include "debug/capture/cpi_button_mover.h"

#include "game/player/character_controller.h"

REFLECT_DEFINE(CpiButtonMover)

CpiButtonMover::CpiButtonMover()
    : isReset(engine::Animator::StringToHash("isReset")),
      isStarted(engine::Animator::StringToHash("isStarted")) {}

void CpiButtonMover::Awake() { _animator = GetComponent<engine::Animator>(); }

void CpiButtonMover::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    if (!other || !other->CompareTag(CharacterController::PlayerTag) || !_animator) return;
    _animator->SetBool(isStarted, true);
    _animator->SetBool(isReset, false);
}

void CpiButtonMover::OnTriggerExit(const engine::Ref<engine::Collider>& other) {
    if (!other || !other->CompareTag(CharacterController::PlayerTag) || !_animator) return;
    // When isDoingReset is off, isReset keeps the false written on entry, so leaving just drops
    // isStarted.
    if (isDoingReset) _animator->SetBool(isReset, true);
    _animator->SetBool(isStarted, false);
}
