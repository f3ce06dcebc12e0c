// Rotations as unit quaternions (x, y, z, w). q1 * q2 applies q2 first, then q1. Euler angles
// are degrees applied about z, then x, then y: Euler(x, y, z) = Euler(0, y, 0) * Euler(x, 0, 0)
// * Euler(0, 0, z). `==` is approximate (dot product above 1 - 1e-6); Equals compares exactly.
#pragma once
#include <string>

#include "engine/base/errors.h"
#include "engine/math/vector.h"

namespace engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    static constexpr float kEpsilon = 0.000001f;
    /// No rotation, (0, 0, 0, 1). A default-made quaternion is all zero, as stored data reads.
    static const Quaternion Identity;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    /// Component 0 to 3; any other index throws IndexOutOfRangeException.
    float& operator[](int index) {
        switch (index) {
            case 0:
                return x;
            case 1:
                return y;
            case 2:
                return z;
            case 3:
                return w;
            default:
                throw IndexOutOfRangeException("Invalid Quaternion index!");
        }
    }
    float operator[](int index) const { return const_cast<Quaternion&>(*this)[index]; }

    void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }
    /// This rotation as Euler angles in degrees, each in [0, 360).
    Vector3 EulerAngles() const;
    /// This rotation as an angle in degrees and a unit axis; (0, (1, 0, 0)) for no rotation.
    void ToAngleAxis(float& angle, Vector3& axis) const;
    /// This quaternion scaled to length 1; Identity when its length is near zero.
    Quaternion Normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }
    /// Exact comparison of the components.
    constexpr bool Equals(const Quaternion& o) const {
        return detail::SameFloat(x, o.x) && detail::SameFloat(y, o.y) &&
               detail::SameFloat(z, o.z) && detail::SameFloat(w, o.w);
    }
    /// "(x, y, z, w)" with five decimals.
    std::string ToString() const;

    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static Quaternion Normalize(const Quaternion& q);
    /// The opposite rotation (the conjugate: `q` is taken to be a unit quaternion).
    static constexpr Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
    /// A rotation of `angle` degrees about `axis` (any length); Identity for a near-zero axis.
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    /// The rotation of the given Euler angles in degrees (z first, then x, then y).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    /// The rotation whose forward (+z) points along `forward` and whose up lies in the plane of
    /// `forward` and `upwards`. Identity for a zero `forward`; the shortest turn from +z to
    /// `forward` when `upwards` is parallel to it.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::Up);
    /// The shortest rotation that turns direction `from` into direction `to`; Identity when
    /// either is zero.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    /// Spherical interpolation along the shorter arc, t clamped to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    /// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    /// `from` turned toward `to` by at most `maxDegreesDelta`, never past it.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to,
                                    float maxDegreesDelta);
    /// The angle in degrees of the rotation from `a` to `b`, in [0, 180].
    static float Angle(const Quaternion& a, const Quaternion& b);

    /// The rotation `rhs` followed by `lhs`.
    friend constexpr Quaternion operator*(const Quaternion& lhs, const Quaternion& rhs) {
        return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
    }
    /// `point` rotated by `rotation`.
    friend constexpr Vector3 operator*(const Quaternion& rotation, const Vector3& point) {
        const float x2 = rotation.x * 2.0f, y2 = rotation.y * 2.0f, z2 = rotation.z * 2.0f;
        const float xx = rotation.x * x2, yy = rotation.y * y2, zz = rotation.z * z2;
        const float xy = rotation.x * y2, xz = rotation.x * z2, yz = rotation.y * z2;
        const float wx = rotation.w * x2, wy = rotation.w * y2, wz = rotation.w * z2;
        return {(1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
                (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
                (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z};
    }
    Quaternion& operator*=(const Quaternion& rhs) { return *this = *this * rhs; }
    /// The same rotation within 1e-6 of the dot product (q and -q count as different), or
    /// exactly the same components.
    friend constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
        return Dot(a, b) > 1.0f - kEpsilon || a.Equals(b);
    }
};

inline constexpr Quaternion Quaternion::Identity{0.0f, 0.0f, 0.0f, 1.0f};

namespace detail {
/// The rotation whose axes are the given orthonormal columns (a proper rotation matrix).
Quaternion QuaternionFromBasis(const Vector3& right, const Vector3& up, const Vector3& forward);
}  // namespace detail

}  // namespace engine
