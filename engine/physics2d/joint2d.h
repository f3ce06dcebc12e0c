// 2D joints tie the Rigidbody2D of their object to a connected body, or to the world. A joint
// whose reaction force or torque goes past its break limit after a step breaks: it leaves the
// simulation, OnJointBreak2D reaches the behaviours of its object, and the joint is destroyed at
// the end of the frame. Adding a joint to an object without a Rigidbody2D adds one. Changing a
// joint's settings rebuilds it before the next step. Angles are degrees.
#pragma once
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/reflect/reflect.h"

class b2Body;
class b2Joint;
class b2World;

namespace engine {

namespace detail {
struct Joint2DData;
class Physics2DWorld;
}  // namespace detail

class Joint2D : public Behaviour {
public:
    ~Joint2D() override;

    /// The Rigidbody2D of the joint's object.
    Ref<Rigidbody2D> AttachedRigidbody() const;
    /// The other body; none ties the body to the world.
    Ref<Rigidbody2D> ConnectedBody() const { return _connectedBody; }
    void SetConnectedBody(const Ref<Rigidbody2D>& body);
    /// Whether the two joined bodies collide with each other (off by default).
    bool EnableCollision() const { return _enableCollision; }
    void SetEnableCollision(bool enable);
    /// Reaction force and torque beyond which the joint breaks; infinite by default.
    float BreakForce() const { return _breakForce; }
    void SetBreakForce(float force);
    float BreakTorque() const { return _breakTorque; }
    void SetBreakTorque(float torque);
    /// The force and torque the joint applied to its own body in the last step, computed for a
    /// step of `timeStep` seconds (the fixed step by default); zero while it takes no part.
    Vector2 GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;
    Vector2 ReactionForce() const;
    float ReactionTorque() const;

    /// After the stored fields were read or copied: brings them within the setters' ranges and,
    /// while the joint takes part, has it rebuilt from them before the next step. Running it
    /// again changes nothing.
    void OnAfterDeserialize();

    /// Internal: the joint's simulation state.
    detail::Joint2DData& Data() const { return *_data; }

protected:
    Joint2D();
    /// Makes the joint between `body` and `connected` (the world's ground body when none is
    /// connected) at their current poses.
    virtual b2Joint* CreateJoint(b2World& world, b2Body& body, b2Body& connected) const = 0;
    /// Rebuilds the joint before the next step.
    void InvalidateJoint();
    /// Passes the joint's stored settings through their setters.
    virtual void ApplyStoredSettings() {}

    void EngineAwake() override;
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class detail::Physics2DWorld;
    std::unique_ptr<detail::Joint2DData> _data;
    Ref<Rigidbody2D> _connectedBody;
    float _breakForce;
    float _breakTorque;
    bool _enableCollision = false;

    REFLECT_DERIVED(Joint2D, Behaviour, SERIALIZED(_connectedBody), SERIALIZED(_breakForce),
                    SERIALIZED(_breakTorque), SERIALIZED(_enableCollision))
};

/// A joint with an anchor on each body: `Anchor` in its own body's space, `ConnectedAnchor` in
/// the connected body's space (a world point without one). With automatic configuration the
/// connected anchor is placed when the joint is made: where the anchor is (a spring: at the
/// connected body's origin).
class AnchoredJoint2D : public Joint2D {
public:
    const Vector2& Anchor() const { return _anchor; }
    void SetAnchor(const Vector2& anchor);
    Vector2 ConnectedAnchor() const { return _connectedAnchor; }
    void SetConnectedAnchor(const Vector2& anchor);
    bool AutoConfigureConnectedAnchor() const { return _autoConfigureConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool autoConfigure);

protected:
    /// The two anchors in world space for the current poses; updates the automatic one.
    void WorldAnchors(b2Body& body, b2Body& connected, Vector2& anchor,
                      Vector2& connectedAnchor) const;
    /// Where automatic configuration puts the connected anchor, in the connected body's space.
    virtual Vector2 AutomaticConnectedAnchor(const b2Body& connected,
                                             const Vector2& worldAnchor) const;

private:
    Vector2 _anchor;
    mutable Vector2 _connectedAnchor;
    bool _autoConfigureConnectedAnchor = true;

    REFLECT_DERIVED(AnchoredJoint2D, Joint2D, SERIALIZED(_anchor), SERIALIZED(_connectedAnchor),
                    SERIALIZED(_autoConfigureConnectedAnchor))
};

struct JointMotor2D {
    /// Degrees per second (units per second for a slider).
    float motorSpeed = 0.0f;
    /// Torque (force for a slider) limit.
    float maxMotorTorque = 10000.0f;

    REFLECT_STRUCT(JointMotor2D, motorSpeed, maxMotorTorque)
};

struct JointAngleLimits2D {
    float min = 0.0f;
    float max = 359.0f;

    REFLECT_STRUCT(JointAngleLimits2D, min, max)
};

struct JointTranslationLimits2D {
    float min = 0.0f;
    float max = 0.0f;

