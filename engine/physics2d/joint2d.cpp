/*
 * Turns the settings of the 2D joint components into Box2D joints and reads angles, speeds and
 * reactions back. Setters that shape a joint store the value and report it through
 * InvalidateJoint; CreateJoint later builds a new Box2D joint from the stored values at the
 * bodies' current poses. Each CreateJoint runs WorldAnchors before Join, because WorldAnchors may
 * rewrite the connected anchor that Join copies. Readers of angles and speeds call Update first,
 * so that pending changes are applied, and return zero when no Box2D joint exists. The live flag
 * and the Box2D pointer sit in the Joint2DData shared with the world.
 */
#include "engine/physics2d/joint2d.h"

#include <box2d/box2d.h>

#include <cfloat>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics2d/detail/world2d.h"
#include "engine/physics2d/rigidbody2d.h"

REFLECT_DEFINE(engine::Joint2D)
REFLECT_DEFINE(engine::AnchoredJoint2D)
REFLECT_DEFINE(engine::JointMotor2D)
REFLECT_DEFINE(engine::JointAngleLimits2D)
REFLECT_DEFINE(engine::JointTranslationLimits2D)
REFLECT_DEFINE(engine::HingeJoint2D)
REFLECT_DEFINE(engine::FixedJoint2D)
REFLECT_DEFINE(engine::SliderJoint2D)
REFLECT_DEFINE(engine::SpringJoint2D)

