/*
 * Decides whether a collider or a contact normal passes a 2D filter. The setters store a test's
 * values and switch it on, the clearing calls switch it off but leave the values, and both return
 * the filter for chaining. The tests answer true for a rejection. Admits joins the trigger, layer
 * and depth tests; normals are judged separately, contact by contact.
 */
#include "engine/physics2d/contact_filter2d.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/collider2d.h"

namespace engine {

ContactFilter2D ContactFilter2D::NoFilter() {
    ContactFilter2D filter;
    filter.useTriggers = true;
    return filter;
}

ContactFilter2D& ContactFilter2D::SetLayerMask(int32_t mask) {
    layerMask = mask;
    useLayerMask = true;
    return *this;
}

ContactFilter2D& ContactFilter2D::ClearLayerMask() {
    useLayerMask = false;
    return *this;
}

ContactFilter2D& ContactFilter2D::SetDepth(float min, float max) {
    minDepth = min;
    maxDepth = max;
    useDepth = true;
    return *this;
}

ContactFilter2D& ContactFilter2D::ClearDepth() {
    useDepth = false;
    return *this;
}

ContactFilter2D& ContactFilter2D::SetNormalAngle(float min, float max) {
    minNormalAngle = min;
    maxNormalAngle = max;
    useNormalAngle = true;
    return *this;
}

ContactFilter2D& ContactFilter2D::ClearNormalAngle() {
    useNormalAngle = false;
    return *this;
}

bool ContactFilter2D::IsFilteringTrigger(const Collider2D& collider) const {
    return !useTriggers && collider.IsTrigger();
}

bool ContactFilter2D::IsFilteringLayerMask(const GameObject& object) const {
    // With mask 5 (binary 101), layers 0 and 2 pass and layer 1 is rejected.
    return useLayerMask && ((layerMask >> (object.Layer() & 31)) & 1) == 0;
}

bool ContactFilter2D::IsFilteringDepth(const GameObject& object) const {
    if (!useDepth) return false;
    const Transform* t = object.TransformRaw();
    const float z = t ? t->Position().z : 0.0f;
    // Bounds may come in either order and both ends count as inside: 3 and -1 span z from -1 to 3.
    const float lo = std::min(minDepth, maxDepth), hi = std::max(minDepth, maxDepth);
    const bool inside = z >= lo && z <= hi;
    return useOutsideDepth ? inside : !inside;
}

bool ContactFilter2D::IsFilteringNormalAngle(const Vector2& normal) const {
    return IsFilteringNormalAngle(std::atan2(normal.y, normal.x) * Mathf::Rad2Deg);
}

bool ContactFilter2D::IsFilteringNormalAngle(float angle) const {
    if (!useNormalAngle) return false;
    float a = std::fmod(angle, 360.0f);
    if (a < 0) a += 360.0f;
    // Sorting makes 350 and 10 mean the wide arc from 10 to 350; a range across 0 is given as -10
    // to 10. Angle -5 became 355 above, and 355 - 360 = -5 lies in that range.
    const float lo = std::min(minNormalAngle, maxNormalAngle),
                hi = std::max(minNormalAngle, maxNormalAngle);
    // The range may be given below 0 or past 360: compare on the turn that lands in it.
    const bool inside = (a >= lo && a <= hi) || (a - 360.0f >= lo && a - 360.0f <= hi) ||
                        (a + 360.0f >= lo && a + 360.0f <= hi);
    return useOutsideNormalAngle ? inside : !inside;
}

bool ContactFilter2D::Admits(const Collider2D& collider) const {
    const GameObject* go = collider.Owner();
    // A collider without an owner is rejected, as layer and depth are read from its object.
    return go && !IsFilteringTrigger(collider) && !IsFilteringLayerMask(*go) &&
           !IsFilteringDepth(*go);
}

}  // namespace engine
