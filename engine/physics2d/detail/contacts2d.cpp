/*
 * Turns Box2D's contact list into the engine's collision, trigger and joint break callbacks.
 * ReadContacts records touching collider pairs and their points in the book, and Dispatch then has
 * the book call the receivers, building a Collision2D for the side that hears it. A pair's points
 * are stored once, with the normal toward side a, and are flipped when side b is the receiver.
 */
#include "engine/physics2d/detail/contacts2d.h"

#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/collision2d.h"
#include "engine/physics2d/detail/world2d.h"
#include "engine/physics2d/joint2d.h"
#include "engine/physics2d/rigidbody2d.h"

namespace engine::detail {

namespace {

// A collider without a body is static and counts as at rest.
Vector2 VelocityOf(const Collider2DData& c) {
    return c.body ? c.body->preStepVelocity : Vector2::Zero;
}

/// The objects that hear a collider's calls: its own and its body's.
void ReceiversOf(const Collider2DData& self, GameObject*& own, GameObject*& body) {
    own = self.collider->Owner();
    body = self.body ? self.body->rigidbody->Owner() : nullptr;
}

Ref<Rigidbody2D> BodyRef(const Collider2DData& c) {
    return c.body ? Ref<Rigidbody2D>(c.body->rigidbody) : Ref<Rigidbody2D>();
}

}  // namespace

void Contact2DTracker::ReadContacts(b2World& world, const Physics2DWorld& owner) {
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        // Box2D also lists pairs whose bounding boxes overlap while the shapes do not touch, so
        // being in the list is not enough.
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        Collider2DData* da = Physics2DWorld::DataOf(c->GetFixtureA());
        Collider2DData* db = Physics2DWorld::DataOf(c->GetFixtureB());
        // Equal data means two parts of one collider, such as a capsule's box and circle, which
        // must not report each other.
        if (!da || !db || da == db || !da->live || !db->live || !owner.MayMeet(*da, *db)) continue;
        const bool trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
        // The book may order the pair differently from Box2D's fixtures; the result tells whether
        // fixture A belongs to side a. AddPoint names no pair, so a contact's points must follow
        // its own Add.
        const bool fixtureAIsA = _book.Add(*da, *db, trigger);
        // Points are read only for pairs that someone will hear.
        if (trigger || !(_book.Listens(*da, ReceiversOf) || _book.Listens(*db, ReceiversOf)))
            continue;
        b2WorldManifold manifold;
        c->GetWorldManifold(&manifold);
        const b2Manifold& m = *c->GetManifold();
        // Box2D's normal points from fixture A toward fixture B.
        const Vector2 normal = fixtureAIsA ? -FromB2(manifold.normal) : FromB2(manifold.normal);
        for (int32 i = 0; i < m.pointCount; ++i) {
            _book.AddPoint({FromB2(manifold.points[i]), normal, manifold.separations[i],
                            m.points[i].normalImpulse, m.points[i].tangentImpulse});
        }
    }
}

// Rewrites the whole view from the receiver's side, because `out` is reused between calls and
// would otherwise keep the last pair's contacts and vectors.
void Contact2DTracker::FillCollision(const Book::Event& event, bool sideA, Collision2D& out) const {
    const Collider2DData& self = sideA ? *event.a : *event.b;
    const Collider2DData& other = sideA ? *event.b : *event.a;
    out.collider = Ref<Collider2D>(other.collider);
    out.otherCollider = Ref<Collider2D>(self.collider);
    out.rigidbody = BodyRef(other);
    out.otherRigidbody = BodyRef(self);
    out.gameObject = other.collider->GetGameObject();
    out.transform = other.collider->GetTransform();
    out.contacts.clear();
    out.relativeVelocity = Vector2::Zero;
    out.normal = Vector2::Zero;
    // An exit keeps the parties but has no points, and its velocity and normal stay zero.
    if (event.phase == Book::Phase::Exit) return;
    // Other minus self: a receiver falling at (0, -5) onto a static collider gets (0, 5). The
    // points below share this value.
    out.relativeVelocity = VelocityOf(other) - VelocityOf(self);
    // Stored normals point toward side a. With (0, 1) stored, side a reads (0, 1) and side b reads
    // (0, -1), so each sees the normal pointing toward itself.
    const float sign = sideA ? 1.0f : -1.0f;
    _book.ForEachPoint(event, [&](const Point& p) {
        out.contacts.push_back({p.point, p.normal * sign, p.separation, p.normalImpulse,
                                p.tangentImpulse, out.relativeVelocity, out.collider,
                                out.otherCollider, out.rigidbody, out.otherRigidbody, true});
    });
    if (!out.contacts.empty()) out.normal = out.contacts.front().normal;
}

// Hands the book four handlers: trigger calls, building a collision record, collision calls and
// broken joints. Receivers get a reference to the single `_collision`, which is refilled for later
// calls and emptied at the end, so a behaviour must copy what it wants to keep.
void Contact2DTracker::Dispatch() {
    using Phase = Book::Phase;
    _book.Dispatch(
        ReceiversOf,
        [](Behaviour& b, Phase phase, const Collider2DData& other) {
            const Ref<Collider2D> ref(other.collider);
            switch (phase) {
                case Phase::Enter:
                    b.OnTriggerEnter2D(ref);
                    break;
                case Phase::Stay:
                    b.OnTriggerStay2D(ref);
                    break;
                case Phase::Exit:
                    b.OnTriggerExit2D(ref);
                    break;
            }
        },
        [&](const Book::Event& event, bool sideA) -> const Collision2D& {
            FillCollision(event, sideA, _collision);
            return _collision;
        },
        [](Behaviour& b, Phase phase, const Collision2D& record) {
            switch (phase) {
                case Phase::Enter:
                    b.OnCollisionEnter2D(record);
                    break;
                case Phase::Stay:
                    b.OnCollisionStay2D(record);
                    break;
                case Phase::Exit:
                    b.OnCollisionExit2D(record);
                    break;
            }
        },
        [](Joint2DData& joint, float, const auto& pending) {
            Joint2D* component = joint.joint;
            const Ref<Joint2D> ref(component);
            Deliver(component->Owner(), [&](Behaviour& b) { b.OnJointBreak2D(ref); });
            // Asked after the behaviours have run, so the joint still exists during OnJointBreak2D
            // and is destroyed only if the break is still pending then.
            if (pending()) Object::Destroy(Ref<Object>(component));
        });
    // Drops the references so that the tracker does not hold on to the last pair's objects between
    // dispatches.
    _collision.collider = _collision.otherCollider = {};
    _collision.rigidbody = _collision.otherRigidbody = {};
    _collision.gameObject = {};
    _collision.transform = {};
    _collision.contacts.clear();
}

}  // namespace engine::detail
