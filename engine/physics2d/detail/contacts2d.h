// Internal to engine/physics2d: reads the touching 2D collider pairs after each step (Box2D's
// contacts, and trigger pairs found by the world's own overlap pass) and sends the calls that
// follow, by the same rules as the 3D world (those of ContactBook).
#pragma once
#include <cstdint>

#include "engine/math/vector.h"
#include "engine/physics/common/contact_book.h"
#include "engine/physics2d/collision2d.h"

class b2World;

namespace engine {
namespace detail {

struct Collider2DData;
struct Joint2DData;
class Physics2DWorld;

class Contact2DTracker {
public:
    /// Starts a step's reading: drops the last step's calls.
    void Begin() { _book.Begin(); }
    /// Reads the touching contacts of the Box2D world.
    void ReadContacts(b2World& world, const Physics2DWorld& owner);
    /// Adds a trigger pair found outside Box2D's contacts.
    void AddTriggerPair(Collider2DData& a, Collider2DData& b) { _book.Add(a, b, true); }
    /// Ends a step's reading: compares with the step before and queues the calls.
    void Finish() { _book.Finish(); }
    void AddJointBreak(Joint2DData& joint) { _book.AddJointBreak(joint, 0.0f); }
    void Forget(const Collider2DData* collider) { _book.Forget(collider); }
    void ForgetJoint(const Joint2DData* joint) { _book.ForgetJoint(joint); }
    void Clear() { _book.Clear(); }
    void Dispatch();

    /// Calls `f(other)` for each collider touching `collider` after the last step.
    template <class F>
    void ForEachTouching(const Collider2DData* collider, F&& f) const {
        _book.ForEachTouching(collider, f);
    }

private:
    struct Point {
        Vector2 point;
        Vector2 normal;  // toward the pair's `a` side
        float separation;
        float normalImpulse;
        float tangentImpulse;
    };
    using Book = ContactBook<Collider2DData, Point, Joint2DData>;

    void FillCollision(const Book::Event& event, bool sideA, Collision2D& out) const;

    Book _book;
    Collision2D _collision;  // the record a collision call receives, refilled for each
};

}  // namespace detail
}  // namespace engine
