/*
 * Resolves an AI's aim point to world space and maps colliders to the rigidbodies they belong to.
 */
#include "modules/ai/ai_detectors.h"

#include "modules/ai/detail/object_detector_impl.h"

// Compiles the detector's members for rigidbodies here; the header's extern declaration keeps
// other sources from instantiating them again.
template class AIObjectDetector<engine::Ref<engine::Rigidbody>>;

REFLECT_DEFINE(TargetAIComponent)
REFLECT_DEFINE(AIRigidbodyDetector)
REFLECT_DEFINE(Brain)

engine::Vector3 TargetAIComponent::WorldTarget() const {
    return _target ? _target->TransformPoint(_targetPos) : _targetPos;
}

void TargetAIComponent::SetTarget(const engine::Ref<engine::Transform>& target,
                                  const engine::Vector3& relativePos) {
    _target = target;
    _targetPos = relativePos;
}

void TargetAIComponent::Awake() {
    // No transform together with a zero point counts as unset.
    if (!_target && _targetPos == engine::Vector3::Zero) _target = GetTransform();
}

bool AIRigidbodyDetector::TryGetObject(const engine::Ref<engine::Collider>& collider,
                                       engine::Ref<engine::Rigidbody>& value) const {
    value = collider->AttachedRigidbody();
    return static_cast<bool>(value);
}
