// Components that join the 2D bodies of a level with the physics engine's joints (fixed, hinge,
// slider, spring) and a rope component that lays a chain of hinged capsule bodies along authored
// points, drawn by a skinned strip, and hangs its ends on bodies.
//
// A joint component makes its joint at the first physics step after the level started: output
// 0 answers body A, which carries the joint (a 2D body; another answer is an
// InvalidCastException, none a NullReferenceException, and no joint is made); output 1 answers
// body B, the connected body (an answer that is no 2D body ties A to the world). The joint's
// anchor is the component's position, in each body's space.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/math/mathf.h"
#include "engine/math/vector.h"
#include "engine/physics2d/joint2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "level/components/component_support.h"
#include "level/components/line_renderer_plus.h"
#include "level/runtime/base_component.h"

/// What the joint components share: the joint they made, read by breakable-joint groups.
class JointComponentData : public LinkedComponent {
public:
    /// The joint made at set-up; none before it.
    virtual engine::Ref<engine::AnchoredJoint2D> Joint() const = 0;

    /// Keeps the start arguments and schedules the set-up for the first physics step.
    void Start(const InitArgs& initData) override;

    REFLECT_DERIVED(JointComponentData, BaseComponent)

protected:
    /// The bodies answered by outputs 0 and 1.
    struct Bodies {
        engine::Ref<engine::Rigidbody2D> a;
        engine::Ref<engine::Rigidbody2D> b;
    };

    /// Makes the joint; `completed` is false when the scheduled set-up was stopped.
    virtual void SetUp(bool completed) = 0;
    /// Pushes outputs 0 and 1 for the two bodies.
    Bodies PushBodies();
    /// Adds a J to body A's object, colliding with B as `collide` says, anchored at the
    /// component's position on A and connected to B.
    template <class J>
    engine::Ref<J> AddJoint(const Bodies& bodies, bool collide) const;
    /// The component's position in `body`'s space; the world point itself without a body.
    engine::Vector2 LocalPoint(const engine::Ref<engine::Rigidbody2D>& body) const;

    InitArgs _initArgs;

private:
    void SetUpFinished(engine::Any data, bool completed) { SetUp(completed); }
};

class FixedJointComponent : public ComponentDefinition<FixedJointComponent> {
public:
    class Data : public JointComponentData {
    public:
        bool enableCollision = false;

        engine::Ref<engine::AnchoredJoint2D> Joint() const override { return _joint; }

        LEVEL_COMPONENT(FixedJointComponent, JointComponentData, enableCollision,
                        SERIALIZED(_connections))

    protected:
        /// Runs also when the scheduled set-up was stopped.
        void SetUp(bool completed) override;

    private:
        engine::Ref<engine::FixedJoint2D> _joint;
    };
};

class HingeJointComponent : public ComponentDefinition<HingeJointComponent> {
public:
    class Data : public JointComponentData {
    public:
        bool collideConnected = false;
        bool useMotor = false;
        /// Degrees per second.
        float motorSpeed = 0.0f;
        float maxMotorTorque = 0.0f;

        engine::Ref<engine::AnchoredJoint2D> Joint() const override { return _hingeJoint; }
        /// 10 sets the motor's speed, 11 its maximum torque, from a float; every input writes
        /// the motor back to the joint. Ignored before the set-up. Answers none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(HingeJointComponent, JointComponentData, SERIALIZED(_connections),
                        collideConnected, useMotor, motorSpeed, maxMotorTorque)

    protected:
        void SetUp(bool completed) override;

    private:
        engine::Ref<engine::HingeJoint2D> _hingeJoint;
    };
};

class SliderJointComponent : public ComponentDefinition<SliderJointComponent> {
public:
    class Data : public JointComponentData {
    public:
        bool collideConnected = false;
        bool useMotor = false;
        float motorSpeed = 0.0f;
        float motorForce = 0.0f;
        /// Degrees, in body A's space.
        float angle = 0.0f;
        float maxLimit = 0.0f;
        float minLimit = 0.0f;

        /// Limits apply when they leave room to slide.
        bool UseLimits() const { return maxLimit - minLimit > 0.0f; }
        engine::Ref<engine::AnchoredJoint2D> Joint() const override { return _joint; }
        /// 10 sets the motor's speed, 11 its maximum force, from a float; every input writes
        /// the motor back to the joint. Ignored before the set-up. Answers none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(SliderJointComponent, JointComponentData, SERIALIZED(_connections),
                        collideConnected, useMotor, motorSpeed, motorForce, angle, maxLimit,
                        minLimit)

    protected:
        void SetUp(bool completed) override;

    private:
        engine::Ref<engine::SliderJoint2D> _joint;
    };
};

class SpringJointComponent : public ComponentDefinition<SpringJointComponent> {
public:
    class Data : public JointComponentData {
    public:
        bool enableCollision = false;
        float dampingRatio = 0.0f;
        float frequencyHertz = 5.0f;
        /// Infinite: the joint never breaks.
        float breakForce = engine::Mathf::Infinity;

        engine::Ref<engine::AnchoredJoint2D> Joint() const override { return _joint; }

        LEVEL_COMPONENT(SpringJointComponent, JointComponentData, SERIALIZED(_connections),
                        enableCollision, dampingRatio, frequencyHertz, breakForce)

    protected:
        void SetUp(bool completed) override;

    private:
        engine::Ref<engine::SpringJoint2D> _joint;
    };
};

/// A rope of hinged capsule bodies along `positions`, drawn by an instance of `lineRes`. At the
/// first physics step outputs 0 and 1 are pushed: a 2D body answered by 0 is hung on the rope's
/// first piece, one answered by 1 on the far end of its last piece.
class Rope2DComponent : public ComponentDefinition<Rope2DComponent> {
public:
    class Data : public LinkedComponent {
    public:
        /// The rope's points in its object's space; two or more.
        engine::Array<engine::Vector2> positions;
        /// The layer of every piece's object.
        int32_t layer = 0;
        /// The template of the strip.
        engine::Ref<LineRendererPlus> lineRes;
        LineRendererPlus::PhysicalProperties physics;

        /// The strip made at the start; none before.
        const engine::Ref<LineRendererPlus>& Instance() const { return _instance; }
        /// The bodies of the pieces, in order.
        const engine::Array<LineRendererPlus::PiecePhysics>& Bodies() const { return _bodies; }

        /// Fails (ArgumentException) for fewer than two points.
        void Load(const LevelPlayer::LoadArgs& loadArgs) override;
        /// Places the strip at the position, lays it along the points and makes its bodies.
        void Start(const InitArgs& initData) override;

        LEVEL_COMPONENT(Rope2DComponent, BaseComponent, SERIALIZED(_connections), positions, layer,
                        lineRes, physics)

    private:
        void ConnectEnds(bool complete, engine::Any data);
        void HangOn(const engine::Ref<engine::Rigidbody2D>& piece, const engine::Vector2& anchor,
                    const engine::Any& answer) const;

        engine::Ref<LevelPlayer> _player;
        engine::Ref<LineRendererPlus> _instance;
        engine::Array<LineRendererPlus::PiecePhysics> _bodies;
    };
};
