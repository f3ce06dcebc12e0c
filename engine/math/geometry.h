// Poses, rays and planes.
#pragma once
#include <string>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

/// A position and a rotation. `==` is approximate in both parts.
struct Pose {
    Vector3 position;
    Quaternion rotation;

    static const Pose Identity;

    constexpr Pose() = default;
    constexpr Pose(const Vector3& position, const Quaternion& rotation)
        : position(position), rotation(rotation) {}

    constexpr Vector3 Forward() const { return rotation * Vector3::Forward; }
    constexpr Vector3 Up() const { return rotation * Vector3::Up; }
    constexpr Vector3 Right() const { return rotation * Vector3::Right; }
    /// This pose, given in the frame of `lhs`, expressed in the frame `lhs` is given in.
    constexpr Pose GetTransformedBy(const Pose& lhs) const {
        return {lhs.position + lhs.rotation * position, lhs.rotation * rotation};
    }
    /// "((x, y, z), (x, y, z, w))" as the vector and quaternion print.
    std::string ToString() const;

    /// Exact comparison of the position and the rotation.
    constexpr bool Equals(const Pose& o) const {
        return position.Equals(o.position) && rotation.Equals(o.rotation);
    }
    friend constexpr bool operator==(const Pose& a, const Pose& b) {
        return a.position == b.position && a.rotation == b.rotation;
    }
};

inline constexpr Pose Pose::Identity{Vector3::Zero, Quaternion::Identity};

/// A half-line from `origin` along `direction`, which construction normalises.
struct Ray {
    Vector3 origin;
    Vector3 direction;

    constexpr Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction)
        : origin(origin), direction(direction.Normalized()) {}

    /// The point `distance` units along the ray.
    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
    /// "Origin: (x, y, z), Dir: (x, y, z)".
    std::string ToString() const;
};

/// A 2D half-line from `origin` along `direction`, which construction normalises.
struct Ray2D {
    Vector2 origin;
    Vector2 direction;

    constexpr Ray2D() = default;
    Ray2D(const Vector2& origin, const Vector2& direction)
        : origin(origin), direction(direction.Normalized()) {}

    constexpr Vector2 GetPoint(float distance) const { return origin + direction * distance; }
    /// "Origin: (x, y), Dir: (x, y)".
    std::string ToString() const;
};

/// The plane of the points p with Dot(normal, p) + distance = 0; `normal` has length 1.
struct Plane {
    Vector3 normal;
    float distance = 0.0f;

    constexpr Plane() = default;
    /// The plane of normal `inNormal` (normalised here) at signed distance `d` along it.
    Plane(const Vector3& inNormal, float d) : normal(inNormal.Normalized()), distance(d) {}
    /// The plane of normal `inNormal` (normalised here) through `inPoint`.
    Plane(const Vector3& inNormal, const Vector3& inPoint) {
        SetNormalAndPosition(inNormal, inPoint);
    }
    /// The plane through three points; its normal is Cross(b - a, c - a), normalised.
    Plane(const Vector3& a, const Vector3& b, const Vector3& c) { Set3Points(a, b, c); }

    void SetNormalAndPosition(const Vector3& inNormal, const Vector3& inPoint) {
        normal = inNormal.Normalized();
        distance = -Vector3::Dot(normal, inPoint);
    }
    void Set3Points(const Vector3& a, const Vector3& b, const Vector3& c) {
        normal = Vector3::Cross(b - a, c - a).Normalized();
        distance = -Vector3::Dot(normal, a);
    }
    /// Turns the plane to face the other way.
    void Flip() {
        normal = -normal;
        distance = -distance;
    }
    Plane Flipped() const {
        Plane p = *this;
        p.Flip();
        return p;
    }
    /// Signed distance of `point` from the plane, positive on the side the normal points to.
    constexpr float GetDistanceToPoint(const Vector3& point) const {
        return Vector3::Dot(normal, point) + distance;
    }
    /// Whether `point` lies on the side the normal points to.
    constexpr bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
    /// Whether both points lie on the same side.
    constexpr bool SameSide(const Vector3& a, const Vector3& b) const {
        const float da = GetDistanceToPoint(a), db = GetDistanceToPoint(b);
        return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
    }
    /// The point of the plane nearest to `point`.
    constexpr Vector3 ClosestPointOnPlane(const Vector3& point) const {
        return point - normal * GetDistanceToPoint(point);
    }
    /// Where the ray meets the plane: true with the distance along the ray in `enter` when it
    /// meets it ahead of the origin; false for a ray parallel to the plane (enter 0) or one
    /// that meets it behind the origin (enter negative).
    bool Raycast(const Ray& ray, float& enter) const;
    /// "(normal:(x, y, z), distance:d)".
    std::string ToString() const;
};

}  // namespace engine
