// CharacterController: an upright capsule moved by explicit motions rather than forces. Move
// slides along walls, climbs steps up to StepOffset, walks slopes up to SlopeLimit, keeps
// SkinWidth away from what it touches and reports where it was blocked. It is a collider:
// triggers see it, and bodies that run into it meet an unmoving obstacle.
#pragma once
#include <cstdint>

#include "engine/physics/collider.h"

namespace engine {

/// Where the last Move was blocked.
enum class CollisionFlags : int32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool HasFlag(CollisionFlags value, CollisionFlags flag) {
    return (static_cast<int32_t>(value) & static_cast<int32_t>(flag)) != 0;
}

class CharacterController : public Collider {
public:
    CharacterController();

    /// Moves by `motion` (world units), colliding with every non-trigger collider except those
    /// of its own object; sends OnControllerColliderHit to the behaviours of its object for
    /// each collider it ran into, once per collider. A controller that takes no part in the
    /// simulation does not move. Motions shorter than MinMoveDistance are ignored.
    CollisionFlags Move(const Vector3& motion);
    /// Moves at `speed` (units per second, y ignored) for the frame time, falling under
    /// gravity while not grounded; true when grounded afterwards.
    bool SimpleMove(const Vector3& speed);

    /// Whether the last move touched the ground.
    bool IsGrounded() const { return HasFlag(_flags, CollisionFlags::Below); }
    CollisionFlags GetCollisionFlags() const { return _flags; }
    /// The last move's displacement divided by the frame time.
    const Vector3& Velocity() const { return _velocity; }

    /// Capsule radius, 0.0001 or more.
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    /// Total height, caps included; at least twice the radius counts (less makes a ball).
    float Height() const { return _height; }
    void SetHeight(float height);
    /// The capsule's centre relative to the object's position.
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    /// Steepest walkable slope in degrees, within [0, 180].
    float SlopeLimit() const { return _slopeLimit; }
    void SetSlopeLimit(float degrees);
    /// Highest step climbed while moving sideways, within [0, Height].
    float StepOffset() const { return _stepOffset; }
    void SetStepOffset(float offset);
    /// Gap kept to surfaces, 0.0001 or more.
    float SkinWidth() const { return _skinWidth; }
    void SetSkinWidth(float width);
    float MinMoveDistance() const { return _minMoveDistance; }
    void SetMinMoveDistance(float distance);
    /// When false, bodies and triggers pass through the controller (its own moves still collide).
    bool DetectCollisions() const { return _detectCollisions; }
    void SetDetectCollisions(bool detect);
    /// When true, Move first pushes the capsule out of colliders it overlaps.
    bool EnableOverlapRecovery() const { return _overlapRecovery; }
    void SetEnableOverlapRecovery(bool enabled) { _overlapRecovery = enabled; }

protected:
    const char* TypeName() const override { return "CharacterController"; }
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
    Vector3 ShapeOffset() const override { return _center; }
    Vector3 ClosestPointInShape(const Vector3& point, const Vector3& scale) const override;
    void ApplyStoredShape() override;

private:
    friend class detail::PhysicsWorld;
    /// Radius and half core length in world units.
    void Dimensions(float& radius, float& halfSegment) const;

    Vector3 _center;
    Vector3 _velocity;
    float _radius = 0.5f;
    float _height = 2.0f;
    float _slopeLimit = 45.0f;
    float _stepOffset = 0.3f;
    float _skinWidth = 0.08f;
    float _minMoveDistance = 0.001f;
    float _fallSpeed = 0.0f;
    CollisionFlags _flags = CollisionFlags::None;
    bool _detectCollisions = true;
    bool _overlapRecovery = true;

    REFLECT_DERIVED(CharacterController, Collider, SERIALIZED(_center), SERIALIZED(_radius),
                    SERIALIZED(_height), SERIALIZED(_slopeLimit), SERIALIZED(_stepOffset),
                    SERIALIZED(_skinWidth), SERIALIZED(_minMoveDistance))
};

}  // namespace engine