    REFLECT_STRUCT(JointTranslationLimits2D, min, max)
};

/// Lets the bodies turn about the anchor.
class HingeJoint2D : public AnchoredJoint2D {
public:
    bool UseMotor() const { return _useMotor; }
    void SetUseMotor(bool use);
    JointMotor2D Motor() const { return _motor; }
    void SetMotor(const JointMotor2D& motor);
    bool UseLimits() const { return _useLimits; }
    void SetUseLimits(bool use);
    /// The allowed angle of this body relative to the connected one, from the angle at creation.
    JointAngleLimits2D Limits() const { return _limits; }
    void SetLimits(const JointAngleLimits2D& limits);
    /// This body's angle relative to the connected body's, from the angle at creation; the
    /// motor drives its speed.
    float JointAngle() const;
    float JointSpeed() const;

protected:
    b2Joint* CreateJoint(b2World& world, b2Body& body, b2Body& connected) const override;

private:
    JointMotor2D _motor;
    JointAngleLimits2D _limits;
    bool _useMotor = false;
    bool _useLimits = false;

    REFLECT_DERIVED(HingeJoint2D, AnchoredJoint2D, SERIALIZED(_motor), SERIALIZED(_limits),
                    SERIALIZED(_useMotor), SERIALIZED(_useLimits))
};

/// Holds the bodies in their relative pose at creation; a frequency above 0 makes it springy.
class FixedJoint2D : public AnchoredJoint2D {
public:
    float DampingRatio() const { return _dampingRatio; }
    void SetDampingRatio(float ratio);
    /// Hertz; 0 is rigid.
    float Frequency() const { return _frequency; }
    void SetFrequency(float frequency);

protected:
    b2Joint* CreateJoint(b2World& world, b2Body& body, b2Body& connected) const override;
    void ApplyStoredSettings() override;

private:
    float _dampingRatio = 0.0f;
    float _frequency = 0.0f;

    REFLECT_DERIVED(FixedJoint2D, AnchoredJoint2D, SERIALIZED(_dampingRatio),
                    SERIALIZED(_frequency))
};

/// Lets the bodies slide along a line through the anchor, at `Angle` in this body's space.
class SliderJoint2D : public AnchoredJoint2D {
public:
    float Angle() const { return _angle; }
    void SetAngle(float degrees);
    /// When set, the angle is taken from the line between the anchors at creation.
    bool AutoConfigureAngle() const { return _autoConfigureAngle; }
    void SetAutoConfigureAngle(bool autoConfigure);
    bool UseMotor() const { return _useMotor; }
    void SetUseMotor(bool use);
    JointMotor2D Motor() const { return _motor; }
    void SetMotor(const JointMotor2D& motor);
    bool UseLimits() const { return _useLimits; }
    void SetUseLimits(bool use);
    JointTranslationLimits2D Limits() const { return _limits; }
    void SetLimits(const JointTranslationLimits2D& limits);
    /// How far this body's anchor has moved along the line from the connected anchor.
    float JointTranslation() const;
    float JointSpeed() const;

protected:
    b2Joint* CreateJoint(b2World& world, b2Body& body, b2Body& connected) const override;

private:
    JointMotor2D _motor;
    JointTranslationLimits2D _limits;
    float _angle = 0.0f;
    bool _autoConfigureAngle = true;
    bool _useMotor = false;
    bool _useLimits = false;

    REFLECT_DERIVED(SliderJoint2D, AnchoredJoint2D, SERIALIZED(_motor), SERIALIZED(_limits),
                    SERIALIZED(_angle), SERIALIZED(_autoConfigureAngle), SERIALIZED(_useMotor),
                    SERIALIZED(_useLimits))
};

/// A spring of rest length `Distance` between the anchors; a frequency of 0 makes it a rod.
class SpringJoint2D : public AnchoredJoint2D {
public:
    float Distance() const { return _distance; }
    void SetDistance(float distance);
    /// When set, the rest length is the anchors' distance at creation.
    bool AutoConfigureDistance() const { return _autoConfigureDistance; }
    void SetAutoConfigureDistance(bool autoConfigure);
    float DampingRatio() const { return _dampingRatio; }
    void SetDampingRatio(float ratio);
    float Frequency() const { return _frequency; }
    void SetFrequency(float frequency);

protected:
    b2Joint* CreateJoint(b2World& world, b2Body& body, b2Body& connected) const override;
    Vector2 AutomaticConnectedAnchor(const b2Body& connected,
                                     const Vector2& worldAnchor) const override;
    void ApplyStoredSettings() override;

private:
    mutable float _distance = 1.0f;
    float _dampingRatio = 0.0f;
    float _frequency = 1.0f;
    bool _autoConfigureDistance = true;

    REFLECT_DERIVED(SpringJoint2D, AnchoredJoint2D, SERIALIZED(_distance),
                    SERIALIZED(_dampingRatio), SERIALIZED(_frequency),
                    SERIALIZED(_autoConfigureDistance))
};

}  // namespace engine
