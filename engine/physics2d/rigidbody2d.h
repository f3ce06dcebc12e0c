// Rigidbody2D: moves its object (and the 2D colliders on it and below it) in the x-y plane.
// Dynamic bodies move under forces, gravity and contacts; kinematic ones only as told, pushing
// dynamic ones; static ones do not move. The pose (x, y and the turn about z) is written to the
// Transform after each step; moving the Transform by hand teleports the body. Angles are degrees.
#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collision2d.h"
#include "engine/physics2d/contact_filter2d.h"
#include "engine/reflect/reflect.h"

namespace engine {

class Collider2D;
namespace detail {
struct Body2DData;
class Physics2DWorld;
}  // namespace detail

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
REFLECT_ENUM(RigidbodyType2D, Dynamic, Kinematic, Static)

/// Force is applied over the step (mass-scaled); Impulse changes the velocity at once.
enum class ForceMode2D { Force = 0, Impulse = 1 };

enum class RigidbodyConstraints2D : int32_t {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
};
REFLECT_ENUM(RigidbodyConstraints2D, None, FreezePositionX, FreezePositionY, FreezePosition,
             FreezeRotation, FreezeAll)
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints2D value, RigidbodyConstraints2D flag) {
    return (static_cast<int32_t>(value) & static_cast<int32_t>(flag)) == static_cast<int32_t>(flag);
}

/// Stored for the renderer; the simulation does not read it.
enum class RigidbodyInterpolation2D { None = 0, Interpolate = 1, Extrapolate = 2 };
REFLECT_ENUM(RigidbodyInterpolation2D, None, Interpolate, Extrapolate)
/// Continuous detection keeps fast bodies from passing through thin colliders.
enum class CollisionDetectionMode2D { Discrete = 0, Continuous = 1 };
REFLECT_ENUM(CollisionDetectionMode2D, Discrete, Continuous)
enum class RigidbodySleepMode2D { NeverSleep = 0, StartAwake = 1, StartAsleep = 2 };
REFLECT_ENUM(RigidbodySleepMode2D, NeverSleep, StartAwake, StartAsleep)

class Rigidbody2D : public Component {
public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    RigidbodyType2D BodyType() const { return _bodyType; }
    void SetBodyType(RigidbodyType2D type);
    bool IsKinematic() const { return _bodyType == RigidbodyType2D::Kinematic; }
    /// Switches between kinematic and dynamic.
    void SetIsKinematic(bool isKinematic);
    /// A body that is not simulated takes no part: no motion, no contacts, no queries.
    bool Simulated() const { return _simulated; }
    void SetSimulated(bool simulated);
    /// The mass: the value set, or with UseAutoMass the colliders' area times density.
    float Mass() const;
    /// Kept within [1e-4, 1e6]; not a number is an argument error.
    void SetMass(float mass);
    bool UseAutoMass() const { return _useAutoMass; }
    void SetUseAutoMass(bool useAutoMass);
    float GravityScale() const { return _gravityScale; }
    void SetGravityScale(float scale);
    /// Linear damping, 0 or more.
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    RigidbodyConstraints2D Constraints() const { return _constraints; }
    void SetConstraints(RigidbodyConstraints2D constraints);
    RigidbodyInterpolation2D Interpolation() const { return _interpolation; }
    void SetInterpolation(RigidbodyInterpolation2D interpolation) {
        _interpolation = interpolation;
    }
    CollisionDetectionMode2D CollisionDetectionMode() const { return _collisionDetectionMode; }
    void SetCollisionDetectionMode(CollisionDetectionMode2D mode);
    RigidbodySleepMode2D SleepMode() const { return _sleepMode; }
    void SetSleepMode(RigidbodySleepMode2D mode);

