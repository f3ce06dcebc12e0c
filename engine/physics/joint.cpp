/*
 * Ties one rigid body to another by sharing a JointData record with the physics world. Enabling
 * enters the record and disabling takes it out. Changing the connected body or collision setting
 * marks a live constraint stale; break limits are merely stored.
 */
#include "engine/physics/joint.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/detail/world.h"
#include "engine/physics/rigidbody.h"

REFLECT_DEFINE(engine::Joint)
REFLECT_DEFINE(engine::FixedJoint)

namespace engine {

Joint::Joint()
    : _data(std::make_unique<detail::JointData>(*this)),
      _breakForce(Mathf::Infinity),
      _breakTorque(Mathf::Infinity) {}

// Defined here because the unique_ptr needs the complete JointData type to delete it.
Joint::~Joint() = default;

void Joint::SetConnectedBody(const Ref<Rigidbody>& body) {
    _connectedBody = body;
    InvalidateConstraint();
}

void Joint::SetBreakForce(float force) {
    // NaN is refused, while infinity, the default, passes.
    if (std::isnan(force)) throw ArgumentException("The break force must be a number.");
    _breakForce = force;
}

void Joint::SetBreakTorque(float torque) {
    if (std::isnan(torque)) throw ArgumentException("The break torque must be a number.");
    _breakTorque = torque;
}

void Joint::SetEnableCollision(bool enable) {
    if (_enableCollision == enable) return;
    _enableCollision = enable;
    InvalidateConstraint();
}

// Zero until Bullet first writes the feedback, which starts value-initialized.
Vector3 Joint::CurrentForce() const { return detail::FromBt(_data->feedback.m_appliedForceBodyA); }

Vector3 Joint::CurrentTorque() const {
    return detail::FromBt(_data->feedback.m_appliedTorqueBodyA);
}

bool Joint::IsBroken() const { return _data->broken; }

void Joint::InvalidateConstraint() {
    if (_data->live) detail::PhysicsWorld::Get().JointChanged(*_data);
}

void Joint::EngineAwake() {
    // Runs before enabling, so the joint has a body to constrain.
    if (GameObject* go = Owner(); go && !go->GetComponent<Rigidbody>())
        go->AddComponent<Rigidbody>();
}

void Joint::EngineEnable() { detail::PhysicsWorld::Get().Enter(*_data); }

void Joint::EngineDisable() { detail::PhysicsWorld::Get().Leave(*_data); }

std::unique_ptr<btTypedConstraint> FixedJoint::CreateConstraint(btRigidBody& body,
                                                                btRigidBody& connected) const {
    const btTransform frameInBody = btTransform::getIdentity();
    // Captures the current relative pose as the one to hold: unrotated, with body at x=5 and
    // connected at x=2, the frame sits at x=3.
    const btTransform frameInConnected =
        connected.getWorldTransform().inverse() * body.getWorldTransform();
    return std::make_unique<btFixedConstraint>(body, connected, frameInBody, frameInConnected);
}

}  // namespace engine
