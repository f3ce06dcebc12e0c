// Readable failure output and angle comparison for the math tests.
#pragma once
#include <cstdio>
#include <ostream>

#include "engine/math/math.h"

namespace engine {

inline void PrintTo(const Vector2& v, std::ostream* os) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.7g, %.7g)", v.x, v.y);
    *os << text;
}
inline void PrintTo(const Vector3& v, std::ostream* os) {
    char text[128];
    std::snprintf(text, sizeof text, "(%.7g, %.7g, %.7g)", v.x, v.y, v.z);
    *os << text;
}
inline void PrintTo(const Vector4& v, std::ostream* os) {
    char text[160];
    std::snprintf(text, sizeof text, "(%.7g, %.7g, %.7g, %.7g)", v.x, v.y, v.z, v.w);
    *os << text;
}
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    char text[160];
    std::snprintf(text, sizeof text, "(%.7g, %.7g, %.7g, %.7g)", q.x, q.y, q.z, q.w);
    *os << text;
}
template <class T>
requires requires(const T& t) { t.ToString(); }
void PrintTo(const T& value, std::ostream* os) { *os << value.ToString(); }

}  // namespace engine

/// Whether two rotations turn each axis to the same place (within 1e-5, about 6e-4 degrees).
inline bool SameRotation(const engine::Quaternion& a, const engine::Quaternion& b) {
    using engine::Vector3;
    return a * Vector3::Right == b * Vector3::Right && a * Vector3::Up == b * Vector3::Up &&
           a * Vector3::Forward == b * Vector3::Forward;
}

/// Whether two angles in degrees are the same direction within `tolerance` degrees.
inline bool SameAngle(float a, float b, float tolerance = 0.01f) {
    return engine::Mathf::Abs(engine::Mathf::DeltaAngle(a, b)) <= tolerance;
}