namespace engine {

namespace {

using detail::FromB2;
using detail::ToB2;
using detail::World2D;

float Rad(float degrees) { return degrees * Mathf::Deg2Rad; }

/// What every anchored joint sets: Box2D's body A is the connected body, body B the joint's own
/// (so that Box2D's reactions and relative angles are those of the own body).
template <class Def>
void Join(Def& def, const AnchoredJoint2D& joint, b2Body& body, b2Body& connected) {
    def.bodyA = &connected;
    def.bodyB = &body;
    // Reads the stored connected anchor, so WorldAnchors must already have placed it. Both anchors
    // are in the local space of their own body, as Box2D expects.
    def.localAnchorA = ToB2(joint.ConnectedAnchor());
    def.localAnchorB = ToB2(joint.Anchor());
    def.collideConnected = joint.EnableCollision();
}

// NaN is refused because no reaction compares as greater than it, so such a limit could never be
// passed. Infinity is let through and is the default.
void CheckNumber(float value, const char* what) {
    if (std::isnan(value))
        throw ArgumentException(std::string("The ") + what + " must be a number.");
}

}  // namespace

Joint2D::Joint2D()
    : _data(std::make_unique<detail::Joint2DData>(*this)),
      _breakForce(Mathf::Infinity),
      _breakTorque(Mathf::Infinity) {}

// Defined here because the header only declares Joint2DData, and unique_ptr needs the complete
// type to delete it.
Joint2D::~Joint2D() = default;

Ref<Rigidbody2D> Joint2D::AttachedRigidbody() const { return GetComponent<Rigidbody2D>(); }

void Joint2D::SetConnectedBody(const Ref<Rigidbody2D>& body) {
    _connectedBody = body;
    InvalidateJoint();
}

void Joint2D::SetEnableCollision(bool enable) {
    _enableCollision = enable;
    InvalidateJoint();
}

// No rebuild is asked for: CreateJoint does not use the break limits, so the running Box2D joint
// can stay as it is.
void Joint2D::SetBreakForce(float force) {
    CheckNumber(force, "break force");
    _breakForce = force;
}

void Joint2D::SetBreakTorque(float torque) {
    CheckNumber(torque, "break torque");
    _breakTorque = torque;
}

Vector2 Joint2D::GetReactionForce(float timeStep) const {
    if (_data->live) World2D().Update();
    // The negated test refuses NaN together with zero and negative steps, none of which has a
    // usable inverse.
    if (!_data->b2 || !(timeStep > 0)) return Vector2::Zero;
    // Box2D multiplies the impulse of its last step by the inverse step. With 0.02 seconds the
    // factor is 50, so an impulse of 2 reads as a force of 100.
    return FromB2(_data->b2->GetReactionForce(1.0f / timeStep));
}

float Joint2D::GetReactionTorque(float timeStep) const {
    if (_data->live) World2D().Update();
    if (!_data->b2 || !(timeStep > 0)) return 0.0f;
    return _data->b2->GetReactionTorque(1.0f / timeStep);
}

Vector2 Joint2D::ReactionForce() const { return GetReactionForce(Time::FixedDeltaTime()); }

float Joint2D::ReactionTorque() const { return GetReactionTorque(Time::FixedDeltaTime()); }

void Joint2D::OnAfterDeserialize() {
    // Stored fields bypass the setters, so they are passed through them here to get the same
    // clamping. The InvalidateJoint after it covers joint types without an override, such as the
    // hinge and the slider.
    ApplyStoredSettings();
    InvalidateJoint();
}

void Joint2D::InvalidateJoint() {
    // A joint that is not live has only its fields changed; they are read when CreateJoint runs.
    if (_data->live) World2D().JointChanged(*_data);
}

void Joint2D::EngineAwake() {
    // The body is added before the base class awakes, so it is already there for whatever follows.
    if (GameObject* go = Owner(); go && !go->GetComponent<Rigidbody2D>())
        go->AddComponent<Rigidbody2D>();
    Behaviour::EngineAwake();
}

void Joint2D::EngineEnable() {
    World2D().Enter(*_data);
    Behaviour::EngineEnable();
}

void Joint2D::EngineDisable() {
    World2D().Leave(*_data);
    Behaviour::EngineDisable();
}

// ---------------------------------------------------------------------------------------------

void AnchoredJoint2D::SetAnchor(const Vector2& anchor) {
    _anchor = anchor;
    InvalidateJoint();
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2& anchor) {
    _connectedAnchor = anchor;
    InvalidateJoint();
}

void AnchoredJoint2D::SetAutoConfigureConnectedAnchor(bool autoConfigure) {
    _autoConfigureConnectedAnchor = autoConfigure;
    InvalidateJoint();
}

Vector2 AnchoredJoint2D::AutomaticConnectedAnchor(const b2Body& connected,
                                                  const Vector2& worldAnchor) const {
    return FromB2(connected.GetLocalPoint(ToB2(worldAnchor)));
}

void AnchoredJoint2D::WorldAnchors(b2Body& body, b2Body& connected, Vector2& anchor,
                                   Vector2& connectedAnchor) const {
    const b2Vec2 a = body.GetWorldPoint(ToB2(_anchor));
    // The result is kept in a mutable member, so ConnectedAnchor() reports the placed point
    // afterwards. By the default rule an own anchor at world (3, 2) and an unrotated connected
    // body at (1, 0) give (2, 2).
    if (_autoConfigureConnectedAnchor)
        _connectedAnchor = AutomaticConnectedAnchor(connected, FromB2(a));
    anchor = FromB2(a);
    connectedAnchor = FromB2(connected.GetWorldPoint(ToB2(_connectedAnchor)));
}

void HingeJoint2D::SetUseMotor(bool use) {
    _useMotor = use;
    InvalidateJoint();
}

void HingeJoint2D::SetMotor(const JointMotor2D& motor) {
    _motor = motor;
    InvalidateJoint();
}

void HingeJoint2D::SetUseLimits(bool use) {
    _useLimits = use;
    InvalidateJoint();
}

void HingeJoint2D::SetLimits(const JointAngleLimits2D& limits) {
    _limits = limits;
    InvalidateJoint();
}

float HingeJoint2D::JointAngle() const {
    World2D().Update();
    // A cast of null stays null, so a joint that is not built reads as 0. The downcast relies on
    // this class's CreateJoint making nothing but revolute joints.
    const auto* j = static_cast<const b2RevoluteJoint*>(Data().b2);
    return j ? j->GetJointAngle() * Mathf::Rad2Deg : 0.0f;
}

float HingeJoint2D::JointSpeed() const {
    World2D().Update();
    const auto* j = static_cast<const b2RevoluteJoint*>(Data().b2);
    return j ? j->GetJointSpeed() * Mathf::Rad2Deg : 0.0f;
}

b2Joint* HingeJoint2D::CreateJoint(b2World& world, b2Body& body, b2Body& connected) const {
    Vector2 anchor, connectedAnchor;
    WorldAnchors(body, connected, anchor, connectedAnchor);
    b2RevoluteJointDef def;
    Join(def, *this, body, connected);
    // Makes the current relative angle the zero of JointAngle and of the limits. With this body at
    // 30 degrees and the connected one at 10 the reference is 20; turning this body to 50 then
    // reads as 20.
    def.referenceAngle = body.GetAngle() - connected.GetAngle();
    def.enableMotor = _useMotor;
    def.motorSpeed = Rad(_motor.motorSpeed);
    def.maxMotorTorque = std::fabs(_motor.maxMotorTorque);
    def.enableLimit = _useLimits;
    // Limits given the wrong way round are accepted: min 90 and max -30 become a range from -30 to
    // 90 degrees, handed over in radians.
    def.lowerAngle = Rad(std::min(_limits.min, _limits.max));
    def.upperAngle = Rad(std::max(_limits.min, _limits.max));
    return world.CreateJoint(&def);
}

void FixedJoint2D::SetDampingRatio(float ratio) {
    // With 0 as the first argument, std::max also turns NaN into 0, since 0 < NaN is false.
    _dampingRatio = std::max(0.0f, ratio);
    InvalidateJoint();
}

void FixedJoint2D::SetFrequency(float frequency) {
    _frequency = std::max(0.0f, frequency);
    InvalidateJoint();
}

void FixedJoint2D::ApplyStoredSettings() {
    SetDampingRatio(_dampingRatio);
    SetFrequency(_frequency);
}

b2Joint* FixedJoint2D::CreateJoint(b2World& world, b2Body& body, b2Body& connected) const {
    Vector2 anchor, connectedAnchor;
    WorldAnchors(body, connected, anchor, connectedAnchor);
    b2WeldJointDef def;
    Join(def, *this, body, connected);
    def.referenceAngle = body.GetAngle() - connected.GetAngle();
    // At frequency 0 the definition keeps its default stiffness of 0, which Box2D solves as a
    // rigid weld. Above 0 the stiffness and damping are worked out from the inertia of the two
    // bodies.
    if (_frequency > 0)
        b2AngularStiffness(def.stiffness, def.damping, _frequency, _dampingRatio, &connected,
                           &body);
    return world.CreateJoint(&def);
}

void SliderJoint2D::SetAngle(float degrees) {
    _angle = degrees;
    InvalidateJoint();
}

void SliderJoint2D::SetAutoConfigureAngle(bool autoConfigure) {
    _autoConfigureAngle = autoConfigure;
    InvalidateJoint();
}

void SliderJoint2D::SetUseMotor(bool use) {
    _useMotor = use;
    InvalidateJoint();
}

void SliderJoint2D::SetMotor(const JointMotor2D& motor) {
    _motor = motor;
    InvalidateJoint();
}

void SliderJoint2D::SetUseLimits(bool use) {
    _useLimits = use;
    InvalidateJoint();
}

void SliderJoint2D::SetLimits(const JointTranslationLimits2D& limits) {
    _limits = limits;
    InvalidateJoint();
}

float SliderJoint2D::JointTranslation() const {
    World2D().Update();
    const auto* j = static_cast<const b2PrismaticJoint*>(Data().b2);
    return j ? j->GetJointTranslation() : 0.0f;
}

float SliderJoint2D::JointSpeed() const {
    World2D().Update();
    const auto* j = static_cast<const b2PrismaticJoint*>(Data().b2);
    return j ? j->GetJointSpeed() : 0.0f;
}

b2Joint* SliderJoint2D::CreateJoint(b2World& world, b2Body& body, b2Body& connected) const {
    Vector2 anchor, connectedAnchor;
    WorldAnchors(body, connected, anchor, connectedAnchor);
    float angle = Rad(_angle);
    if (_autoConfigureAngle) {
        const b2Vec2 along = body.GetLocalVector(ToB2(anchor - connectedAnchor));
        // Anchors closer than about 1e-5 give no direction, so the stored angle is used instead.
        // That is the case when the connected anchor was just placed on this body's anchor.
        if (along.LengthSquared() > 1e-10f) angle = std::atan2(along.y, along.x);
    }
    b2PrismaticJointDef def;
    Join(def, *this, body, connected);
    // The angle is in this body's space but Box2D wants the axis in body A's, the connected one,
    // so it goes through world space. An axis of 90 degrees on an unrotated body becomes (1, 0)
    // for a connected body turned by 90 degrees.
    def.localAxisA =
        connected.GetLocalVector(body.GetWorldVector(b2Vec2(std::cos(angle), std::sin(angle))));
    def.referenceAngle = body.GetAngle() - connected.GetAngle();
    def.enableLimit = _useLimits;
    def.lowerTranslation = std::min(_limits.min, _limits.max);
    def.upperTranslation = std::max(_limits.min, _limits.max);
    def.enableMotor = _useMotor;
    // A slider's speed is in units per second, so it is not converted as the hinge's is.
    def.motorSpeed = _motor.motorSpeed;
    def.maxMotorForce = std::fabs(_motor.maxMotorTorque);
    return world.CreateJoint(&def);
}

void SpringJoint2D::SetDistance(float distance) {
    // The floor keeps the rest length above zero: a distance of -2 is stored as 0.005.
    _distance = std::max(0.005f, distance);
    InvalidateJoint();
}

void SpringJoint2D::SetAutoConfigureDistance(bool autoConfigure) {
    _autoConfigureDistance = autoConfigure;
    InvalidateJoint();
}

void SpringJoint2D::SetDampingRatio(float ratio) {
    _dampingRatio = std::max(0.0f, ratio);
    InvalidateJoint();
}

void SpringJoint2D::SetFrequency(float frequency) {
    _frequency = std::max(0.0f, frequency);
    InvalidateJoint();
}

void SpringJoint2D::ApplyStoredSettings() {
    SetDistance(_distance);
    SetDampingRatio(_dampingRatio);
    SetFrequency(_frequency);
}

Vector2 SpringJoint2D::AutomaticConnectedAnchor(const b2Body& connected,
                                                const Vector2& worldAnchor) const {
    // Tied to the world, the spring holds to where the anchor is now.
    return &connected == World2D().Ground() ? worldAnchor : Vector2::Zero;
}

b2Joint* SpringJoint2D::CreateJoint(b2World& world, b2Body& body, b2Body& connected) const {
    Vector2 anchor, connectedAnchor;
    WorldAnchors(body, connected, anchor, connectedAnchor);
    // Must follow WorldAnchors, which places the connected anchor. Anchors at (0, 0) and (3, 4)
    // store a distance of 5, which Distance() then reports.
    if (_autoConfigureDistance)
        _distance = std::max(0.005f, (connectedAnchor - anchor).Magnitude());
    b2DistanceJointDef def;
    Join(def, *this, body, connected);
    def.length = _distance;
    if (_frequency > 0) {
        // The length limits are left wide open, so only the spring force pulls toward the rest
        // length.
        def.minLength = 0.0f;
        def.maxLength = FLT_MAX;
        b2LinearStiffness(def.stiffness, def.damping, _frequency, _dampingRatio, &connected, &body);
    } else {
        // Equal limits make Box2D hold this exact length, which gives the rod; stiffness stays 0.
        def.minLength = def.maxLength = _distance;
    }
    return world.CreateJoint(&def);
}

}  // namespace engine
