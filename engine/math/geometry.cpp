/*
 * Prints poses, rays and planes from their parts' text, and intersects a ray with a plane.
 */
#include "engine/math/geometry.h"

#include "engine/math/format.h"

namespace engine {

std::string Pose::ToString() const {
    return Concat({"(", position.ToString(), ", ", rotation.ToString(), ")"});
}

std::string Ray::ToString() const {
    return Concat({"Origin: ", origin.ToString(), ", Dir: ", direction.ToString()});
}

std::string Ray2D::ToString() const {
    return Concat({"Origin: ", origin.ToString(), ", Dir: ", direction.ToString()});
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float vdot = Vector3::Dot(ray.direction, normal);
    const float ndot = -Vector3::Dot(ray.origin, normal) - distance;
    if (Mathf::Approximately(vdot, 0.0f)) {
        enter = 0.0f;
        return false;
    }
    // Solves Dot(normal, origin + t * direction) + distance = 0 for t. From height 5 straight down
    // onto the plane y = 0: -5 / -1 = 5.
    enter = ndot / vdot;
    return enter > 0.0f;
}

std::string Plane::ToString() const {
    return Concat({"(normal:", normal.ToString(), ", distance:", FormatFixed(distance, 2), ")"});
}

}  // namespace engine
