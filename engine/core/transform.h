// Transform: an object's place in the hierarchy (parent, children in sibling order) and its
// local and world pose. Every GameObject has exactly one, made with it.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Transform : public Component {
public:
    Ref<Transform> Parent() const;
    /// Moves under `parent` (none for the scene root); with `worldPositionStays` the world pose
    /// is kept, otherwise the local pose. A parent inside this transform's own subtree is an
    /// argument error.
    void SetParent(const Ref<Transform>& parent, bool worldPositionStays = true);
    int32_t ChildCount() const { return static_cast<int32_t>(_children.size()); }
    /// The child at `index` in sibling order; a range error outside [0, ChildCount()).
    Ref<Transform> GetChild(int32_t index) const;
    /// The first child with that name, or a path of names separated by '/'.
    Ref<Transform> Find(const std::string& path) const;
    Ref<Transform> Root() const;
    bool IsChildOf(const Ref<Transform>& parent) const;
    int32_t GetSiblingIndex() const;
    void SetSiblingIndex(int32_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    /// Raw hierarchy access for the engine.
    Transform* ParentRaw() const { return _parent; }
    const std::vector<Transform*>& ChildrenRaw() const { return _children; }

private:
    friend class GameObject;
    void DetachFromParent();

    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
};

}  // namespace engine
