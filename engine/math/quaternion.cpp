#include "engine/math/quaternion.h"

#include "engine/math/format.h"

namespace engine {

namespace {

constexpr Quaternion Add(const Quaternion& a, const Quaternion& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Quaternion Sub(const Quaternion& a, const Quaternion& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Quaternion Mul(const Quaternion& a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Quaternion Neg(const Quaternion& a) { return {-a.x, -a.y, -a.z, -a.w}; }

// Degrees of an angle in radians, brought into [0, 360).
float PositiveDegrees(float radians) {
    float degrees = std::fmod(radians * Mathf::Rad2Deg, 360.0f);
    if (degrees < 0.0f) degrees += 360.0f;
    if (degrees >= 360.0f) degrees -= 360.0f;
    return degrees;
}

}  // namespace

std::string Quaternion::ToString() const { return FormatFixedList({x, y, z, w}, 5); }

Quaternion Quaternion::Normalize(const Quaternion& q) {
    const float mag = std::sqrt(Dot(q, q));
    if (mag < Mathf::Epsilon) return Identity;
    return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
    const float mag = axis.Magnitude();
    if (!(mag > 0.000001f)) return Identity;
    const float half = angle * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half) / mag;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    const Quaternion q = Normalize(*this);
    const float length = Vector3(q.x, q.y, q.z).Magnitude();
    if (length > 0.0f) {
        angle = 2.0f * std::atan2(length, q.w) * Mathf::Rad2Deg;
        axis = {q.x / length, q.y / length, q.z / length};
    } else {
        angle = 0.0f;
        axis = Vector3::Right;
    }
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    const float hx = x * Mathf::Deg2Rad * 0.5f;
    const float hy = y * Mathf::Deg2Rad * 0.5f;
    const float hz = z * Mathf::Deg2Rad * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    // Euler(0, y, 0) * Euler(x, 0, 0) * Euler(0, 0, z), multiplied out.
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

Vector3 Quaternion::EulerAngles() const {
    // With half angles X, Y, Z, Euler(x, y, z) multiplies out to
    //   w - x = cos(Y + Z) m,   y + z = sin(Y + Z) m,   m = cos X - sin X,
    //   w + x = cos(Y - Z) p,   y - z = sin(Y - Z) p,   p = cos X + sin X.
    // Near x = +-90 degrees the components pair up nearly equal, so these differences are exact
    // and the angles stay accurate right up to the lock. Scale and sign of q drop out.
    const float wMinusX = w - x, yPlusZ = y + z;
    const float wPlusX = w + x, yMinusZ = y - z;
    const float m = std::hypot(wMinusX, yPlusZ);
    const float p = std::hypot(wPlusX, yMinusZ);
    if (m == 0.0f && p == 0.0f) return Vector3::Zero;
    const float ex = 2.0f * std::atan2(p, m) - Mathf::PI * 0.5f;
    const float sum = std::atan2(yPlusZ, wMinusX);   // Y + Z
    const float diff = std::atan2(yMinusZ, wPlusX);  // Y - Z
    float ey = sum + diff, ez = sum - diff;
    // At the lock y and z turn about the same axis: the whole turn goes into y.
    const float lock = 1e-6f * (m + p);
    if (m <= lock) {
        ey = 2.0f * diff;
        ez = 0.0f;
    } else if (p <= lock) {
        ey = 2.0f * sum;
        ez = 0.0f;
    }
    return {PositiveDegrees(ex), PositiveDegrees(ey), PositiveDegrees(ez)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    const float mag = forward.Magnitude();
    if (mag < Vector3::kEpsilon) return Identity;
    const Vector3 f = forward / mag;
    Vector3 r = Vector3::Cross(upwards, f);
    const float rightMag = r.Magnitude();
    if (rightMag < Vector3::kEpsilon) return FromToRotation(Vector3::Forward, f);
    r = r / rightMag;
    return detail::QuaternionFromBasis(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 f = from.Normalized();
    const Vector3 t = to.Normalized();
    if (f.SqrMagnitude() == 0.0f || t.SqrMagnitude() == 0.0f) return Identity;
    const float d = Vector3::Dot(f, t);
    if (d < -1.0f + kEpsilon) {
        // Opposite directions: half a turn about any axis perpendicular to `from`.
        Vector3 axis = Vector3::Cross(Vector3::Right, f);
        if (axis.SqrMagnitude() < kEpsilon) axis = Vector3::Cross(Vector3::Up, f);
        axis.Normalize();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    const Vector3 c = Vector3::Cross(f, t);
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float dot = Dot(a, b);
    Quaternion end = b;
    if (dot < 0.0f) {
        dot = -dot;
        end = Neg(b);
    }
    if (dot < 0.95f) {
        const float angle = std::acos(dot);
        const float invSin = 1.0f / std::sin(angle);
        const float sinT = std::sin(angle * t);
        const float sinOneMinusT = std::sin(angle * (1.0f - t));
        return Mul(Add(Mul(a, sinOneMinusT), Mul(end, sinT)), invSin);
    }
    // Close rotations: the normalised straight line is as good and stays finite.
    return Normalize(Add(a, Mul(Sub(end, a), t)));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const Quaternion end = Dot(a, b) < 0.0f ? Neg(b) : b;
    return Normalize(Add(a, Mul(Sub(end, a), t)));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    return dot > 1.0f - kEpsilon ? 0.0f : Mathf::Acos(dot) * 2.0f * Mathf::Rad2Deg;
}

namespace detail {

Quaternion QuaternionFromBasis(const Vector3& right, const Vector3& up, const Vector3& forward) {
    const float m00 = right.x, m10 = right.y, m20 = right.z;
    const float m01 = up.x, m11 = up.y, m21 = up.z;
    const float m02 = forward.x, m12 = forward.y, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f);
        q.w = 0.5f * s;
        s = 0.5f / s;
        q = {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, q.w};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(m00 - m11 - m22 + 1.0f);
        q.x = 0.5f * s;
        s = 0.5f / s;
        q = {q.x, (m01 + m10) * s, (m02 + m20) * s, (m21 - m12) * s};
    } else if (m11 > m22) {
        float s = std::sqrt(m11 - m00 - m22 + 1.0f);
        q.y = 0.5f * s;
        s = 0.5f / s;
        q = {(m01 + m10) * s, q.y, (m12 + m21) * s, (m02 - m20) * s};
    } else {
        float s = std::sqrt(m22 - m00 - m11 + 1.0f);
        q.z = 0.5f * s;
        s = 0.5f / s;
        q = {(m02 + m20) * s, (m12 + m21) * s, q.z, (m10 - m01) * s};
    }
    return Quaternion::Normalize(q);
}

}  // namespace detail

}  // namespace engine
