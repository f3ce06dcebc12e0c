// Components that give a level its physical behaviour: trigger or contact zones in 2D and 3D that
// report enters and exits on their outputs, a thrower of pooled 2D bodies, a remote control of
// one 2D body, a group of breakable 2D joints with mass scaling, and a one-time switch that keeps
// a set of 2D bodies from colliding with each other. Work that needs every component started
// runs at the first physics step after the level started.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/delegate.h"
#include "engine/core/dictionary.h"
#include "engine/core/game_object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics_material2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "foundation/pools/reusable_cache.h"
#include "foundation/relays/contact_relays.h"
#include "foundation/timing/action_manager.h"
#include "level/components/component_support.h"
#include "level/components/joint_components.h"
#include "level/runtime/base_component.h"

/// A 2D collider shape: the outline of a polygon, or the offset (point 0) and size (point 1) of
/// the other shapes; a circle's radius is the size's x.
struct Collider2DShape {
    enum class Shape : int32_t { Polygon = 0, Rectangle = 1, Circle = 2, None = 3, Capsule = 4 };

    Shape shape = Shape::Polygon;
    engine::Array<engine::Vector2> points;

    engine::Vector2 Offset() const { return points[0]; }
    engine::Vector2 Size() const { return points[1]; }
    float Radius() const { return points[1].x; }
    /// Adds the shape's collider to `object` and answers it; none for None. A value outside the
    /// shapes makes a polygon.
    engine::Ref<engine::Collider2D> AddCollider(
        const engine::Ref<engine::GameObject>& object) const;

    REFLECT_STRUCT(Collider2DShape, shape, points)
    REFLECT_MEMBER_ENUM(Shape, Polygon, Rectangle, Circle, None, Capsule)
};

/// A 3D collider shape: the centre offset (point 0) and size (point 1); a sphere's radius is the
/// size's x.
struct Collider3DShape {
    enum class Shape : int32_t { Box = 0, Sphere = 1, None = 2 };

    Shape shape = Shape::Box;
    engine::Array<engine::Vector3> points;

    engine::Vector3 Offset() const { return points[0]; }
    engine::Vector3 Size() const { return points[1]; }
    float Radius() const { return points[1].x; }
    /// Adds the shape's collider to `object` and answers it; none for None. A value outside the
    /// shapes makes a box.
    engine::Ref<engine::Collider> AddCollider(const engine::Ref<engine::GameObject>& object) const;

    REFLECT_STRUCT(Collider3DShape, shape, points)
    REFLECT_MEMBER_ENUM(Shape, Box, Sphere, None)
};

/// A 2D zone: a "trigger" object at the position with the shape's collider, reporting accepted
/// colliders entering (output 0) and leaving (output 1) with their body. Output 2 is pulled at
/// the first physics step: each answer, a 2D body, reports its own collisions as the zone's.
class ColliderComponent : public ComponentDefinition<ColliderComponent> {
public:
    enum class FilterMode : int32_t { AcceptCollider = 0, AcceptTrigger = 1, AcceptAny = 2 };
    /// None reports every enter and exit; OneTime the first of each until input 0 re-arms it;
    /// CumulativeEnterExit the first enter and the last exit of a crowd.
    enum class Activation : int32_t { None = 0, OneTime = 1, CumulativeEnterExit = 2 };

    /// The shape of new zones: a polygon without points.
    static Collider2DShape DefaultShape() { return {}; }

