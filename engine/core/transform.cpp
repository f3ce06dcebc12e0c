/*
 * Keeps the tree of transforms and derives world poses from it. Only local poses are stored; world
 * values are computed up the parent chain on each call, so a change to a parent needs no update of
 * its children, and world setters convert back to local through the parent. A link is held on both
 * sides, in the child's _parent and the parent's _children, and the two must change together.
 * Changes of parent go through SetParent, which also keeps the scene's root list and the object's
 * active state in step.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/detail/lifecycle.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

Ref<Transform> Transform::Parent() const {
    return _parent ? Ref<Transform>(_parent) : Ref<Transform>();
}

void Transform::SetParent(const Ref<Transform>& parentRef, bool worldPositionStays) {
    Transform* parent = parentRef.Get();
    if (parent == _parent) return;
    // The walk starts at the new parent itself, so it catches both this transform and its
    // descendants. It runs before anything changes, so a refusal leaves the hierarchy as it was.
    for (Transform* t = parent; t; t = t->_parent) {
        if (t == this)
            throw ArgumentException(
                "Cannot make a transform a child of itself or of its own children.");
    }
    GameObject* go = Owner();
    // Active state and world pose depend on the old parent, so they are read before detaching.
    const bool wasActive = go && go->ActiveInHierarchy();
    const Vector3 position = Position();
    const Quaternion rotation = Rotation();
    const Vector3 scale = LossyScale();
    DetachFromParent();
    if (parent) {
        parent->_children.push_back(this);
        _parent = parent;
        // A child is not a scene root. The removal goes first because it needs the old scene,
        // which AssignScene then replaces with the parent's.
        if (go && go->_scene) go->_scene->RemoveRoot(go);
        if (go && parent->Owner()) go->AssignScene(parent->Owner()->_scene);
    } else if (go && go->_scene) {
        go->_scene->AddRoot(go);
    }
    if (worldPositionStays) {
        SetPositionAndRotation(position, rotation);
        const Vector3 parentScale = _parent ? _parent->LossyScale() : Vector3::One;
        // World scale 2 under a parent of scale 4 becomes local 0.5. On an axis where the parent's
        // scale is 0 no local value can restore the world scale, so it is stored undivided.
        auto divide = [](float a, float b) { return b != 0.0f ? a / b : a; };
        _localScale = {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y),
                       divide(scale.z, parentScale.z)};
    }
    // Comes last, so that activation or deactivation starts with parent, scene and pose settled.
    // Nothing is called when the state under the new parent is the same.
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

// The local position lies in the parent's space, so the parent's matrix is applied and this
// transform's own rotation and scale play no part.
Vector3 Transform::Position() const {
    return _parent ? _parent->LocalToWorldMatrix().MultiplyPoint3x4(_localPosition)
                   : _localPosition;
}

void Transform::SetPosition(const Vector3& position) {
    _localPosition = _parent ? _parent->WorldToLocalMatrix().MultiplyPoint3x4(position) : position;
}

Quaternion Transform::Rotation() const {
    return _parent ? _parent->Rotation() * _localRotation : _localRotation;
}

void Transform::SetRotation(const Quaternion& rotation) {
    // Undoes the parent's world rotation, so that Rotation() multiplies back to `rotation`.
    _localRotation = _parent ? Quaternion::Inverse(_parent->Rotation()) * rotation : rotation;
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::LossyScale() const {
    if (!_parent) return _localScale;
    return Vector3::Scale(_parent->LossyScale(), _localScale);
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
    return _parent ? _parent->LocalToWorldMatrix() * local : local;
}

void Transform::SetForward(const Vector3& forward) {
    if (forward.SqrMagnitude() > 0.0f) SetRotation(Quaternion::LookRotation(forward, Vector3::Up));
}

void Transform::SetRight(const Vector3& right) {
    // The turn starts from the world axis, not from the current rotation, so any earlier roll
    // about `right` is lost.
    if (right.SqrMagnitude() > 0.0f) SetRotation(Quaternion::FromToRotation(Vector3::Right, right));
}

void Transform::SetUp(const Vector3& up) {
    if (up.SqrMagnitude() > 0.0f) SetRotation(Quaternion::FromToRotation(Vector3::Up, up));
}

// A move in Self space follows the rotation but not the scale: 1 unit forward stays 1 world unit
// on a scaled object.
void Transform::Translate(const Vector3& translation, Space relativeTo) {
    SetPosition(Position() +
                (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
    const Quaternion turn = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes and needs no parent; the
        // world case multiplies on the left of the world rotation.
        _localRotation = _localRotation * turn;
    } else {
        SetRotation(turn * Rotation());
    }
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    if (relativeTo == Space::Self) {
        _localRotation = _localRotation * Quaternion::AngleAxis(angle, axis);
    } else {
        SetRotation(Quaternion::AngleAxis(angle, axis) * Rotation());
    }
}

// Swings the offset from `point`, then turns the object by the same amount. At (3,0,0), half a
// turn about the up axis through (1,0,0) takes offset 2 to -2 and ends at (-1,0,0).
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion turn = Quaternion::AngleAxis(angle, axis);
    SetPosition(point + turn * (Position() - point));
    SetRotation(turn * Rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 forward = worldPosition - Position();
    if (forward.SqrMagnitude() > 0.0f) SetRotation(Quaternion::LookRotation(forward, worldUp));
}

// Undoes the link on both sides but leaves the local pose, scene roots and active state to the
// caller.
void Transform::DetachFromParent() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) siblings.erase(it);
    _parent = nullptr;
}

// Existing links of this transform are overwritten, not undone, so it should have no parent or
// children yet. Replacing `other` in its slot keeps the sibling order, and clearing its links
// afterwards means its own detaching can't disturb the new ones.
void Transform::TakeOver(Transform& other) {
    _localPosition = other._localPosition;
    _localRotation = other._localRotation;
    _localScale = other._localScale;
    _parent = other._parent;
    if (_parent) std::replace(_parent->_children.begin(), _parent->_children.end(), &other, this);
    _children = std::move(other._children);
    for (Transform* child : _children) child->_parent = this;
    other._parent = nullptr;
    other._children.clear();
}

namespace {

bool ChildIsDoomed(const Transform* child) {
    const GameObject* owner = child->Owner();
    return child->IsDoomed() || (owner && owner->IsDoomed());
}

}  // namespace

int32_t Transform::ChildCount() const {
    if (!Object::AnyDoomed()) return static_cast<int32_t>(_children.size());
    int32_t count = 0;
    for (const Transform* child : _children) count += ChildIsDoomed(child) ? 0 : 1;
    return count;
}

// The index counts living children only: with A doomed in [A, B, C], index 1 gives C. The direct
// look-up serves when nothing is doomed; a bad index falls through to the throw.
Ref<Transform> Transform::GetChild(int32_t index) const {
    if (index >= 0 && !Object::AnyDoomed() && index < static_cast<int32_t>(_children.size()))
        return Ref<Transform>(_children[static_cast<size_t>(index)]);
    int32_t seen = 0;
    if (index >= 0) {
        for (Transform* child : _children) {
            if (ChildIsDoomed(child)) continue;
            if (seen++ == index) return Ref<Transform>(child);
        }
    }
    throw ArgumentOutOfRangeException("Transform child out of bounds");
}

// Goes down one level per name, looking at direct children only. The first match is final: if two
// children are called "a" and only the second holds "b", "a/b" finds nothing.
Ref<Transform> Transform::Find(const std::string& path) const {
    const Transform* current = this;
    size_t start = 0;
    while (current) {
        const size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* child : current->_children) {
            if (child->Name() == name && !ChildIsDoomed(child)) {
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
    // Starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->_parent)
        if (t == p) return true;
    return false;
}

int32_t Transform::GetSiblingIndex() const {
    if (_parent) {
        auto& siblings = _parent->_children;
        return static_cast<int32_t>(std::find(siblings.begin(), siblings.end(), this) -
                                    siblings.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(int32_t index) {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // The range is taken after the removal, so `index` is the final place: moving A to 2 in [A, B,
    // C, D] gives [B, C, A, D].
    index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // One past the last valid place; SetSiblingIndex clamps it to the end.
    if (_parent) SetSiblingIndex(static_cast<int32_t>(_parent->_children.size()));
}

void Transform::DetachChildren() {
    // Loops over a copy because SetParent erases each child from _children.
    for (Transform* child : std::vector<Transform*>(_children)) child->SetParent(nullptr, true);
}

}  // namespace engine
