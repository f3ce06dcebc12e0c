// CpiGuestMover: sends a capture scene's guest to a target point whenever `isMoving` is set (by
// the scene or an animation).
#pragma once
#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/reflect/reflect.h"

class CpiGuestMover : public engine::Behaviour {
public:
    engine::Vector3 targetPos;
    bool isMoving = false;

    void Awake() override;
    /// When isMoving: a fresh path to targetPos, then isMoving cleared.
    void Update() override;

private:
    engine::Ref<engine::NavMeshAgent> _navMeshAgent;

    REFLECT_DERIVED(CpiGuestMover, engine::Behaviour, targetPos, isMoving, PRIVATE(_navMeshAgent))
};