    class Data : public LinkedComponent,
                 public IChild,
                 public IRotationOwner,
                 public Trigger2DListener,
                 public Collision2DListerner {
    public:
        Collider2DShape shape = DefaultShape();
        engine::Quaternion rotation = engine::Quaternion::Identity;
        bool isTrigger = true;
        /// Below 0: the level setup's default trigger layer.
        int32_t layer = -1;
        int32_t layerMask = -1;
        engine::Ref<engine::PhysicsMaterial2D> material;
        FilterMode mode = FilterMode::AcceptCollider;
        Activation activation = Activation::None;

        /// The zone's collider; none for the shape None or before the start.
        const engine::Ref<engine::Collider2D>& Collider() const { return _collider; }
        /// Makes the zone's object and collider and schedules the wiring of output 2.
        void Start(const InitArgs& initData) override;
        /// The bodies wired to the zone stop reporting to it.
        void End() override;
        /// 0 switches the collider and the reporting on, 1 off; 2 sets the layer, 3 the layer
        /// mask, from a float. Answers none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        ElementReference Parent() const override { return _parent; }
        engine::Quaternion Rotation() const override { return rotation; }
        void SetRotation(const engine::Quaternion& value) override { rotation = value; }
        void OnTriggerEnter2D(const engine::Ref<Trigger2DCallbacks>& sender,
                              const engine::Ref<engine::Collider2D>& collider) override {
            Enter(collider);
        }
        void OnTriggerExit2D(const engine::Ref<Trigger2DCallbacks>& sender,
                             const engine::Ref<engine::Collider2D>& collider) override {
            Exit(collider);
        }
        void OnCollisionEnter2D(const engine::Ref<Collision2DCallbacks>& sender,
                                const engine::Collision2D& collision) override {
            Enter(collision.collider);
        }
        void OnCollisionExit2D(const engine::Ref<Collision2DCallbacks>& sender,
                               const engine::Collision2D& collision) override {
            Exit(collision.collider);
        }

        LEVEL_COMPONENT(ColliderComponent, BaseComponent, shape, rotation, SERIALIZED(_parent),
                        SERIALIZED(_disabled), isTrigger, layer, layerMask, material, mode,
                        activation, SERIALIZED(_connections))

    private:
        void Enter(const engine::Ref<engine::Collider2D>& other);
        void Exit(const engine::Ref<engine::Collider2D>& other);
        [[nodiscard]] bool Accepts(const engine::Collider2D& other) const;
        void WireBodies(engine::Any data, bool completed);
        void SetReporting(bool on);

        ElementReference _parent;
        bool _disabled = false;
        InitArgs _args;
        engine::Ref<engine::Collider2D> _collider;
        /// Every relay wired to a body of output 2.
        std::vector<engine::Ref<Collision2DCallbacks>> _callbacks;
        int32_t _itemCount = 0;
        bool _enterEnabled = false;
        bool _exitEnabled = false;
    };

    REFLECT_MEMBER_ENUM(FilterMode, AcceptCollider, AcceptTrigger, AcceptAny)
    REFLECT_MEMBER_ENUM(Activation, None, OneTime, CumulativeEnterExit)
};

/// A 3D zone: as the 2D one with 3D colliders and bodies, optionally on a kinematic body of its
/// own; a OneTime zone reports its first enter, then stops hearing the bodies it wired.
class Collider3DComponent : public ComponentDefinition<Collider3DComponent> {
public:
    /// The shape of new zones: a box without points.
    static Collider3DShape DefaultShape() { return {}; }

