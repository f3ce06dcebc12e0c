/*
 * Decides which of a level's activated cameras drives the engine camera and moves the engine
 * camera toward the driver's target. SetActive lists a component with the player's CameraManager,
 * which remembers the driver by its key in the list and calls its UpdateCamera from a per-frame
 * routine. The basic camera keeps its current pose and the one before it, because the approach
 * step needs both; capturing and teleporting set them alike. Start has to run before SetActive,
 * since it stores the player through which the manager is found.
 */
#include "level/components/camera_components.h"

#include <string>

#include "engine/core/time.h"
#include "level/components/component_support.h"

REFLECT_DEFINE(CameraManager::CameraData)
REFLECT_DEFINE(ACameraComponentData)
LEVEL_COMPONENT_DEFINE(BasicCameraComponent)

// ---- CameraManager -----------------------------------------------------------------------------

std::shared_ptr<CameraManager> CameraManager::Get(const engine::Ref<LevelPlayer>& player) {
    const std::string key = kExtraKey;
    std::shared_ptr<CameraManager> manager;
    if (player->TryGetExtra(key, manager) && manager) return manager;
    manager = std::make_shared<CameraManager>();
    player->SetExtra(key, manager);
    // The routine is bound weakly, so it does not keep the manager alive; the entry in the
    // player's extras does.
    player->RoutineManager().DoRoutine(
        RoutineManager::RoutineUpdate::BindWeak(manager, &CameraManager::CameraUpdate), -1.0f);
    return manager;
}

int32_t CameraManager::ActivePriority() const {
    return _activeId >= 0 ? _activeDatas[_activeId]->Priority() : -1;
}

std::shared_ptr<CameraManager::ICamera> CameraManager::ActiveCamera() const {
    return _activeId >= 0 ? _activeDatas[_activeId] : nullptr;
}

// The driver is read before the list changes. With a driver of priority 5, a camera of 5 is just
// listed, while one of 6 takes over; the old driver stays listed and can drive again after a
// Deactivate.
void CameraManager::Activate(const std::shared_ptr<ICamera>& cam) {
    if (!cam) engine::ThrowNullReference();
    const std::shared_ptr<ICamera> active = ActiveCamera();
    const int32_t key = _activeDatas.AddElement(cam);
    if (active && active->Priority() >= cam->Priority()) return;
    if (active) active->Deactivated();
    _activeId = key;
    cam->Activated();
}

// One pass finds the key of `cam` and the best of the others. The strict comparison keeps the
// first among equals: with `cam` at 7 and others at 3, 5 and 5, the first 5 is next. Removing a
// camera that was not driving calls no one.
bool CameraManager::Deactivate(const std::shared_ptr<ICamera>& cam) {
    int32_t camKey = -1;
    int32_t nextKey = -1;
    int32_t nextPriority = -1;
    for (auto keys = _activeDatas.GetKeyEnumerator(); keys.MoveNext();) {
        const int32_t key = keys.Current();
        const std::shared_ptr<ICamera>& listed = _activeDatas[key];
        if (listed == cam) {
            if (camKey < 0) camKey = key;
        } else if (listed->Priority() > nextPriority) {
            nextPriority = listed->Priority();
            nextKey = key;
        }
    }
    if (camKey < 0) return false;
    _activeDatas.RemoveElement(camKey);
    if (camKey != _activeId) return true;
    cam->Deactivated();
    _activeId = nextKey;
    if (nextKey >= 0) _activeDatas[nextKey]->Activated();
    return true;
}

void CameraManager::CameraUpdate(float progress, engine::Any data) {
    // The shared pointer is held for the whole call, so the camera stays alive even if its update
    // takes it off the list.
    if (const std::shared_ptr<ICamera> active = ActiveCamera()) active->UpdateCamera();
}

// ---- ACameraComponentData ----------------------------------------------------------------------

void ACameraComponentData::Start(const InitArgs& initData) {
    _components = initData.components;
    _levelPlayer = initData.player;
}

// _activated says that the component is listed, not that it drives. The early return keeps
// repeated calls from listing it twice.
void ACameraComponentData::SetActive(bool active) {
    if (active == _activated) return;
    _activated = active;
    const std::shared_ptr<CameraManager> manager = CameraManager::Get(_levelPlayer);
    const auto self = std::static_pointer_cast<ACameraComponentData>(shared_from_this());
    if (active) {
        manager->Activate(self);
    } else {
        (void)manager->Deactivate(self);  // listed since it was activated
    }
}

void ACameraComponentData::ToComponents(const engine::Quaternion& q, engine::Vector3& forward,
                                        engine::Vector3& up) {
    forward = q * engine::Vector3::Forward;
    up = q * engine::Vector3::Up;
}

// Drops pitch and roll and keeps the heading: a forward of (0, -0.6, 0.8) becomes (0, 0, 0.8), a
// level look along z.
engine::Quaternion ACameraComponentData::FlattenRotation(const engine::Quaternion& q) {
    engine::Vector3 forward = q * engine::Vector3::Forward;
    forward.y = 0.0f;
    return engine::Quaternion::LookRotation(forward, engine::Vector3::Up);
}

