/*
 * Ties level bodies together with engine joints, and builds a rope whose ends are hung on bodies.
 * Starting a joint component keeps the arguments and schedules the set-up, which then pushes the
 * outputs for the bodies, adds the joint to body A's object and writes the authored settings to
 * it. The hinge and the slider keep their joint so that later inputs can drive its motor. The rope
 * makes its pieces at the start but asks for the bodies at its ends later, from the physics
 * routine.
 */
#include "level/components/joint_components.h"

#include <string>

#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"

REFLECT_DEFINE(JointComponentData)
LEVEL_COMPONENT_DEFINE(FixedJointComponent)
LEVEL_COMPONENT_DEFINE(HingeJointComponent)
LEVEL_COMPONENT_DEFINE(SliderJointComponent)
LEVEL_COMPONENT_DEFINE(SpringJointComponent)
LEVEL_COMPONENT_DEFINE(Rope2DComponent)

using engine::Ref;
using engine::Rigidbody2D;
using engine::Vector2;

namespace {

/// The motor of `joint` with input 10 setting its speed and 11 its limit, written back.
template <class J>
void DriveMotor(const BaseComponent& component, J& joint, int32_t index, const engine::Any& input) {
    // The motor is changed in a local copy, so the field not addressed keeps its value: a 5 on
    // input 10 makes the speed 5 and leaves the torque limit alone.
    engine::JointMotor2D motor = joint.Motor();
    if (index == 10) motor.motorSpeed = ComponentInput::Read<float>(component, index, input);
    if (index == 11) motor.maxMotorTorque = ComponentInput::Read<float>(component, index, input);
    joint.SetMotor(motor);
}

}  // namespace

// ---- JointComponentData ------------------------------------------------------------------------

void JointComponentData::Start(const InitArgs& initData) {
    _initArgs = initData;
    _components = initData.components;
    AfterStart(this, initData, &JointComponentData::SetUpFinished);
}

JointComponentData::Bodies JointComponentData::PushBodies() {
    Bodies bodies;
    bodies.a = ComponentInput::ReadAnswer<Ref<Rigidbody2D>>(*this, 0, Fire(0));
    // Without body A the set-up ends here, before output 1 is pushed.
    if (!bodies.a) engine::ThrowNullReference();
    (void)Fire(1).TryGet(bodies.b);  // anything but a body leaves B none: the world
    return bodies;
}

Vector2 JointComponentData::LocalPoint(const Ref<Rigidbody2D>& body) const {
    const Vector2 point(position.x, position.y);
    return body ? body->GetPoint(point) : point;
}

template <class J>
Ref<J> JointComponentData::AddJoint(const Bodies& bodies, bool collide) const {
    Ref<J> joint = bodies.a->GetGameObject()->template AddComponent<J>();
    joint->SetEnableCollision(collide);
    joint->SetAnchor(LocalPoint(bodies.a));
    joint->SetConnectedBody(bodies.b);
    return joint;
}

// ---- The four joints ---------------------------------------------------------------------------

void FixedJointComponent::Data::SetUp(bool completed) {
    const Bodies bodies = PushBodies();
    _joint = bodies.a->GetGameObject()->AddComponent<engine::FixedJoint2D>();
    // Switched off first, or the engine would work out the connected anchor itself and override
    // the one set below. Both anchors describe one world point: for a component at (3, 1) and an
    // unrotated, unscaled A at (1, 1), the anchor is (2, 0), and without a B the connected anchor
    // is (3, 1).
    _joint->SetAutoConfigureConnectedAnchor(false);
    _joint->SetEnableCollision(enableCollision);
    _joint->SetAnchor(LocalPoint(bodies.a));
    _joint->SetConnectedAnchor(LocalPoint(bodies.b));
    _joint->SetConnectedBody(bodies.b);
}

void HingeJointComponent::Data::SetUp(bool completed) {
    // A stopped set-up pushes no outputs and leaves the joint none, so later inputs are ignored.
    if (!completed) return;
    const Bodies bodies = PushBodies();
    _hingeJoint = AddJoint<engine::HingeJoint2D>(bodies, collideConnected);
    if (useMotor) {
        _hingeJoint->SetUseMotor(true);
        _hingeJoint->SetMotor({motorSpeed, maxMotorTorque});
    }
}