    Vector2 Velocity() const;
    void SetVelocity(const Vector2& velocity);
    /// Degrees per second, counter-clockwise.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    /// Rotational inertia about the centre of mass.
    float Inertia() const;
    void SetInertia(float inertia);
    /// Centre of mass in the body's own space, and in the world.
    Vector2 CenterOfMass() const;
    Vector2 WorldCenterOfMass() const;
    Vector2 Position() const;
    /// Teleports the body and its transform.
    void SetPosition(const Vector2& position);
    /// Degrees.
    float Rotation() const;
    void SetRotation(float degrees);
    /// Moves the body to `position` over the next step (it travels there, pushing what is in
    /// the way); its velocity is unchanged afterwards.
    void MovePosition(const Vector2& position);
    void MoveRotation(float degrees);

    /// Forces act on a dynamic body only; they wake it.
    void AddForce(const Vector2& force, ForceMode2D mode = ForceMode2D::Force);
    void AddRelativeForce(const Vector2& force, ForceMode2D mode = ForceMode2D::Force);
    void AddForceAtPosition(const Vector2& force, const Vector2& position,
                            ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    /// World point to the body's space, and back; the same for directions.
    Vector2 GetPoint(const Vector2& worldPoint) const;
    Vector2 GetRelativePoint(const Vector2& localPoint) const;
    Vector2 GetVector(const Vector2& worldVector) const;
    Vector2 GetRelativeVector(const Vector2& localVector) const;
    Vector2 GetPointVelocity(const Vector2& worldPoint) const;

    bool IsSleeping() const;
    bool IsAwake() const { return !IsSleeping(); }
    void Sleep();
    void WakeUp();

    /// Whether one of the body's colliders touches `collider` (after the last step).
    bool IsTouching(const Ref<Collider2D>& collider) const;
    /// Whether one of its colliders touches something the filter keeps.
    bool IsTouching(const ContactFilter2D& filter) const;
    bool IsTouchingLayers(int32_t layerMask = -1) const;
    /// The body's contact points that the filter keeps, up to `out.size()`; returns how many.
    int32_t GetContacts(const ContactFilter2D& filter, std::span<ContactPoint2D> out) const;
    int32_t GetContacts(std::span<ContactPoint2D> out) const;
    /// The colliders its colliders touch (each once), up to `out.size()`.
    int32_t GetContacts(const ContactFilter2D& filter, std::span<Ref<Collider2D>> out) const;
    /// The colliders that move with the body, in the order they joined it.
    int32_t GetAttachedColliders(std::span<Ref<Collider2D>> out) const;
    int32_t AttachedColliderCount() const;
    /// Whether a point lies inside one of its colliders.
    bool OverlapPoint(const Vector2& point) const;

    /// After the stored fields were read or copied: brings them within the setters' ranges and,
    /// while the body takes part, has it rebuilt from them before the next step or query.
    /// Running it again changes nothing.
    void OnAfterDeserialize();

    /// Internal: the body's simulation state.
    detail::Body2DData& Data() const { return *_data; }

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class detail::Physics2DWorld;
    std::unique_ptr<detail::Body2DData> _data;
    RigidbodyType2D _bodyType = RigidbodyType2D::Dynamic;
    float _mass = 1.0f;
    float _gravityScale = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _simulated = true;
    bool _useAutoMass = false;
    RigidbodyConstraints2D _constraints = RigidbodyConstraints2D::None;
    RigidbodyInterpolation2D _interpolation = RigidbodyInterpolation2D::None;
    CollisionDetectionMode2D _collisionDetectionMode = CollisionDetectionMode2D::Discrete;
    RigidbodySleepMode2D _sleepMode = RigidbodySleepMode2D::StartAwake;

    REFLECT_DERIVED(Rigidbody2D, Component, SERIALIZED(_bodyType), SERIALIZED(_mass),
                    SERIALIZED(_gravityScale), SERIALIZED(_drag), SERIALIZED(_angularDrag),
                    SERIALIZED(_simulated), SERIALIZED(_useAutoMass), SERIALIZED(_constraints),
                    SERIALIZED(_interpolation), SERIALIZED(_collisionDetectionMode),
                    SERIALIZED(_sleepMode))
};

}  // namespace engine
