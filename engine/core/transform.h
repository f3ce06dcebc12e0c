// Transform: an object's place in the hierarchy (parent, children in sibling order) and its
// local and world pose. Every GameObject has exactly one, made with it.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
public:
    // Local pose, relative to the parent.
    const Vector3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& position) { _localPosition = position; }
    const Quaternion& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& rotation) { _localRotation = rotation; }
    const Vector3& LocalScale() const { return _localScale; }
    void SetLocalScale(const Vector3& scale) { _localScale = scale; }
    Vector3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& euler) { _localRotation = Quaternion::Euler(euler); }
    void SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
        _localPosition = position;
        _localRotation = rotation;
    }

    // World pose.
    Vector3 Position() const;
    void SetPosition(const Vector3& position);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& rotation);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& euler) { SetRotation(Quaternion::Euler(euler)); }
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    /// The world scale, ignoring skew from rotated non-uniform parents.
    Vector3 LossyScale() const;
    Matrix4x4 LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

    Vector3 Forward() const { return Rotation() * Vector3::Forward; }
    Vector3 Right() const { return Rotation() * Vector3::Right; }
    Vector3 Up() const { return Rotation() * Vector3::Up; }
    /// Turns so that forward points along `forward` (nothing for a zero vector).
    void SetForward(const Vector3& forward);
    void SetRight(const Vector3& right);
    void SetUp(const Vector3& up);

    Vector3 TransformPoint(const Vector3& point) const {
        return LocalToWorldMatrix().MultiplyPoint3x4(point);
    }
    Vector3 InverseTransformPoint(const Vector3& point) const {
        return WorldToLocalMatrix().MultiplyPoint3x4(point);
    }
    Vector3 TransformDirection(const Vector3& direction) const { return Rotation() * direction; }
    Vector3 InverseTransformDirection(const Vector3& direction) const {
        return Quaternion::Inverse(Rotation()) * direction;
    }
    Vector3 TransformVector(const Vector3& vector) const {
        return LocalToWorldMatrix().MultiplyVector(vector);
    }
    Vector3 InverseTransformVector(const Vector3& vector) const {
        return WorldToLocalMatrix().MultiplyVector(vector);
    }

    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::Up);

    Ref<Transform> Parent() const;
    /// Moves under `parent` (none for the scene root); with `worldPositionStays` the world pose
    /// is kept, otherwise the local pose. A parent inside this transform's own subtree is an
    /// argument error.
    void SetParent(const Ref<Transform>& parent, bool worldPositionStays = true);
    // Child look-ups pass over children whose object is doomed (Object::IsDoomed): destroyed
    // at the end of this frame.
    int32_t ChildCount() const;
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

    /// Raw hierarchy access for the engine: every child, doomed ones included.
    Transform* ParentRaw() const { return _parent; }
    const std::vector<Transform*>& ChildrenRaw() const { return _children; }

private:
    friend class GameObject;
    void DetachFromParent();
    /// Moves `other`'s place in the hierarchy and local pose to this transform.
    void TakeOver(Transform& other);

    Vector3 _localPosition = Vector3::Zero;
    Quaternion _localRotation = Quaternion::Identity;
    Vector3 _localScale = Vector3::One;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
};

}  // namespace engine
