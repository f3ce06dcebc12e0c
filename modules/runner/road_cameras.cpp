/*
 * Moves a camera after a runner by small approach steps, each computed from the desired pose, the
 * current camera pose and the one before it. Both components look for their runner in a delayed
 * start, by firing output 0 and searching the answering component's object. RoadCameraComponent
 * places the camera at a configured offset from the target pose. RunnerCameraComponent instead
 * measures its offset once the runner is running, from its own stored pose, and drives its updates
 * with a routine that lives as long as it has a character.
 */
#include "modules/runner/road_cameras.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

LEVEL_COMPONENT_DEFINE(RoadCameraComponent)
LEVEL_COMPONENT_DEFINE(RunnerCameraComponent)

using engine::Pose;
using engine::Ref;
using engine::Vector3;
using Runner = RoadCameraComponent::IRunner;

namespace {

Pose RoadCameraPoseOf(const Ref<engine::Camera>& camera) {
    const Ref<engine::Transform> transform = camera->GetTransform();
    return {transform->Position(), transform->Rotation()};
}

void RoadCameraPlace(const Ref<engine::Camera>& camera, const Pose& pose) {
    camera->GetTransform()->SetPositionAndRotation(pose.position, pose.rotation);
}

/// One approach step from `current` toward `desired`, `previous` being the pose before it.
Pose RoadCameraApproach(const Pose& desired, const Pose& current, const Vector3& force,
                        float angularForce, const Pose& previous, float dt) {
    // Position and rotation are stepped separately, and each also needs the pose before the
    // current one. Callers therefore have to keep two poses and shift them after each step.
    return {Side2DCamera::CameraApproach(desired.position, current.position, force,
                                         previous.position, dt),
            ACameraComponentData::ApproachRotation(desired.rotation, current.rotation, angularForce,
                                                   previous.rotation, dt)};
}

}  // namespace

Pose RoadCameraComponent::TargetPoint(const IRunner& runner, float sideRate, float upRate,
                                      bool flatten) {
    Pose anchor = runner.AnchorPose();
    // Flattening comes before the offsets are applied, so the side and up directions below are
    // those of the flattened rotation.
    if (flatten) anchor.rotation = ACameraComponentData::FlattenRotation(anchor.rotation);
    // The rates set how much of the runner's own offset the camera shares: a side offset of 2 at
    // rate 0.5 moves the point 1 unit along the anchor's right, and rate 0 ignores the offset.
    return {anchor.position + anchor.Right() * (runner.SideOffset() * sideRate) +
                anchor.Up() * (runner.UpOffset() * upRate),
            anchor.rotation};
}

Ref<Runner> RoadCameraComponent::FindRunner(const engine::Any& answer) {
    Ref<engine::Component> component;
    // An answer that holds no component, or a null one, gives an empty reference, which both
    // delayed starts take as no runner.
    if (!answer.TryGet(component) || !component) return {};
    return component->GetGameObject()->GetComponentInChildren<Runner>();
}

// ---- RoadCameraComponent -----------------------------------------------------------------------

void RoadCameraComponent::Data::Start(const InitArgs& initData) {
    ACameraComponentData::Start(initData);
    // A camera that is already set is kept; the main camera is only the fallback.
    if (!_camera) SetCameraToUpdate(engine::Camera::Main());
    initData.player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::DelayedStart));
}

void RoadCameraComponent::Data::DelayedStart(bool complete, engine::Any) {
    // A target set before this call wins, and output 0 is then not fired.
    if (!complete || _target || !Connections()) return;
    const Ref<Runner> runner = FindRunner(FireOutput(Connections(), this, 0, {}, Components()));
    if (!runner) return;
    // Has to come before the teleport, which reads the target pose stored here. Without
    // activateOnStart the target is still remembered, but the camera is neither switched on nor
    // moved.
    SetTarget(runner);
    if (!activateOnStart) return;
    SetActive(true);
    TeleportToTarget();
}

engine::Any RoadCameraComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                   const engine::Any& input) {
    if (index == 0) return Boxed();
    if (index == 1) SetActive(true);
    if (index == 2) SetActive(false);
    return {};
}

void RoadCameraComponent::Data::SetCameraToUpdate(const Ref<engine::Camera>& camera) {
    if (camera == _camera) return;
    _camera = camera;
    StatusUpdated();
}

void RoadCameraComponent::Data::StatusUpdated() {
    if (!_camera) return;
    // Giving both poses the camera's own place makes the next approach start from there, with no
    // difference between current and previous pose left over from another camera.
    _currentCameraPose = _oldPose = RoadCameraPoseOf(_camera);
}

void RoadCameraComponent::Data::SetTarget(const Ref<IRunner>& target) {
    _target = target;
    // Clearing the target keeps the last pose, so UpdateCamera goes on approaching the place where
    // the target was last seen.
    if (_target) _lastTargetPose = Point();
}

