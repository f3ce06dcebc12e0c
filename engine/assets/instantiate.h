// Instantiate: copies of engine objects. A scene object is copied with everything below it: each
// object's name, tag, layer, active flag and local pose, and each component's stored fields,
// copied deeply through the type registry; references that point into the copied tree are
// turned to the copy's counterparts (objects, transforms and components alike), all others are
// kept. The copy's root is named after the original with "(Clone)". When the copy lands in a
// scene, its active objects wake at once, in hierarchy order (Awake, then OnEnable, component by
// component), and Start runs before their first Update. A component is copied by copying its
// object, and the copy's counterpart is returned. Other engine objects (assets) are copied
// field by field. Components whose type is not registered cannot be copied
// (InvalidOperationException naming the type); copying none is an ArgumentException.
#pragma once
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/type.h"

namespace engine {

class Scene;

/// A copy at the root of the active scene, at the original's world position and rotation.
Ref<Object> Instantiate(const Ref<Object>& original);
/// A copy under `parent` (none: the scene root) that keeps the original's local pose, or with
/// `worldPositionStays` its world pose.
Ref<Object> Instantiate(const Ref<Object>& original, const Ref<Transform>& parent,
                        bool worldPositionStays = false);
/// A copy at world `position` and `rotation`, under `parent` when one is given.
Ref<Object> Instantiate(const Ref<Object>& original, const Vector3& position,
                        const Quaternion& rotation, const Ref<Transform>& parent = {});

template <class T>
Ref<T> Instantiate(const Ref<T>& original) {
    return Instantiate(original.AsObject()).template As<T>();
}
template <class T>
Ref<T> Instantiate(const Ref<T>& original, const Ref<Transform>& parent,
                   bool worldPositionStays = false) {
    return Instantiate(original.AsObject(), parent, worldPositionStays).template As<T>();
}
template <class T>
Ref<T> Instantiate(const Ref<T>& original, const Vector3& position, const Quaternion& rotation,
                   const Ref<Transform>& parent = {}) {
    return Instantiate(original.AsObject(), position, rotation, parent).template As<T>();
}

namespace detail {
/// A new engine object of `type`, an engine-object type that can be made.
Ref<Object> MakeLike(const Type& type);
/// Copies the trees of `sources` into objects that belong to no scene (nothing wakes); each
/// copy keeps its source's name, active flag and local pose. `map` receives every source
/// object and component with its copy, and references between the sources are remapped.
std::vector<Ref<GameObject>> CloneTrees(const std::vector<GameObject*>& sources,
                                        std::unordered_map<const Object*, Object*>& map);
/// Puts a copy made by CloneTrees under `parent` or at the root of `scene` (the active scene
/// when null), where its active objects wake.
void PlaceClone(const Ref<GameObject>& clone, const Ref<Transform>& parent, Scene* scene = nullptr);
}  // namespace detail

}  // namespace engine
