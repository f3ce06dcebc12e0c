/*
 * Reacts to trigger contacts and to enabling by switching other objects. The buy zone toggles a
 * second collider by the tag of whoever enters or leaves, the blocker mirrors its owner's enabled
 * state inverted, and the checker forwards contacts to its callbacks.
 */
#include "idle/scripts/zone_scripts.h"

#include "engine/core/game_object.h"

REFLECT_DEFINE(BuyZoneController)
REFLECT_DEFINE(NavigationBlocker)
REFLECT_DEFINE(ObstacleChecker)

void BuyZoneController::Awake() { _playerTrigger = GetComponent<engine::Collider>(); }

void BuyZoneController::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    if (other && zoneTrigger && other->GetGameObject()->CompareTag(p_tag))
        zoneTrigger->SetEnabled(true);
}

void BuyZoneController::OnTriggerExit(const engine::Ref<engine::Collider>& other) {
    if (other && zoneTrigger && other->GetGameObject()->CompareTag(p_tag))
        zoneTrigger->SetEnabled(false);
}

void NavigationBlocker::Update() {
    // The flag is set only once a blocker exists, so one assigned after the first frames is still
    // moved, and moved just once.
    if (_detached || !blockerObject) return;
    _detached = true;
    blockerObject->SetParent(GetTransform()->Parent(), true);
}

void NavigationBlocker::OnEnable() { SetBlocking(false); }

void NavigationBlocker::OnDisable() { SetBlocking(true); }

// OnEnable and OnDisable both come through here, which also lets them run with no blocker
// assigned.
void NavigationBlocker::SetBlocking(bool blocking) {
    if (blockerObject) blockerObject->GetGameObject()->SetActive(blocking);
}

// Each of the three relays skips a callback that is not set, so a user can assign just those it
// needs.
void ObstacleChecker::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    if (handleEnterTrigger) handleEnterTrigger(other);
}

void ObstacleChecker::OnTriggerStay(const engine::Ref<engine::Collider>& other) {
    if (handleStayTrigger) handleStayTrigger(other);
}

void ObstacleChecker::OnTriggerExit(const engine::Ref<engine::Collider>& other) {
    if (handleExitTrigger) handleExitTrigger(other);
}
