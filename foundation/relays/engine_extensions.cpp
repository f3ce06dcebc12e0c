/*
 * Destruction helpers that all end in the engine's own Destroy call, and one ray calculation.
 */
#include "foundation/relays/engine_extensions.h"

void EngineExtensions::DestroyObj(const engine::Ref<engine::Object>& object) {
    engine::Object::Destroy(object);
}

void EngineExtensions::DestroySelf(const engine::Ref<engine::Object>& object) {
    DestroyObj(object);
}

void EngineExtensions::DestroyAllChildren(const engine::Ref<engine::Transform>& transform) {
    if (!transform) return;
    // Counting down keeps the indices still to visit valid even when a destroyed child leaves the
    // list.
    for (int32_t i = transform->ChildCount() - 1; i >= 0; --i)
        DestroyObj(transform->GetChild(i)->GetGameObject());
}

engine::Vector3 EngineExtensions::PositionOnZ(const engine::Ray& ray, float z) {
    // Origin z 10, direction z -2 and plane 4 give t = 3.
    const float t = (z - ray.origin.z) / ray.direction.z;
    return ray.origin + ray.direction * t;
}
