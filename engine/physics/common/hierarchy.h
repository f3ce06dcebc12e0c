// Shared by the 3D and 2D physics modules (header only, no physics library): reading poses and
// parent chains of transforms the way the physics worlds watch them for changes.
#pragma once
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine::detail {

/// The world pose of a transform, read without matrices for a root.
inline void ReadWorldPose(const Transform& transform, Vector3& position, Quaternion& rotation) {
    if (!transform.ParentRaw()) {
        position = transform.LocalPosition();
        rotation = transform.LocalRotation();
    } else {
        position = transform.Position();
        rotation = transform.Rotation();
    }
}

inline Vector3 ReadWorldScale(const Transform& transform) {
    return transform.ParentRaw() ? transform.LossyScale() : transform.LocalScale();
}

/// The transforms above `transform`, nearest first.
inline void CaptureParents(const Transform& transform, std::vector<const Transform*>& parents) {
    parents.clear();
    for (const Transform* p = transform.ParentRaw(); p; p = p->ParentRaw()) parents.push_back(p);
}

/// Whether the transforms above `transform` are still `parents`.
inline bool SameParents(const Transform& transform, const std::vector<const Transform*>& parents) {
    size_t i = 0;
    for (const Transform* p = transform.ParentRaw(); p; p = p->ParentRaw(), ++i) {
        if (i >= parents.size() || parents[i] != p) return false;
    }
    return i == parents.size();
}

/// The first component of type T on `go` or its parents, nearest first, for which `accept`
/// holds; null when there is none.
template <class T, class Accept>
T* FindInParents(const GameObject* go, Accept&& accept) {
    for (; go; go = ParentObject(*go)) {
        for (Component* c : go->Components()) {
            if (auto* t = dynamic_cast<T*>(c); t && accept(*t)) return t;
        }
    }
    return nullptr;
}

/// The transform of a component's object, or null.
inline Transform* TransformOf(const Component& component) {
    GameObject* go = component.Owner();
    return go ? go->TransformRaw() : nullptr;
}

}  // namespace engine::detail