engine::Quaternion ACameraComponentData::ApproachRotation(const engine::Quaternion& target,
                                                          const engine::Quaternion& current,
                                                          float amount,
                                                          const engine::Quaternion& previous,
                                                          float dt) {
    engine::Vector3 targetForward, targetUp, currentForward, currentUp, previousForward, previousUp;
    ToComponents(target, targetForward, targetUp);
    ToComponents(current, currentForward, currentUp);
    ToComponents(previous, previousForward, previousUp);
    const engine::Vector3 amounts(amount, amount, amount);
    const engine::Vector3 forward =
        Side2DCamera::CameraApproach(targetForward, currentForward, amounts, previousForward, dt);
    const engine::Vector3 up =
        Side2DCamera::CameraApproach(targetUp, currentUp, amounts, previousUp, dt);
    // Forward and up were stepped separately and may no longer be of unit length or at right
    // angles; LookRotation makes one rotation of them again.
    return engine::Quaternion::LookRotation(forward, up);
}

// ---- BasicCameraComponent ----------------------------------------------------------------------

void BasicCameraComponent::Data::Start(const InitArgs& initData) {
    ACameraComponentData::Start(initData);
    if (!_camera) SetCameraToUpdate(engine::Camera::Main());
    _lastTargetPose = engine::Pose(position, rotation);
    initData.player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::DelayedStart));
}

void BasicCameraComponent::Data::DelayedStart(bool complete, engine::Any data) {
    if (!complete) return;
    if (!_target) {
        // A target set before this step is kept, and an answer that is empty or no transform
        // leaves the fixed pose in force. Activation comes last, so the first update already has
        // the target.
        const engine::Any pulled = FireOutput(Connections(), this, 0, {}, Components());
        engine::Ref<engine::Transform> target;
        if (pulled.TryGet(target) && target) _target = target;
    }
    if (activateOnStart) SetActive(true);
}

engine::Any BasicCameraComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                    const engine::Any& input) {
    switch (index) {
        case 0:
            return Boxed();
        case 1:
            SetActive(true);
            return {};
        case 2:
            SetActive(false);
            return {};
        default:
            return {};
    }
}

void BasicCameraComponent::Data::CapturePose() {
    if (!_camera) return;
    const engine::Ref<engine::Transform> transform = _camera->GetTransform();
    _currentCameraPose = engine::Pose(transform->Position(), transform->Rotation());
    // Equal poses mean no earlier motion, so the next approach step starts from rest.
    _oldPose = _currentCameraPose;
}

void BasicCameraComponent::Data::SetCameraToUpdate(const engine::Ref<engine::Camera>& camera) {
    if (camera == _camera) return;
    _camera = camera;
    CapturePose();
}

void BasicCameraComponent::Data::SetTarget(const engine::Ref<engine::Transform>& target,
                                           bool activate) {
    _target = target;
    if (activate) SetActive(true);
}

void BasicCameraComponent::Data::SetTarget(const engine::Pose& pose, bool activate) {
    // Cleared because UpdateCamera would otherwise overwrite the fixed pose with the transform's.
    _target = nullptr;
    _lastTargetPose = pose;
    if (activate) SetActive(true);
}

engine::Pose BasicCameraComponent::Data::DesiredPose() const {
    if (!data) engine::ThrowNullReference();
    return data->offset.GetTransformedBy(_lastTargetPose);
}

void BasicCameraComponent::Data::TeleportToTarget() {
    if (!_camera) return;
    _currentCameraPose = DesiredPose();
    _oldPose = _currentCameraPose;
    _camera->GetTransform()->SetPositionAndRotation(_currentCameraPose.position,
                                                    _currentCameraPose.rotation);
}

void BasicCameraComponent::Data::UpdateCamera() {
    // Without a target the last pose stays the goal, so the camera still settles there when the
    // transform is gone.
    if (_target) _lastTargetPose = engine::Pose(_target->Position(), _target->Rotation());
    if (!_camera) return;
    const engine::Pose desired = DesiredPose();
    const float dt = engine::Time::DeltaTime();
    if (dt > 0.0f) {
        // Copied before the step overwrites it, as it becomes _oldPose. When no time passed both
        // poses stay untouched; moving _oldPose up to the current pose would lose the motion
        // between them.
        const engine::Pose current = _currentCameraPose;
        _currentCameraPose.position = Side2DCamera::CameraApproach(
            desired.position, current.position, data->moveForce, _oldPose.position, dt);
        _currentCameraPose.rotation = ApproachRotation(
            desired.rotation, current.rotation, data->angularMoveForce, _oldPose.rotation, dt);
        _oldPose = current;
    }
    _camera->GetTransform()->SetPositionAndRotation(_currentCameraPose.position,
                                                    _currentCameraPose.rotation);
}
