#include "engine/math/bounds.h"

#include <utility>

#include "engine/math/format.h"

namespace engine {

bool Bounds::Contains(const Vector3& point) const {
    const Vector3 min = Min(), max = Max();
    for (int i = 0; i < 3; ++i)
        if (!(point[i] >= min[i] && point[i] <= max[i])) return false;
    return true;
}

bool Bounds::Intersects(const Bounds& other) const {
    const Vector3 min = Min(), max = Max(), otherMin = other.Min(), otherMax = other.Max();
    return min.x <= otherMax.x && max.x >= otherMin.x && min.y <= otherMax.y &&
           max.y >= otherMin.y && min.z <= otherMax.z && max.z >= otherMin.z;
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    // Slabs: narrow [tMin, tMax] by the entry and exit of each pair of faces. A zero direction
    // component gives infinite or NaN parameters, which leave the interval as it is when the
    // origin lies between the two faces and empty it otherwise.
    float tMin = Mathf::NegativeInfinity, tMax = Mathf::Infinity;
    const Vector3 p = center - ray.origin;
    for (int i = 0; i < 3; ++i) {
        const float f = 1.0f / ray.direction[i];
        float t0 = (p[i] + extents[i]) * f;
        float t1 = (p[i] - extents[i]) * f;
        if (t0 < t1) std::swap(t0, t1);
        // t1 <= t0 (or either is NaN): enter at t1, leave at t0.
        if (t1 > tMin) tMin = t1;
        if (t0 < tMax) tMax = t0;
        if (tMin > tMax || tMax < 0.0f) return false;
    }
    distance = tMin;
    return true;
}

float Bounds::SqrDistance(const Vector3& point) const {
    const Vector3 min = Min(), max = Max();
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float d = 0.0f;
        if (point[i] < min[i])
            d = point[i] - min[i];
        else if (point[i] > max[i])
            d = point[i] - max[i];
        sum += d * d;
    }
    return sum;
}

std::string Bounds::ToString() const {
    return Concat({"Center: ", center.ToString(), ", Extents: ", extents.ToString()});
}

}  // namespace engine
