// ContactFilter2D: which colliders and contacts a 2D query or contact read keeps — by trigger
// flag, layer, depth (the object's z) and contact normal angle. A filter with nothing switched
// on keeps everything but triggers when the world's queries skip them.
#pragma once
#include <cstdint>

#include "engine/math/vector.h"

namespace engine {

class Collider2D;
class GameObject;

struct ContactFilter2D {
    static constexpr float NormalAngleUpperLimit = 359.9999f;

    bool useTriggers = false;
    bool useLayerMask = false;
    bool useDepth = false;
    bool useOutsideDepth = false;
    bool useNormalAngle = false;
    bool useOutsideNormalAngle = false;
    int32_t layerMask = -1;
    float minDepth = 0.0f;
    float maxDepth = 0.0f;
    /// Degrees, counter-clockwise from +x: 90 is a normal pointing up.
    float minNormalAngle = 0.0f;
    float maxNormalAngle = 0.0f;

    /// A filter that keeps everything, triggers included.
    static ContactFilter2D NoFilter();
    ContactFilter2D& SetLayerMask(int32_t mask);
    ContactFilter2D& ClearLayerMask();
    ContactFilter2D& SetDepth(float min, float max);
    ContactFilter2D& ClearDepth();
    ContactFilter2D& SetNormalAngle(float min, float max);
    ContactFilter2D& ClearNormalAngle();
    /// Whether any test is switched on.
    bool IsFiltering() const { return !useTriggers || useLayerMask || useDepth || useNormalAngle; }

    /// True when the filter rejects the collider for its trigger flag.
    bool IsFilteringTrigger(const Collider2D& collider) const;
    /// True when the filter rejects the object for its layer.
    bool IsFilteringLayerMask(const GameObject& object) const;
    /// True when the filter rejects the object for its depth.
    bool IsFilteringDepth(const GameObject& object) const;
    /// True when the filter rejects a contact of that normal.
    bool IsFilteringNormalAngle(const Vector2& normal) const;
    bool IsFilteringNormalAngle(float angle) const;
    /// Whether a collider passes the trigger, layer and depth tests.
    bool Admits(const Collider2D& collider) const;
};

}  // namespace engine