void RoadCameraComponent::Data::TeleportToTarget() {
    const Pose desired = data->offset.GetTransformedBy(_lastTargetPose);
    // Both poses are set, so the jump itself does not count as movement in the next approach step.
    // This happens even without a camera.
    _oldPose = _currentCameraPose = desired;
    if (_camera) RoadCameraPlace(_camera, desired);
}

void RoadCameraComponent::Data::UpdateCamera() {
    if (_target) _lastTargetPose = Point();
    if (!_camera) return;
    const Pose desired = data->offset.GetTransformedBy(_lastTargetPose);
    const float dt = engine::Time::DeltaTime();
    const Pose current = _currentCameraPose;
    // With no time passed both poses stay as they are; shifting them would make previous equal to
    // current and lose the difference the next step uses.
    if (dt > 0.0f) {
        _currentCameraPose = RoadCameraApproach(desired, current, data->moveForce,
                                                data->angularMoveForce, _oldPose, dt);
        _oldPose = current;
    }
    RoadCameraPlace(_camera, _currentCameraPose);
}

// ---- RunnerCameraComponent ---------------------------------------------------------------------

void RunnerCameraComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    initData.player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::DelayedStart));
    const Pose authored(position, rotation);
    if (updateMainCamera) {
        _camera = engine::Camera::Main();
        _currentCameraPose = _camera ? RoadCameraPoseOf(_camera) : authored;
    }
    // TryGetTargetPose later measures the follow offset from this pose. It stays the authored one
    // until the first runner is running, because UpdateCamera returns before overwriting it.
    _oldPose = authored;
    const auto target = engine::GameObject::Create("camera target");
    _cameraTarget = target->AddComponent<engine::Rigidbody>();
    target->GetTransform()->SetParent(initData.parentTr, false);
}

void RunnerCameraComponent::Data::DelayedStart(bool, engine::Any) {
    if (!_connections || LinkCount(0) == 0) return;
    if (const Ref<RoadCameraComponent::IRunner> runner = RoadCameraComponent::FindRunner(Fire(0)))
        SetTarget(runner, true);
}

engine::Any RunnerCameraComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                     const engine::Any& input) {
    return index == 0 ? Boxed() : engine::Any();
}

void RunnerCameraComponent::Data::SetTarget(const Ref<RoadCameraComponent::IRunner>& character,
                                            bool goTargetImmediately) {
    _goTargetImmediately = goTargetImmediately;
    // Another character needs a newly measured follow offset; setting the same one again keeps the
    // offset in use.
    if (!(character == _character)) _isReady = false;
    _character = character;
    if (!_character) {
        _updateRoutine.Stop();
        return;
    }
    // A routine that is still going is kept, so repeated calls do not update the camera twice per
    // round.
    if (_updateRoutine.IsFinished())
        _updateRoutine = _player->RoutineManager().DoRoutine(
            BindComponent<RoutineManager::RoutineUpdate>(this, &Data::UpdateCamera), -1.0f);
}

bool RunnerCameraComponent::Data::TryGetTargetPose(Pose& pose) {
    if (!_character) return false;
    if (!_isReady) {
        // Until the character runs there is no target pose and the camera is left alone. Once
        // ready, this is not asked again, so following goes on after the runner stops.
        if (!_character->IsRunning()) return false;
        _isReady = true;
        const Pose t =
            RoadCameraComponent::TargetPoint(*_character, sideMoveRate, upMoveRate, false);
        const engine::Quaternion inverse = engine::Quaternion::Inverse(t.rotation);
        // Expresses the stored camera pose in the target's frame. With an unrotated target at (0,
        // 0, 10) and the camera at (0, 5, 2), the offset is (0, 5, -8); when the target reaches
        // (0, 0, 30), the desired position is (0, 5, 22).
        _followOffset = {inverse * (_oldPose.position - t.position), inverse * _oldPose.rotation};
        if (_camera) RoadCameraPlace(_camera, _oldPose);
    }
    pose = RoadCameraComponent::TargetPoint(*_character, sideMoveRate, upMoveRate, false);
    return true;
}

void RunnerCameraComponent::Data::UpdateCamera(float, const engine::Any&) {
    if (!_character) {
        _updateRoutine.Stop();
        return;
    }
    Pose target;
    // Returning here also leaves _goTargetImmediately set, so the direct jump waits for the first
    // update that has a target pose.
    if (!TryGetTargetPose(target)) return;
    const Pose desired = _followOffset.GetTransformedBy(target);
    const float dt = engine::Time::DeltaTime();
    const Pose current = _currentCameraPose;
    Pose next = current;
    if (_goTargetImmediately) {
        _goTargetImmediately = false;
        next = desired;
    } else if (dt > 0.0f) {
        // The single moveForce serves all three axes, unlike the vector used by
        // RoadCameraComponent.
        next = RoadCameraApproach(desired, current, {moveForce, moveForce, moveForce},
                                  angularMoveForce, _oldPose, dt);
    }
    _oldPose = current;
    _currentCameraPose = next;
    if (_camera) RoadCameraPlace(_camera, next);
}
