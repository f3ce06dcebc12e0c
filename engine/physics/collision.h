// What a contact callback receives: the contact points and the other party of a collision, and
// what a character controller reports of each collider it runs into while moving.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/physics/common/contact_list.h"

namespace engine {

class CharacterController;
class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// One point of a contact, seen from `thisCollider`: `normal` points from the other collider
/// toward this one, `separation` is negative while the two overlap, `impulse` is what the
/// step's solver applied to this side at the point.
struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0.0f;
    Vector3 impulse;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

/// A collision seen from one of its two colliders; the fields describe the other one.
class Collision {
public:
    Ref<Collider> collider;
    /// The other collider's body, or none.
    Ref<Rigidbody> rigidbody;
    /// The other collider's object and transform.
    Ref<GameObject> gameObject;
    Ref<Transform> transform;
    /// Empty in exit callbacks.
    std::vector<ContactPoint> contacts;
    /// The other body's velocity minus this one's, as they were before the step.
    Vector3 relativeVelocity;
    /// The total impulse the step applied to this side (the sum over the contacts).
    Vector3 impulse;

    int32_t ContactCount() const { return static_cast<int32_t>(contacts.size()); }
    /// Contact `index`; outside [0, ContactCount()) a range error.
    const ContactPoint& GetContact(int32_t index) const {
        return detail::ContactAt(contacts, index);
    }
    /// Copies up to `out.size()` contacts into `out`; returns how many.
    int32_t GetContacts(std::span<ContactPoint> out) const {
        return detail::CopyContacts(contacts, out);
    }
};

/// A collider a CharacterController ran into during Move.
class ControllerColliderHit {
public:
    Ref<CharacterController> controller;
    Ref<Collider> collider;
    /// The collider's body (none when static), object and transform.
    Ref<Rigidbody> rigidbody;
    Ref<GameObject> gameObject;
    Ref<Transform> transform;
    Vector3 point;
    /// The surface normal at the point, pointing toward the controller.
    Vector3 normal;
    /// The direction of the whole move and its length.
    Vector3 moveDirection;
    float moveLength = 0.0f;
};

}  // namespace engine
