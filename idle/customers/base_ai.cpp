/*
 * Steers a customer's navigation agent to a target and tracks its place in the queue of stops.
 * SetTarget leaves the index alone and SetNextTarget advances it, so a reset customer walks to its
 * first target at index 0.
 */
#include "idle/customers/base_ai.h"

#include "engine/core/game_object.h"

REFLECT_DEFINE(BaseAI)

void BaseAI::Awake() {
    GetGameObject()->SetTag(c_tag);
    // An agent already assigned is kept; the lookup only fills a gap.
    if (!_agent) _agent = GetComponent<engine::NavMeshAgent>();
}

engine::NavMeshPath BaseAI::Path() const { return _agent ? _agent->Path() : engine::NavMeshPath(); }

engine::Ref<CustomerTarget> BaseAI::CurrentStop() const {
    if (_targetQueue.IsNull() || _currentTargetIndex < 0 ||
        _currentTargetIndex >= _targetQueue.Count())
        return {};
    return _targetQueue[_currentTargetIndex];
}

void BaseAI::SetTarget(const engine::Ref<engine::Transform>& target) {
    _target = target;
    RecalculatePath();
}

void BaseAI::SetNextTarget(const engine::Ref<engine::Transform>& target) {
    SetTarget(target);
    ++_currentTargetIndex;
}

void BaseAI::ResetCustomer() { _currentTargetIndex = 0; }

void BaseAI::RecalculatePath() {
    if (!_target || !_agent) return;
    // A destination off the mesh keeps the current path; the customer then waits where it is.
    (void)_agent->SetDestination(_target->Position());
    _agent->SetIsStopped(false);
}