    class Data : public LinkedComponent,
                 public IChild,
                 public IRotationOwner,
                 public TriggerListener,
                 public CollisionListerner {
    public:
        enum class FilterMode : int32_t { AcceptCollider = 0, AcceptTrigger = 1, AcceptAny = 2 };
        enum class Activation : int32_t { None = 0, OneTime = 1, CumulativeEnterExit = 2 };

        engine::Quaternion rotation = engine::Quaternion::Identity;
        bool isTrigger = true;
        engine::Ref<engine::PhysicsMaterial> material;
        FilterMode mode = FilterMode::AcceptCollider;
        Activation activation = Activation::None;
        Collider3DShape shape = DefaultShape();
        bool hasRigidbody = false;
        /// Below 0: the level setup's default trigger layer.
        int32_t layer = -1;
        int32_t layerMask = -1;

        const engine::Ref<engine::Collider>& Collider() const { return _collider; }
        void Start(const InitArgs& initData) override;
        /// The bodies wired to the zone stop reporting to it.
        void End() override;
        /// 0 switches the collider on, 1 off; 2 sets the layer, 3 the layer mask, from a float.
        /// Answers none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        ElementReference Parent() const override { return _parent; }
        engine::Quaternion Rotation() const override { return rotation; }
        void SetRotation(const engine::Quaternion& value) override { rotation = value; }
        void OnTriggerEnter(const engine::Ref<TriggerCallbacks>& sender,
                            const engine::Ref<engine::Collider>& collider) override {
            Enter(collider);
        }
        void OnTriggerExit(const engine::Ref<TriggerCallbacks>& sender,
                           const engine::Ref<engine::Collider>& collider) override {
            Exit(collider);
        }
        void OnCollisionEnter(const engine::Ref<CollisionCallbacks>& sender,
                              const engine::Collision& collision) override {
            Enter(collision.collider);
        }
        void OnCollisionExit(const engine::Ref<CollisionCallbacks>& sender,
                             const engine::Collision& collision) override {
            Exit(collision.collider);
        }

        LEVEL_COMPONENT(Collider3DComponent, BaseComponent, rotation, SERIALIZED(_disabled),
                        isTrigger, material, mode, activation, shape, SERIALIZED(_parent),
                        hasRigidbody, layer, layerMask, SERIALIZED(_connections))
        REFLECT_MEMBER_ENUM(FilterMode, AcceptCollider, AcceptTrigger, AcceptAny)
        REFLECT_MEMBER_ENUM(Activation, None, OneTime, CumulativeEnterExit)

    private:
        void Enter(const engine::Ref<engine::Collider>& other);
        void Exit(const engine::Ref<engine::Collider>& other);
        [[nodiscard]] bool Accepts(const engine::Collider& other) const;
        void WireBodies(engine::Any data, bool completed);

        bool _disabled = false;
        ElementReference _parent;
        InitArgs _args;
        engine::Ref<engine::Collider> _collider;
        /// Every relay wired to a body of output 2.
        std::vector<engine::Ref<CollisionCallbacks>> _callbacks;
        int32_t _itemCount = 0;
    };
};

/// Throws pooled 2D bodies: each spawn takes the next body of a pool (made on first need, or all
/// at the start), places it, gives it a random angle and spin and the throw velocity, and fires
/// output 0 with it. A pool never holds more than maxCount bodies: the oldest is thrown again.
class Rigidbody2DInstantiaterComponent
    : public ComponentDefinition<Rigidbody2DInstantiaterComponent> {
public:
    /// The template of one kind of body and the bodies made of it.
    struct Pool {
        engine::Ref<engine::Rigidbody2D> body;
        int32_t _nextIndex = 0;
        engine::Array<engine::Ref<engine::Rigidbody2D>> _bodies;

        REFLECT_STRUCT(Rigidbody2DInstantiaterComponent::Pool, body)
    };

    class Data : public LinkedComponent {
    public:
        enum class SpawnMode : int32_t { Ordered = 0, Random = 1 };

        struct IntervalF {
            float min = 0.0f;
            float max = 0.0f;

            /// A uniform float in [min, max], both ends included.
            float NextRandom() const;

            REFLECT_STRUCT(Rigidbody2DInstantiaterComponent::Data::IntervalF, min, max)
        };

        engine::Vector2 spawnVelocity;
        /// Degrees.
        IntervalF spawnAngle;
        /// Degrees per second.
        IntervalF spawnAngularVelocity;
        int32_t maxCount = 8;
        bool cacheObjectsOnStart = true;
        engine::Array<Pool> bodies;
        SpawnMode mode = SpawnMode::Ordered;

        /// Throws a body from (x, y); answers it. None, and nothing happens, without pools or
        /// with a maxCount below 1.
        engine::Ref<engine::Rigidbody2D> Spawn(float x, float y);
        /// The transform of the first pool's template, or none.
        engine::Ref<engine::Transform> PrefabReference() const override;
        void Start(const InitArgs& initData) override;
        /// 1 throws from the vector input's (x, y), 2 sets the throw velocity to it; any other
        /// input throws from the position. Answers none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(Rigidbody2DInstantiaterComponent, BaseComponent, SERIALIZED(_connections),
                        spawnVelocity, spawnAngle, spawnAngularVelocity, maxCount,
                        cacheObjectsOnStart, bodies, mode)
        REFLECT_MEMBER_ENUM(SpawnMode, Ordered, Random)

    private:
        engine::Ref<LevelPlayer> _player;
        engine::Vector2 _spawnVelocity;
        int32_t _nextObject = -1;
    };
};

