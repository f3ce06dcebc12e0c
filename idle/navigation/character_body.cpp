/*
 * Converts target positions and rotations into rigidbody commands, with velocities and forces
 * sized by the fixed time step. The overloads without a limit replace a dynamic body's velocity,
 * while those with a limit add a force or torque to the motion it already has. Awake has to fetch
 * the rigidbody first, because the other methods use it without a check. Ground state changes only
 * in the fixed update, so readers in between see the last probe.
 */
#include "idle/navigation/character_body.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "foundation/relays/physics_extensions.h"

REFLECT_DEFINE(CharacterBody)

void CharacterBody::Awake() { _rigidbody = GetComponent<engine::Rigidbody>(); }

void CharacterBody::MoveTo(const engine::Pose& pose) {
    MoveTo(pose.position);
    if (_rigidbody->IsKinematic()) {
        _rigidbody->MoveRotation(pose.rotation);
    } else {
        RotateTo(pose.rotation);
    }
}

void CharacterBody::MoveTo(const engine::Vector3& position) {
    if (_rigidbody->IsKinematic()) {
        _rigidbody->MovePosition(position);
    } else {
        // With a step of 0.02 s, a target 0.1 units away gives 5 units per second.
        _rigidbody->SetVelocity((position - _rigidbody->Position()) /
                                engine::Time::FixedDeltaTime());
    }
}

void CharacterBody::MoveTo(const engine::Vector3& position, float maxForce,
                           const engine::Vector3& up) {
    const float dt = engine::Time::FixedDeltaTime();
    // Offset over dt is the velocity wanted; its gap to the current one, over dt again, is the
    // acceleration. At 0.1 units away, moving at 2 with dt 0.02, that is (5 - 2) / 0.02 = 150.
    engine::Vector3 acceleration =
        ((position - _rigidbody->Position()) / dt - _rigidbody->Velocity()) / dt;
    // This projection removes exactly the part along `up` only when `up` has unit length.
    acceleration -= up * engine::Vector3::Dot(up, acceleration);
    _rigidbody->AddForce(engine::Vector3::ClampMagnitude(acceleration, maxForce));
}

void CharacterBody::RotateTo(const engine::Quaternion& rotation) {
    engine::Vector3 angularVelocity;
    if (PhysicsExtensions::TryCalculateRequiredAngularVelocity(
            _rigidbody->Rotation(), rotation, engine::Time::FixedDeltaTime(), angularVelocity)) {
        _rigidbody->SetAngularVelocity(angularVelocity);
    } else {
        _rigidbody->SetRotation(rotation);
        _rigidbody->SetAngularVelocity(engine::Vector3::Zero);
    }
}

void CharacterBody::RotateTo(const engine::Quaternion& rotation, float maxTorque) {
    const float dt = engine::Time::FixedDeltaTime();
    engine::Vector3 required;
    if (!PhysicsExtensions::TryCalculateRequiredAngularVelocity(_rigidbody->Rotation(), rotation,
                                                                dt, required))
        return;
    const engine::Vector3 torque = (required - _rigidbody->AngularVelocity()) / dt;
    _rigidbody->AddRelativeTorque(engine::Vector3::ClampMagnitude(torque, maxTorque));
}

void CharacterBody::FixedUpdate() {
    ProbeGround();
    // Once disabled, no more probes run, so the last ground result stays until the behaviour is
    // enabled again.
    if (_rigidbody->IsSleeping()) SetEnabled(false);
}

void CharacterBody::ProbeGround() {
    const float dt = engine::Time::FixedDeltaTime();
    const engine::Vector3 velocity = _rigidbody->Velocity();
    float distance = groundCheckDistance;
    // Falling at 10 units per second with a 0.02 s step stretches the default 0.2 to 0.4.
    if (velocity.y < 0.0f) distance -= velocity.y * dt;  // reach as far as it falls in a step
    _onGround = false;
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(_rigidbody->Position(), engine::Vector3::Down, hit, distance,
                                 groundLayers, engine::QueryTriggerInteraction::Ignore)) {
        _onGround = true;
        _groundNormal = hit.normal;
    }
}
