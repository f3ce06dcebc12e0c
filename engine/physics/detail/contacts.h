// Internal to engine/physics: reads the touching collider pairs from Bullet's contact manifolds
// after each step and sends the calls that follow (the rules are those of ContactBook).
#pragma once
#include <cstdint>

#include "engine/math/vector.h"
#include "engine/physics/collision.h"
#include "engine/physics/common/contact_book.h"

class btCollisionDispatcher;

namespace engine {
namespace detail {

struct ColliderData;
struct JointData;
class PhysicsWorld;

class ContactTracker {
public:
    /// Reads the touching pairs of the step that just ran.
    void Collect(btCollisionDispatcher& dispatcher, const PhysicsWorld& world);
    void AddJointBreak(JointData& joint, float force) { _book.AddJointBreak(joint, force); }
    /// Drops the pairs and pending calls of `collider`.
    void Forget(const ColliderData* collider) { _book.Forget(collider); }
    void ForgetJoint(const JointData* joint) { _book.ForgetJoint(joint); }
    /// Drops every pair and pending call.
    void Clear() { _book.Clear(); }
    /// Sends the pending calls of the last step.
    void Dispatch();

private:
    struct Point {
        Vector3 point;
        Vector3 normal;  // toward the pair's `a` side
        float separation;
        float impulse;
    };
    using Book = ContactBook<ColliderData, Point, JointData>;

    void FillCollision(const Book::Event& event, bool sideA, Collision& out) const;

    Book _book;
    Collision _collision;  // the record a collision call receives, refilled for each
};

}  // namespace detail
}  // namespace engine