/// A remote control of one 2D body: reads and sets its position, sets its velocity, or sends it
/// to a point in one physics step.
class Rigidbody2DOperationsComponent : public ComponentDefinition<Rigidbody2DOperationsComponent> {
public:
    class Data : public LinkedComponent {
    public:
        const engine::Ref<engine::Rigidbody2D>& Body() const { return _rb; }
        /// Pulls output 0 for a body at the first physics step when none is set.
        void Start(const InitArgs& initData) override;
        /// 1 answers the body's position (x, y, 0); 2 sets it, 3 sets the velocity that reaches
        /// the point in one physics step, 4 sets the velocity, from a vector input; 0 and any
        /// other input set the body (a 2D body or none). Only 1 answers a value.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(Rigidbody2DOperationsComponent, BaseComponent, SERIALIZED(_connections))

    private:
        void PullBody(engine::Any data, bool completed);

        engine::Ref<engine::Rigidbody2D> _rb;
        engine::Ref<LevelPlayer> _player;
    };
};

/// A group of breakable joints: at the first physics step the bodies of its spawners get their
/// mass scaled, and from then on every joint whose reaction goes past its scaled break force (or
/// torque) is switched off, with an effect and output 0 at the break point.
class PhysicalComplex : public ComponentDefinition<PhysicalComplex> {
public:
    struct JointData {
        float breakForce = 0.0f;
        /// The joint component of the entry's key, found at the first physics step.
        std::shared_ptr<JointComponentData> jointData;

        REFLECT_STRUCT(PhysicalComplex::JointData, breakForce)
    };
    struct RigidbodyData {
        /// The body of the spawner of the entry's key, found at the first physics step.
        engine::Ref<engine::Rigidbody2D> body;

        REFLECT_STRUCT(PhysicalComplex::RigidbodyData)
    };

    class Data : public LinkedComponent {
    public:
        /// Joint component key -> its break force.
        engine::Dictionary<int32_t, JointData> jointDatas;
        /// Object-template spawner key -> its body.
        engine::Dictionary<int32_t, RigidbodyData> physicalBodies;
        float breakForceMultiplayer = 1.0f;
        float breakTorqueMultiplayer = 1.0f;
        float massMultiplayer = 1.0f;
        /// Seconds the reaction is taken over; 0 or less: the physics step.
        float breakForceTime = 0.0f;
        ReusableReference breakEffect;
        /// Called with the entry and the world point of every break.
        engine::Action<JointData, engine::Vector3> onBreak;

        void Start(const InitArgs& initData) override;
        /// 0 answers the component; other inputs answer none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(PhysicalComplex, BaseComponent, jointDatas, physicalBodies,
                        breakForceMultiplayer, breakTorqueMultiplayer, massMultiplayer,
                        breakForceTime, breakEffect, SERIALIZED(_connections))

    private:
        void DelayedStart(engine::Any data, bool completed);
        void CheckBreaks(float time);
        void Break(const JointData& entry, engine::AnchoredJoint2D& joint);

        engine::Ref<LevelPlayer> _player;
    };
};

/// Keeps the 2D bodies answered by output 0 (pulled at the first physics step) from colliding
/// with each other, the colliders of one body among themselves included.
class DisableCollision : public ComponentDefinition<DisableCollision> {
public:
    class Data : public LinkedComponent {
    public:
        void Start(const InitArgs& initData) override;

        LEVEL_COMPONENT(DisableCollision, BaseComponent, SERIALIZED(_connections))

    private:
        void Disable(engine::Any data, bool completed);
    };
};
