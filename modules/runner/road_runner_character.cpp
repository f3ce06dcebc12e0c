#include "modules/runner/road_runner_character.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"

REFLECT_DEFINE(RoadRunnerCharacter::MoveModule)
REFLECT_DEFINE(RoadRunnerCharacter::JumpModule)
REFLECT_DEFINE(RoadRunnerCharacter)

using engine::Pose;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

// ---- Bodies ------------------------------------------------------------------------------------

Vector3 RoadRunnerCharacter::CharacterBodyWrapper::Position() const {
    return _body->Rigidbody()->Position();
}
void RoadRunnerCharacter::CharacterBodyWrapper::SetPosition(const Vector3& position) {
    _body->Rigidbody()->SetPosition(position);
}
Vector3 RoadRunnerCharacter::CharacterBodyWrapper::Velocity() const {
    return _body->Rigidbody()->Velocity();
}
void RoadRunnerCharacter::CharacterBodyWrapper::SetVelocity(const Vector3& velocity) {
    _body->Rigidbody()->SetVelocity(velocity);
}
Quaternion RoadRunnerCharacter::CharacterBodyWrapper::Rotation() const {
    return _body->Rigidbody()->Rotation();
}
void RoadRunnerCharacter::CharacterBodyWrapper::MoveTo(const Vector3& target, float maxForce) {
    _body->MoveTo(target, maxForce, _body->OnGround() ? _body->GroundNormal() : Vector3::Up);
}
void RoadRunnerCharacter::CharacterBodyWrapper::RotateTo(const Quaternion& target, float) {
    _body->RotateTo(target);
}

Vector3 RoadRunnerCharacter::CharacterControllerWrapper::Position() const {
    return _controller->GetTransform()->Position();
}
void RoadRunnerCharacter::CharacterControllerWrapper::SetPosition(const Vector3& position) {
    _controller->GetTransform()->SetPosition(position);
}
Vector3 RoadRunnerCharacter::CharacterControllerWrapper::Velocity() const {
    return _controller->Velocity() + _velocityDelta;
}
void RoadRunnerCharacter::CharacterControllerWrapper::SetVelocity(const Vector3& velocity) {
    _velocityDelta = velocity - _controller->Velocity();
}
Quaternion RoadRunnerCharacter::CharacterControllerWrapper::Rotation() const {
    return _controller->GetTransform()->Rotation();
}
void RoadRunnerCharacter::CharacterControllerWrapper::RotateTo(const Quaternion& target, float) {
    _controller->GetTransform()->SetRotation(target);
}

void RoadRunnerCharacter::CharacterControllerWrapper::MoveTo(const Vector3& target,
                                                             float maxForce) {
    const float dt = engine::Time::DeltaTime();
    if (dt > 0.0f) {
        const Vector3 v = _controller->Velocity();
        const Vector3 p = Position();
        Vector3 a = ((target - p) / dt - v) / dt;
        a.y = 0.0f;
        a = Vector3::ClampMagnitude(a, maxForce);
        float vy = v.y;
        if (!_controller->IsGrounded() && _useGravity) vy += dt * engine::Physics::Gravity().y;
        (void)_controller->Move((a * dt + Vector3(v.x, vy, v.z) + _velocityDelta) * dt);
    }
    _velocityDelta = Vector3::Zero;
}

// ---- The runner --------------------------------------------------------------------------------

void RoadRunnerCharacter::FindBody() {
    if (_body) return;
    if (const auto body = GetComponent<CharacterBody>())
        _body = std::make_shared<CharacterBodyWrapper>(body);
    else if (const auto controller = GetComponent<engine::CharacterController>())
        _body = std::make_shared<CharacterControllerWrapper>(controller);
}

void RoadRunnerCharacter::SetTracker(const Ref<LevelPlayer>& player, const RoadTracker& tracker,
                                     const Pose& localOffset) {
    _player = player;
    FindBody();
    _roadTracker = tracker;
    moveModule._pose = _roadTracker.Current();
    moveModule.SideOffset = localOffset.position.x;
    jumpModule.Init();
    if (!_body || !_routine.IsFinished()) return;
    const auto step = RoutineManager::RoutineUpdate::BindWeak(
        std::static_pointer_cast<RoadRunnerCharacter>(shared_from_this()),
        &RoadRunnerCharacter::MoveUpdate);
    RoutineManager& manager =
        _body->RequiredFixedUpdate() ? player->FixedRoutineManager() : player->RoutineManager();
    _routine = manager.DoRoutine(step, -1.0f);
}

void RoadRunnerCharacter::MoveUpdate(float, const engine::Any&) {
    if (IsDestroyed() || !Enabled()) return;
    moveModule.UpdatePosition(_roadTracker, input.MoveInput.x, input.MoveInput.y, *_body,
                              engine::Time::DeltaTime());
    input.Consumed();
}

void RoadRunnerCharacter::MoveModule::UpdatePosition(RoadTracker& tracker, float x, float y,
                                                     IBody& body, float dt) {
    const Vector3 q = body.Position();
    if (y > 0.0f) {
        float s = y * speed * dt;
        if (!dontStuck) {
            const float d = Vector3::Dot(q - _pose.position, _pose.Forward());
            if (d < 0.0f) s += d;  // the body lags behind: the road waits for it
        }
        if (s > 0.0f) {
            (void)tracker.MoveForwardSmallAmount(s);
            _pose = tracker.Current();
        }
    }
    const Vector3 right = _pose.Right();
    SideOffset = Vector3::Dot(q - _pose.position, right);
    ClampSides(body, q, right);
    SideOffset = engine::Mathf::Clamp(SideOffset + x * sideSpeed * dt, -maxSideLimit, maxSideLimit);
    body.MoveTo(_pose.position + right * SideOffset, maxForce);
    if (rotationUpdateMode == RotationUpdateMode::Update) body.RotateTo(Facing(body), maxTorque);
}

void RoadRunnerCharacter::MoveModule::ClampSides(IBody& body, const Vector3& q,
                                                 const Vector3& right) {
    float excess = 0.0f;
    bool outwardRight = false;
    if (SideOffset > maxSideLimit) {
        excess = SideOffset - maxSideLimit;
        SideOffset = maxSideLimit;
        outwardRight = true;
    } else if (SideOffset < -maxSideLimit) {
        excess = SideOffset + maxSideLimit;
        SideOffset = -maxSideLimit;
    } else {
        return;
    }
    body.SetPosition(q - right * excess);
    const Vector3 velocity = body.Velocity();
    const float w = Vector3::Dot(right, velocity);
    if (outwardRight ? w > 0.0f : w <= 0.0f) body.SetVelocity(velocity - right * w);
}

Quaternion RoadRunnerCharacter::MoveModule::Facing(const IBody& body) const {
    const Vector3 v = body.Velocity();
    const Vector3 f = _pose.Forward(), r = _pose.Right();
    Vector3 direction = r * (Vector3::Dot(v, r) * turnPercentage) + f * Vector3::Dot(v, f);
    if (rotateAccordingToGround && body.OnGround()) {
        const Vector3 n = body.GroundNormal();
        direction -= n * Vector3::Dot(direction, n);
    }
    const float least = speed * 0.05f;
    if (direction.SqrMagnitude() <= least * least) return body.Rotation();
    return Quaternion::LookRotation(direction, _pose.Up());
}