engine::Any HingeJointComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                   const engine::Any& input) {
    if (_hingeJoint) DriveMotor(*this, *_hingeJoint, index, input);
    return {};
}

void SliderJointComponent::Data::SetUp(bool completed) {
    if (!completed) return;
    const Bodies bodies = PushBodies();
    _joint = AddJoint<engine::SliderJoint2D>(bodies, collideConnected);
    // With the automatic angle on, the engine would derive the angle from the bodies instead of
    // keeping the authored one.
    _joint->SetAutoConfigureAngle(false);
    _joint->SetAngle(angle);
    // Limits of -1 and 2 leave a range of 3 and are used; equal or swapped limits leave the slide
    // unlimited.
    _joint->SetUseLimits(UseLimits());
    _joint->SetAutoConfigureConnectedAnchor(false);
    _joint->SetConnectedAnchor(LocalPoint(bodies.b));
    if (_joint->UseLimits()) _joint->SetLimits({minLimit, maxLimit});
    if (useMotor) {
        _joint->SetUseMotor(true);
        _joint->SetMotor({motorSpeed, motorForce});
    }
}

engine::Any SliderJointComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                    const engine::Any& input) {
    if (_joint) DriveMotor(*this, *_joint, index, input);
    return {};
}

void SpringJointComponent::Data::SetUp(bool completed) {
    if (!completed) return;
    const Bodies bodies = PushBodies();
    const auto joint = AddJoint<engine::SpringJoint2D>(bodies, enableCollision);
    joint->SetDampingRatio(dampingRatio);
    joint->SetFrequency(frequencyHertz);
    joint->SetAutoConfigureConnectedAnchor(true);
    if (breakForce != engine::Mathf::Infinity) joint->SetBreakForce(breakForce);
    // Kept last, so Joint() answers none until the spring is fully configured.
    _joint = joint;
}

// ---- Rope2DComponent ---------------------------------------------------------------------------

void Rope2DComponent::Data::Load(const LevelPlayer::LoadArgs& loadArgs) {
    if (positions.LengthOrZero() < 2)
        throw engine::ArgumentException("A rope needs at least 2 positions, not " +
                                        std::to_string(positions.LengthOrZero()) + " " +
                                        ComponentInput::Place(*this));
}

void Rope2DComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    _instance = engine::Instantiate(lineRes, initData.parentTr, false);
    _instance->GetTransform()->SetLocalPosition(position);
    // The pieces are made here, one fewer than the points, so the layer and the physics can only
    // follow.
    _instance->Initialize({positions.begin(), positions.end()}, _instance->Width());
    for (const Ref<engine::Transform>& piece : _instance->GetPieces())
        piece->GetGameObject()->SetLayer(layer);
    _bodies = _instance->AddPhysics(physics);
    _player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::ConnectEnds));
}

void Rope2DComponent::Data::ConnectEnds(bool complete, engine::Any data) {
    // Two points give a single piece: last is then 0 and both ends hang on the same body, one at
    // its origin and one at its full length.
    const int32_t last = _bodies.Length() - 1;
    HangOn(_bodies[0].body, Vector2::Zero, Fire(0));
    HangOn(_bodies[last].body, {0.0f, (*_instance)[last]}, Fire(1));
}

void Rope2DComponent::Data::HangOn(const Ref<Rigidbody2D>& piece, const Vector2& anchor,
                                   const engine::Any& answer) const {
    Ref<Rigidbody2D> body;
    // An answer without a body leaves this end of the rope loose.
    if (!answer.TryGet(body) || !body) return;
    const auto hinge = piece->GetGameObject()->AddComponent<engine::HingeJoint2D>();
    hinge->SetAutoConfigureConnectedAnchor(true);
    hinge->SetAnchor(anchor);
    hinge->SetConnectedBody(body);
}
