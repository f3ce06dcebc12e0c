// An axis-aligned box stored as its centre and its extents (half its size).
#pragma once
#include <string>

#include "engine/math/geometry.h"
#include "engine/math/vector.h"

namespace engine {

struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    /// The box of the given centre and full size.
    constexpr Bounds(const Vector3& center, const Vector3& size)
        : center(center), extents(size * 0.5f) {}

    constexpr Vector3 Size() const { return extents * 2.0f; }
    void SetSize(const Vector3& size) { extents = size * 0.5f; }
    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    /// The minimum and maximum setters keep the opposite corner.
    void SetMin(const Vector3& min) { SetMinMax(min, Max()); }
    void SetMax(const Vector3& max) { SetMinMax(Min(), max); }
    void SetMinMax(const Vector3& min, const Vector3& max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }

    /// Grows the box to hold `point`.
    void Encapsulate(const Vector3& point) {
        SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point));
    }
    /// Grows the box to hold `bounds`.
    void Encapsulate(const Bounds& bounds) {
        Encapsulate(bounds.center - bounds.extents);
        Encapsulate(bounds.center + bounds.extents);
    }
    /// Grows the size by `amount` on every axis (half of it on each side).
    void Expand(float amount) { Expand(Vector3(amount, amount, amount)); }
    void Expand(const Vector3& amount) { extents += amount * 0.5f; }

    /// Whether `point` lies inside or on the box.
    bool Contains(const Vector3& point) const;
    /// Whether the boxes overlap or touch.
    bool Intersects(const Bounds& other) const;
    /// Whether the ray meets the box. `distance` is where it enters (negative when the origin
    /// lies inside).
    bool IntersectRay(const Ray& ray) const {
        float d = 0.0f;
        return IntersectRay(ray, d);
    }
    bool IntersectRay(const Ray& ray, float& distance) const;
    /// The point of the box nearest to `point` (`point` itself when inside).
    Vector3 ClosestPoint(const Vector3& point) const {
        return Vector3::Min(Vector3::Max(point, Min()), Max());
    }
    /// The squared distance from `point` to the box; 0 inside.
    float SqrDistance(const Vector3& point) const;
    /// "Center: (x, y, z), Extents: (x, y, z)".
    std::string ToString() const;

    /// Exact comparison of the centres and extents.
    constexpr bool Equals(const Bounds& o) const {
        return center.Equals(o.center) && extents.Equals(o.extents);
    }
    /// Centres and extents approximately equal (as Vector3 `==`).
    friend constexpr bool operator==(const Bounds& a, const Bounds& b) {
        return a.center == b.center && a.extents == b.extents;
    }
};

}  // namespace engine
