// Small helpers over engine objects: destroying safely, getting or adding a component, and
// where a ray meets a depth plane.
#pragma once
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/geometry.h"

class EngineExtensions {
public:
    /// Destroys the object at the end of the frame; nothing for none.
    static void DestroyObj(const engine::Ref<engine::Object>& object);
    /// The same as DestroyObj.
    static void DestroySelf(const engine::Ref<engine::Object>& object);
    /// Destroys the object of every child of `transform`, last child first; nothing for none or
    /// a transform without children.
    static void DestroyAllChildren(const engine::Ref<engine::Transform>& transform);
    /// Where the ray meets the plane z = `z`, also behind its origin; a ray parallel to the
    /// plane gives non-finite coordinates.
    static engine::Vector3 PositionOnZ(const engine::Ray& ray, float z);
    /// The object's component of type T, or a new one when it has none (a destroyed component
    /// counts as none). A none object is a null-reference error.
    template <class T>
    static engine::Ref<T> GetOrAddComponent(const engine::Ref<engine::GameObject>& object);
    template <class T>
    static engine::Ref<T> GetOrAddComponent(const engine::Ref<engine::Component>& component);
};

template <class T>
engine::Ref<T> EngineExtensions::GetOrAddComponent(const engine::Ref<engine::GameObject>& object) {
    if (auto found = object->GetComponent<T>()) return found;
    return object->AddComponent<T>();
}

template <class T>
engine::Ref<T> EngineExtensions::GetOrAddComponent(
    const engine::Ref<engine::Component>& component) {
    return GetOrAddComponent<T>(component->GetGameObject());
}
