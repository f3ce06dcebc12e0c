// Rigidbody: makes its object (and the colliders on it and below it) move under forces,
// gravity and contacts, or, when kinematic, under the moves the code asks for. The body's
// pose is written to the Transform after each step; moving the Transform by hand teleports it.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"

namespace engine {

namespace detail {
struct BodyData;
class PhysicsWorld;
}  // namespace detail

/// How AddForce and AddTorque read their argument: a force (mass-scaled, over the step), an
/// acceleration (over the step), an impulse (mass-scaled, at once) or a velocity change (at once).
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

/// Axes a body may not move along or turn about (world axes).
enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
REFLECT_ENUM(RigidbodyConstraints, None, FreezePositionX, FreezePositionY, FreezePositionZ,
             FreezeRotationX, FreezeRotationY, FreezeRotationZ, FreezePosition, FreezeRotation,
             FreezeAll)
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints value, RigidbodyConstraints flag) {
    return (static_cast<int32_t>(value) & static_cast<int32_t>(flag)) == static_cast<int32_t>(flag);
}

/// Stored for the renderer; the simulation does not read it.
enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };
REFLECT_ENUM(RigidbodyInterpolation, None, Interpolate, Extrapolate)

/// Discrete tests contacts at each step; the continuous modes also sweep fast bodies so that
/// they do not pass through thin colliders.
enum class CollisionDetectionMode {
    Discrete = 0,
    Continuous = 1,
    ContinuousDynamic = 2,
    ContinuousSpeculative = 3
};
REFLECT_ENUM(CollisionDetectionMode, Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative)

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return _mass; }
    /// Kept within [1e-7, 1e9]; not a number is an argument error.
    void SetMass(float mass);
    /// Linear damping: each step the velocity is divided by 1 + drag x step. 0 or more.
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);
    bool IsKinematic() const { return _isKinematic; }
    /// A kinematic body is moved only by MovePosition, MoveRotation and its transform; it
    /// pushes dynamic bodies and is not pushed.
    void SetIsKinematic(bool isKinematic);
    RigidbodyConstraints Constraints() const { return _constraints; }
    void SetConstraints(RigidbodyConstraints constraints);
    RigidbodyInterpolation Interpolation() const { return _interpolation; }
    void SetInterpolation(RigidbodyInterpolation interpolation) { _interpolation = interpolation; }
    engine::CollisionDetectionMode CollisionDetectionMode() const {
        return _collisionDetectionMode;
    }
    void SetCollisionDetectionMode(engine::CollisionDetectionMode mode);
    /// When false the body's colliders touch nothing (triggers included); it still moves.
    bool DetectCollisions() const { return _detectCollisions; }
    void SetDetectCollisions(bool detect);
    /// Angular speed limit in radians per second (default 7).
    float MaxAngularVelocity() const { return _maxAngularVelocity; }
    void SetMaxAngularVelocity(float limit);
    /// Kinetic energy per unit of mass below which a body may fall asleep.
    float SleepThreshold() const { return _sleepThreshold; }
    void SetSleepThreshold(float threshold);

    /// World velocity in units per second.
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    /// World angular velocity in radians per second.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& angularVelocity);
    /// The body's pose (its object's pose while it takes no part in the simulation).
    Vector3 Position() const;
    /// Teleports the body and its transform.
    void SetPosition(const Vector3& position);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& rotation);
    /// Moves the body to `position` at the next step; a kinematic body travels there with the
    /// velocity that takes, pushing what is in the way.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    /// Forces act on the centre of mass. Nothing for a kinematic body; wakes a sleeping one.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// AddForce with `force` given in the body's own axes.
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// A torque about world axes.
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    /// A force at a world point: the force plus the torque it makes about the centre of mass.
    void AddForceAtPosition(const Vector3& force, const Vector3& position,
                            ForceMode mode = ForceMode::Force);
    /// The velocity of the body at a world point.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    /// Centre of mass in the object's space: by default the volume-weighted centre of the
    /// solid colliders, or the value set.
    Vector3 CenterOfMass() const;
    void SetCenterOfMass(const Vector3& center);
    /// Back to the automatic centre of mass.
    void ResetCenterOfMass();
    Vector3 WorldCenterOfMass() const;
    /// Diagonal inertia about the centre of mass (kinematic bodies: as if dynamic).
    Vector3 InertiaTensor() const;

    bool IsSleeping() const;
    /// Stops the body and lets it sleep until something touches or wakes it.
    void Sleep();
    void WakeUp();

    /// After the stored fields were read or copied: brings them within the setters' ranges and,
    /// when the body takes part, has it rebuilt from them before the next step or query. Running
    /// it again changes nothing.
    void OnAfterDeserialize();

    /// Internal: the body's simulation state.
    detail::BodyData& Data() const { return *_data; }

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class detail::PhysicsWorld;
    std::unique_ptr<detail::BodyData> _data;
    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    float _maxAngularVelocity = 7.0f;
    float _sleepThreshold = 0.005f;
    Vector3 _centerOfMass;
    bool _centerOfMassSet = false;
    bool _useGravity = true;
    bool _isKinematic = false;
    bool _detectCollisions = true;
    RigidbodyConstraints _constraints = RigidbodyConstraints::None;
    RigidbodyInterpolation _interpolation = RigidbodyInterpolation::None;
    engine::CollisionDetectionMode _collisionDetectionMode =
        engine::CollisionDetectionMode::Discrete;

    REFLECT_DERIVED(Rigidbody, Component, SERIALIZED(_mass), SERIALIZED(_drag),
                    SERIALIZED(_angularDrag), SERIALIZED(_useGravity), SERIALIZED(_isKinematic),
                    SERIALIZED(_constraints), SERIALIZED(_interpolation),
                    SERIALIZED(_collisionDetectionMode))
};

}  // namespace engine
