// Joints tie a Rigidbody to another body, or to the world. A joint whose force or torque goes
// past its break limit breaks: it leaves the simulation, OnJointBreak reaches the behaviours of
// its object with the force that broke it, and the joint component is destroyed at the end of
// the frame. Adding a joint to an object without a Rigidbody adds one.
#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/reflect.h"

class btRigidBody;
class btTypedConstraint;

namespace engine {

namespace detail {
struct JointData;
class PhysicsWorld;
}  // namespace detail

class Joint : public Component {
public:
    ~Joint() override;

    /// The other body; none ties the body to the world.
    Ref<Rigidbody> ConnectedBody() const { return _connectedBody; }
    void SetConnectedBody(const Ref<Rigidbody>& body);
    /// Force (and torque) beyond which the joint breaks; infinite by default.
    float BreakForce() const { return _breakForce; }
    void SetBreakForce(float force);
    float BreakTorque() const { return _breakTorque; }
    void SetBreakTorque(float torque);
    /// Whether the two joined bodies collide with each other (off by default).
    bool EnableCollision() const { return _enableCollision; }
    void SetEnableCollision(bool enable);
    /// The force and torque the joint applied to its body in the last step.
    Vector3 CurrentForce() const;
    Vector3 CurrentTorque() const;
    /// True once the joint broke.
    bool IsBroken() const;

    /// After the stored fields were read or copied: while the joint takes part, has it rebuilt
    /// from them before the next step. Running it again changes nothing.
    void OnAfterDeserialize() { InvalidateConstraint(); }

    /// Internal: the joint's simulation state.
    detail::JointData& Data() const { return *_data; }

protected:
    Joint();
    /// Makes the constraint between `body` and `connected` (the world's fixed body when no body
    /// is connected) at their current poses.
    virtual std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& body,
                                                                btRigidBody& connected) const = 0;
    /// Rebuilds the constraint before the next step.
    void InvalidateConstraint();

    void EngineAwake() override;
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class detail::PhysicsWorld;
    std::unique_ptr<detail::JointData> _data;
    Ref<Rigidbody> _connectedBody;
    float _breakForce;
    float _breakTorque;
    bool _enableCollision = false;

    REFLECT_DERIVED(Joint, Component, SERIALIZED(_connectedBody), SERIALIZED(_breakForce),
                    SERIALIZED(_breakTorque), SERIALIZED(_enableCollision))
};

/// Holds the two bodies in the relative pose they had when the joint entered the simulation.
class FixedJoint : public Joint {
protected:
    std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& body,
                                                        btRigidBody& connected) const override;

    REFLECT_DERIVED(FixedJoint, Joint)
};

}  // namespace engine
