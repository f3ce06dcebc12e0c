/*
 * Turns a raised isMoving flag into one path request; without an agent the flag stays raised.
 */
#include "debug/capture/cpi_guest_mover.h"

REFLECT_DEFINE(CpiGuestMover)

void CpiGuestMover::Awake() { _navMeshAgent = GetComponent<engine::NavMeshAgent>(); }

void CpiGuestMover::Update() {
    if (!isMoving || !_navMeshAgent) return;
    _navMeshAgent->ResetPath();
    (void)_navMeshAgent->SetDestination(targetPos);
    isMoving = false;
}
