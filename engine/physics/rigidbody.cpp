/*
 * Drives a Bullet rigid body from the component's stored settings. Setters keep their value in a
 * field and, where the Bullet body has to follow, report it with BodyChanged while the body is
 * live; the next World().Update() applies what is pending. Velocity reads and force calls go
 * through Bt, which runs that update first, so they act on a body that already has the new
 * settings. Velocities set before a Bullet body exists wait in BodyData, as do the targets of
 * MovePosition and MoveRotation. Poses come from the simulation while the body is in the world,
 * otherwise from the Transform.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/detail/world.h"

REFLECT_DEFINE(engine::Rigidbody)

namespace engine {

namespace {

using detail::World;

// NaN fails the comparison too, so it becomes 0 just as a negative value does.
float NonNegative(float value) { return value > 0.0f ? value : 0.0f; }

}  // namespace

Rigidbody::Rigidbody() : _data(std::make_unique<detail::BodyData>(*this)) {}

// Defined here, where BodyData is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
Rigidbody::~Rigidbody() = default;

void Rigidbody::EngineEnable() { World().Enter(*_data); }

void Rigidbody::EngineDisable() { World().Leave(*_data); }

void Rigidbody::SetMass(float mass) {
    // std::clamp would let NaN through, since every comparison with it is false, so it has to be
    // stopped first.
    if (std::isnan(mass)) throw ArgumentException("The mass of a body must be a number.");
    _mass = std::clamp(mass, 1e-7f, 1e9f);
    if (_data->live) World().BodyChanged(*_data);
}

void Rigidbody::SetDrag(float drag) { _drag = NonNegative(drag); }

void Rigidbody::SetAngularDrag(float drag) { _angularDrag = NonNegative(drag); }

void Rigidbody::SetUseGravity(bool useGravity) {
    if (_useGravity == useGravity) return;
    _useGravity = useGravity;
    if (_data->live) World().BodyChanged(*_data);
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
    // Setting the same value again must end here, or the body's running contacts would be
    // forgotten without any change.
    if (_isKinematic == isKinematic) return;
    _isKinematic = isKinematic;
    if (!_data->live) return;
    World().BodyChanged(*_data);
    for (detail::ColliderData* c : _data->solids) World().Contacts().Forget(c);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    _constraints = constraints;
    if (_data->live) World().BodyChanged(*_data);
}

void Rigidbody::SetCollisionDetectionMode(engine::CollisionDetectionMode mode) {
    _collisionDetectionMode = mode;
    if (_data->live) World().BodyChanged(*_data);
}

void Rigidbody::SetDetectCollisions(bool detect) {
    if (_detectCollisions == detect) return;
    _detectCollisions = detect;
    if (!_data->live) return;
    World().BodyChanged(*_data);
    // Solid colliders drop their contacts, while triggers are reported one by one as having
    // changed role, so both kinds follow the new setting.
    for (detail::ColliderData* c : _data->solids) World().Contacts().Forget(c);
    for (detail::ColliderData* c : _data->triggers) World().RoleChanged(*c);
}

void Rigidbody::SetMaxAngularVelocity(float limit) { _maxAngularVelocity = NonNegative(limit); }

void Rigidbody::SetSleepThreshold(float threshold) {
    _sleepThreshold = NonNegative(threshold);
    if (_data->live) World().BodyChanged(*_data);
}

namespace {
/// The Bullet body with every pending change applied, or null when the body never entered.
btRigidBody* Bt(const detail::BodyData& data) {
    // A non-null result does not say that the body is in the world; callers that need this also
    // test inWorld.
    if (data.live) World().Update();
    return data.body.get();
}
}  // namespace

Vector3 Rigidbody::Velocity() const {
    const btRigidBody* b = Bt(*_data);
    return b ? detail::FromBt(b->getLinearVelocity()) : _data->velocity;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    if (btRigidBody* b = Bt(*_data)) {
        b->setLinearVelocity(detail::ToBt(velocity));
        // Setting a zero velocity does not wake the body, so a sleeping one can be given zero and
        // stay asleep.
        if (velocity.SqrMagnitude() > 0) b->activate();
    } else {
        _data->velocity = velocity;
        _data->pendingVelocity = true;
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    const btRigidBody* b = Bt(*_data);
    return b ? detail::FromBt(b->getAngularVelocity()) : _data->angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& angularVelocity) {
    if (btRigidBody* b = Bt(*_data)) {
        b->setAngularVelocity(detail::ToBt(angularVelocity));
        if (angularVelocity.SqrMagnitude() > 0) b->activate();
    } else {
        _data->angularVelocity = angularVelocity;
        // Both velocities share this one flag, so setting either marks the stored pair as waiting.
        _data->pendingVelocity = true;
    }
}

Vector3 Rigidbody::Position() const {
    // Bt is called for its update as much as for the null test: the pose must be read after
    // pending changes are applied.
    if (Bt(*_data) && _data->inWorld) {
        Vector3 p;
        Quaternion r;
        _data->ReadPose(p, r);
        return p;
    }
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    return t ? t->Position() : Vector3::Zero;
}

Quaternion Rigidbody::Rotation() const {
    if (Bt(*_data) && _data->inWorld) {
        Vector3 p;
        Quaternion r;
        _data->ReadPose(p, r);
        return r;
    }
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    return t ? t->Rotation() : Quaternion::Identity;
}

void Rigidbody::SetPosition(const Vector3& position) {
    if (Transform* t = Owner() ? Owner()->TransformRaw() : nullptr) t->SetPosition(position);
    // Teleport is passed no pose, so the transform has to be written before this call.
    if (_data->live) World().Teleport(*_data);
}

void Rigidbody::SetRotation(const Quaternion& rotation) {
    if (Transform* t = Owner() ? Owner()->TransformRaw() : nullptr) t->SetRotation(rotation);
    if (_data->live) World().Teleport(*_data);
}

void Rigidbody::MovePosition(const Vector3& position) {
    if (!_data->live) return;
    // Only a request is stored here. A second call before the step overwrites the first target,
    // and a body that is not live drops the request.
    _data->movePosition = true;
    _data->movePositionTo = position;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (!_data->live) return;
    _data->moveRotation = true;
    _data->moveRotationTo = rotation;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (_isKinematic || !_data->live) return;
    btRigidBody* b = Bt(*_data);
    if (!b) return;
    const btVector3 f = detail::ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides a force by the mass, so multiplying first cancels it: with mass 2, an
            // acceleration of 3 becomes a force of 6 and again speeds the body up by 3.
            b->applyCentralForce(f * _mass);
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // setLinearVelocity does not apply the linear factor as Bullet's force and impulse
            // calls do, so it is multiplied in here; an axis with factor 0 keeps its velocity.
            b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor());
            break;
    }
    // Bullet does not move a sleeping body, so without this the push would have no effect on one.
    b->activate();
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    AddForce(Rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (_isKinematic || !_data->live) return;
    btRigidBody* b = Bt(*_data);
    if (!b) return;
    const btVector3 t = detail::ToBt(torque);
    // Accelerations become torques through the inertia about the body's own axes.
    auto scaledByInertia = [&](const btVector3& v) {
        // The world vector is turned into body axes, multiplied there axis by axis, and turned
        // back. For an unturned body with inertia (1, 2, 3), an acceleration of (0, 1, 0) gives a
        // torque of (0, 2, 0).
        const btMatrix3x3& basis = b->getWorldTransform().getBasis();
        return basis * (b->getLocalInertia() * (basis.transpose() * v));
    };
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            b->applyTorque(scaledByInertia(t));
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            // As with linear velocity, the setter skips the factor, so it is applied by hand.
            b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
            break;
    }
    b->activate();
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    AddTorque(Rotation() * torque, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (_isKinematic || !_data->live) return;
    btRigidBody* b = Bt(*_data);
    if (!b) return;
    const btVector3 f = detail::ToBt(force);
    // Bullet wants the point relative to the centre of mass. An arm of (1, 0, 0) with a force of
    // (0, 10, 0) adds a torque of (0, 0, 10).
    const btVector3 arm = detail::ToBt(position) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            b->applyForce(f, arm);
            break;
        case ForceMode::Acceleration:
            b->applyForce(f * _mass, arm);
            break;
        case ForceMode::Impulse:
            b->applyImpulse(f, arm);
            break;
        case ForceMode::VelocityChange:
            // The mass cancels for the linear part, which changes by the given vector; the spin
            // still depends on the arm and the inertia.
            b->applyImpulse(f * _mass, arm);
            break;
    }
    b->activate();
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    const btRigidBody* b = Bt(*_data);
    // Outside the world the spin is left out, and every point gets the plain linear velocity.
    if (!b || !_data->inWorld) return Velocity();
    return detail::FromBt(
        b->getVelocityInLocalPoint(detail::ToBt(worldPoint) - b->getCenterOfMassPosition()));
}

Vector3 Rigidbody::CenterOfMass() const {
    if (_centerOfMassSet) return _centerOfMass;
    // Called only for its update, so that the automatic centre read next matches the current
    // colliders.
    Bt(*_data);
    return _data->centerOfMass;
}

void Rigidbody::SetCenterOfMass(const Vector3& center) {
    _centerOfMass = center;
    _centerOfMassSet = true;
    if (_data->live) World().BodyChanged(*_data);
}

void Rigidbody::ResetCenterOfMass() {
    _centerOfMassSet = false;
    if (_data->live) World().BodyChanged(*_data);
}

Vector3 Rigidbody::WorldCenterOfMass() const { return Position() + Rotation() * CenterOfMass(); }

Vector3 Rigidbody::InertiaTensor() const {
    Bt(*_data);
    return _data->inertia;
}

bool Rigidbody::IsSleeping() const {
    const btRigidBody* b = Bt(*_data);
    return b && _data->inWorld && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    btRigidBody* b = Bt(*_data);
    if (!b || !_data->inWorld || _isKinematic) return;
    // Velocities are cleared before sleeping, because Bullet keeps them on a sleeping body and it
    // would move off again on waking.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    // The forced form also activates kinematic bodies, which a plain activate() leaves alone.
    if (btRigidBody* b = Bt(*_data)) b->activate(true);
}

void Rigidbody::OnAfterDeserialize() {
    // Each stored value is passed back through its own setter to get the same limits; a stored
    // mass of NaN therefore throws.
    SetMass(_mass);
    SetDrag(_drag);
    SetAngularDrag(_angularDrag);
    if (!_data->live) return;
    // A body that turned kinematic or dynamic starts its contacts afresh, as SetIsKinematic does.
    const btRigidBody* b = _data->body.get();
    // The Bullet body is read directly and not through Bt: an update would bring its kinematic
    // flag in line with the new field and hide the change this test looks for.
    if (b && b->isKinematicObject() != _isKinematic)
        for (detail::ColliderData* c : _data->solids) World().Contacts().Forget(c);
    World().BodyChanged(*_data);
}

}  // namespace engine
