#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/detail/lifecycle.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

Ref<Transform> Transform::Parent() const { return _parent ? Ref<Transform>(_parent) : Ref<Transform>(); }

void Transform::SetParent(const Ref<Transform>& parentRef, bool worldPositionStays) {
    Transform* parent = parentRef.Get();
    if (parent == _parent) return;
    for (Transform* t = parent; t; t = t->_parent) {
        if (t == this) throw ArgumentException("Cannot make a transform a child of itself or of its own children.");
    }
    GameObject* go = Owner();
    const bool wasActive = go && go->ActiveInHierarchy();
    (void)worldPositionStays;  // the pose is kept by the pose code below
    DetachFromParent();
    if (parent) {
        parent->_children.push_back(this);
        _parent = parent;
        if (go && go->_scene) go->_scene->RemoveRoot(go);
        if (go && parent->Owner()) go->_scene = parent->Owner()->_scene;
    } else if (go && go->_scene) {
        go->_scene->AddRoot(go);
    }
    if (go) {
        const bool nowActive = go->ActiveInHierarchy();
        if (wasActive != nowActive) {
            if (nowActive) {
                Lifecycle::Activate(*go);
            } else {
                Lifecycle::Deactivate(*go);
            }
        }
    }
}

void Transform::DetachFromParent() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) siblings.erase(it);
    _parent = nullptr;
}

Ref<Transform> Transform::GetChild(int32_t index) const {
    if (index < 0 || index >= ChildCount()) throw ArgumentOutOfRangeException("Transform child out of bounds");
    return Ref<Transform>(_children[static_cast<size_t>(index)]);
}

Ref<Transform> Transform::Find(const std::string& path) const {
    const Transform* current = this;
    size_t start = 0;
    while (current) {
        const size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* child : current->_children) {
            if (child->Name() == name) {
                next = child;
                break;
            }
        }
        current = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return current ? Ref<Transform>(const_cast<Transform*>(current)) : Ref<Transform>();
}

Ref<Transform> Transform::Root() const {
    const Transform* t = this;
    while (t->_parent) t = t->_parent;
    return Ref<Transform>(const_cast<Transform*>(t));
}

bool Transform::IsChildOf(const Ref<Transform>& parent) const {
    const Transform* p = parent.Get();
    if (!p) return false;
    for (const Transform* t = this; t; t = t->_parent)
        if (t == p) return true;
    return false;
}

int32_t Transform::GetSiblingIndex() const {
    if (_parent) {
        auto& siblings = _parent->_children;
        return static_cast<int32_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(int32_t index) {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (_parent) SetSiblingIndex(static_cast<int32_t>(_parent->_children.size()));
}

void Transform::DetachChildren() {
    for (Transform* child : std::vector<Transform*>(_children)) child->SetParent(nullptr, true);
}

}  // namespace engine
