/*
 * Stateless arithmetic for moving and turning bodies. The two angular functions are counterparts:
 * one steps a rotation by a velocity, the other solves that same step for the velocity.
 */
#include "foundation/relays/physics_extensions.h"

#include <algorithm>
#include <cmath>

using engine::Quaternion;
using engine::Vector3;

void PhysicsExtensions::MoveByCenterOfMass(const engine::Ref<engine::Rigidbody>& body,
                                           const Vector3& centerOfMassPosition) {
    // MovePosition takes the body's position, so the centre's offset is subtracted: position 0,
    // centre 1 and target 5 move the body to 4.
    body->MovePosition(centerOfMassPosition - (body->WorldCenterOfMass() - body->Position()));
}

void PhysicsExtensions::ApplyAngularVelocity(Quaternion& rotation, float deltaTime,
                                             const Vector3& w) {
    // The velocity as a quaternion with w = 0 multiplies from the left, so its axes are those of
    // the space the rotation maps into, not the body's own.
    const Quaternion spin = Quaternion(w.x, w.y, w.z, 0.0f) * rotation;
    const float half = deltaTime / 2.0f;
    rotation = Quaternion::Normalize({rotation.x + spin.x * half, rotation.y + spin.y * half,
                                      rotation.z + spin.z * half, rotation.w + spin.w * half});
}

bool PhysicsExtensions::TryCalculateRequiredAngularVelocity(const Quaternion& q,
                                                            const Quaternion& t, float deltaTime,
                                                            Vector3& velocity) {
    // Dividing by half the step undoes the integration's scaling; deltaTime must not be zero.
    const float half = deltaTime / 2.0f;
    const Quaternion d((t.x - q.x) / half, (t.y - q.y) / half, (t.z - q.z) / half,
                       (t.w - q.w) / half);
    const Quaternion spin = d * Quaternion::Inverse(q);
    // Written before the check, so the caller receives the estimate even when the result is false.
    velocity = Vector3(spin.x, spin.y, spin.z);
    const float dot = Quaternion::Dot(q, t);
    // A quaternion and its negative are the same rotation, hence the absolute value; the cap keeps
    // rounding from pushing acos out of its domain.
    const float angle = dot > 0.999999f ? 0.0f : 2.0f * std::acos(std::min(std::fabs(dot), 1.0f));
    const float rate = angle / deltaTime;
    return velocity.SqrMagnitude() <= 2.0f * rate * rate;
}

Vector3 PhysicsExtensions::GetLocalCenter(const engine::Ref<engine::Collider>& collider) {
    if (const auto box = collider.As<engine::BoxCollider>()) return box->Center();
    if (const auto capsule = collider.As<engine::CapsuleCollider>()) return capsule->Center();
    if (const auto sphere = collider.As<engine::SphereCollider>()) return sphere->Center();
    return Vector3::Zero;
}
