// What 2D contact callbacks and contact queries hand out: contact points and the other party
// of a collision, always seen from one side.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/physics/common/contact_list.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

/// One contact point seen from `otherCollider` (this side): `normal` points from `collider`
/// (the other side) toward this one; `separation` is negative while they overlap.
struct ContactPoint2D {
    Vector2 point;
    Vector2 normal;
    float separation = 0.0f;
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
    /// The other side's velocity minus this side's at the contact.
    Vector2 relativeVelocity;
    Ref<Collider2D> collider;
    Ref<Collider2D> otherCollider;
    Ref<Rigidbody2D> rigidbody;
    Ref<Rigidbody2D> otherRigidbody;
    bool enabled = true;
};

/// A 2D collision seen from `otherCollider` (the receiver's collider); `collider` is the other.
class Collision2D {
public:
    Ref<Collider2D> collider;
    Ref<Collider2D> otherCollider;
    Ref<Rigidbody2D> rigidbody;
    Ref<Rigidbody2D> otherRigidbody;
    /// The other collider's object and transform.
    Ref<GameObject> gameObject;
    Ref<Transform> transform;
    /// Empty in exit callbacks.
    std::vector<ContactPoint2D> contacts;
    /// The other body's velocity minus this one's, as they were before the step.
    Vector2 relativeVelocity;
    /// The first contact's normal (zero without contacts), pointing toward this side.
    Vector2 normal;
    bool enabled = true;

    int32_t ContactCount() const { return static_cast<int32_t>(contacts.size()); }
    /// Contact `index`; outside [0, ContactCount()) a range error.
    const ContactPoint2D& GetContact(int32_t index) const {
        return detail::ContactAt(contacts, index);
    }
    /// Copies up to `out.size()` contacts; returns how many.
    int32_t GetContacts(std::span<ContactPoint2D> out) const {
        return detail::CopyContacts(contacts, out);
    }
};

}  // namespace engine
