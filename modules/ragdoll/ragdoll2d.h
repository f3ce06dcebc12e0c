// Ragdoll2D: the bones of a 2D physics ragdoll (each a transform with a collider, a body and a
// hinge to its parent bone), their common velocity, the look-up of the ragdoll a body belongs
// to, and modules made from object templates that attach to it. Ragdoll2DPostureModule keeps a
// ragdoll standing by driving every hinge towards the middle of its angle limits.
#pragma once
#include <cstdint>

#include "engine/assets/instantiate.h"
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/joint2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/exposed_list.h"

class Ragdoll2D;

/// A part that can be attached to a ragdoll.
class IRagdollModule {
public:
    virtual ~IRagdollModule() = default;
    virtual void AddedToRagdoll(Ragdoll2D& ragdoll) = 0;
    virtual void RemovedFromRagdoll(Ragdoll2D& ragdoll) = 0;
};

class Ragdoll2D : public engine::Behaviour {
public:
    struct Bone {
        engine::Ref<engine::Transform> bone;
        /// Index of the parent bone.
        int32_t parent = 0;
        engine::Ref<engine::Collider2D> collider;
        engine::Ref<engine::Rigidbody2D> body;
        engine::Ref<engine::HingeJoint2D> joint;

        REFLECT_STRUCT(Ragdoll2D::Bone, bone, parent, collider, body, joint)
    };

    /// Bone 0 is the main bone.
    engine::Array<Bone> bones;

    const Bone& MainBone() const { return bones[0]; }
    /// The mean velocity of the bone bodies; zero without any.
    engine::Vector2 Velocity() const;
    /// Shifts every bone body by `velocity` minus the mean, keeping the bones' relative motion.
    void SetVelocity(const engine::Vector2& velocity);

    /// The ragdoll `body` belongs to: its own object or the nearest parent with a Ragdoll2D.
    /// Answers are cached per body (a miss too) until a ragdoll is enabled; an entry goes when
    /// its body or its ragdoll is destroyed.
    [[nodiscard]] static bool TryGetRagdoll(const engine::Ref<engine::Rigidbody2D>& body,
                                            engine::Ref<Ragdoll2D>& ragdoll);
    /// The number of bodies the look-up remembers.
    static int32_t CachedCount();

    /// An instance of `prefab` under the ragdoll at local position zero, told it was added and
    /// listed last.
    template <class T>
    engine::Ref<T> AddModule(const engine::Ref<T>& prefab) {
        engine::Ref<T> instance = engine::Instantiate(prefab, GetTransform(), false);
        instance->GetTransform()->SetLocalPosition(engine::Vector3::Zero);
        Attach(instance.template As<IRagdollModule>());
        return instance;
    }
    /// The first listed module that is a T, or none.
    template <class T>
    engine::Ref<T> GetModule() const {
        for (int32_t i = 0; i < _modules.Count(); ++i)
            if (engine::Ref<T> t = _modules.array[i].template As<T>()) return t;
        return {};
    }
    /// Unlists a listed module (the last one takes its place) and tells it.
    void RemoveModule(const engine::Ref<IRagdollModule>& module);
    /// Tells every module in list order, then empties the list.
    void RemoveAllModules();
    const ExposedList<engine::Ref<IRagdollModule>>& GetAllModules() const { return _modules; }

    /// Forgets every cached look-up and empties this ragdoll's module list (the modules are not
    /// told).
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Attach(const engine::Ref<IRagdollModule>& module);

    ExposedList<engine::Ref<IRagdollModule>> _modules;

    REFLECT_DERIVED(Ragdoll2D, engine::Behaviour, bones)
};

class Ragdoll2DPostureModule : public engine::Behaviour {
public:
    /// Finds the force that changes a velocity within one physics step.
    struct TargetPositionMotor {
        float maxForce = 0.0f;
        float _intendedVelocity = 0.0f;

        /// The force that covers `targetDistance` in one step from `velocity`, limited by
        /// maxForce; remembers the velocity it leads to.
        bool CalculateForce(float targetDistance, float velocity, float mass, float& force);

        REFLECT_STRUCT(Ragdoll2DPostureModule::TargetPositionMotor, maxForce, _intendedVelocity)
    };

    struct Joint {
        engine::Ref<engine::HingeJoint2D> joint;
        engine::Ref<engine::Rigidbody2D> body;
        TargetPositionMotor motor;

        REFLECT_STRUCT(Ragdoll2DPostureModule::Joint, joint, body, motor)
    };

    float maxMuscleForce = 0.0f;

    /// clamp(requiredVelocity x mass / fixed step, -maxForce, maxForce).
    static float CalculateForce(float requiredVelocity, float maxForce, float mass);

    const engine::Ref<Ragdoll2D>& Ragdoll() const { return _ragdoll; }
    /// Rebuilds the joint list for a different ragdoll (empties it for none).
    void SetRagdoll(const engine::Ref<Ragdoll2D>& ragdoll);
    /// One entry per bone whose body's object has a hinge, in bone order.
    void InitializeJoints();
    const ExposedList<Joint>& Joints() const { return _joints; }

    void Awake() override;
    /// Adds each jointed bone the torque that drives its hinge towards the middle of its limits.
    void FixedUpdate() override;

private:
    engine::Ref<Ragdoll2D> _ragdoll;
    ExposedList<Joint> _joints;

    REFLECT_DERIVED(Ragdoll2DPostureModule, engine::Behaviour, SERIALIZED(_ragdoll), maxMuscleForce)
};
