/*
 * Turns Bullet's contact manifolds into touching collider pairs after a step, and later turns
 * those pairs into trigger, collision and joint-break calls on behaviours. Collect fills the book
 * between Begin and Finish; Dispatch has the book walk its events and refills one shared Collision
 * record for the collision calls. The record is written from the receiver's side, so normals,
 * impulses and relative velocity change sign between the two colliders of a pair.
 */
#include "engine/physics/detail/contacts.h"

#include <algorithm>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collision.h"
#include "engine/physics/detail/world.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"

namespace engine::detail {

namespace {

/// The objects that hear a collider's calls: its own and its body's.
void ReceiversOf(const ColliderData& self, GameObject*& own, GameObject*& body) {
    own = self.collider->Owner();
    body = self.body ? self.body->rigidbody->Owner() : nullptr;
}

// A body answers with the speed saved around the step rather than its present one, which already
// holds the bounce. A collider with neither body nor controller counts as standing still.
Vector3 VelocityOf(const ColliderData& c) {
    if (c.body) return c.body->preStepVelocity;
    if (c.controller) return c.controller->Velocity();
    return Vector3::Zero;
}

}  // namespace

void ContactTracker::Collect(btCollisionDispatcher& dispatcher, const PhysicsWorld& world) {
    _book.Begin();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        // A point counts when it is close enough or the solver pushed on it (a contact ahead of
        // time).
        auto touching = [](const btManifoldPoint& p) {
            return p.getDistance() <= kContactOffset || p.getAppliedImpulse() > 0;
        };
        // Manifolds may keep points whose surfaces are still apart, so the pair is named by the
        // child indices of the first touching one.
        int first = 0;
        while (first < count && !touching(m->getContactPoint(first))) ++first;
        if (first == count) continue;
        const btManifoldPoint& p0 = m->getContactPoint(first);
        ColliderData* c0 = world.Resolve(m->getBody0(), p0.m_index0);
        ColliderData* c1 = world.Resolve(m->getBody1(), p0.m_index1);
        if (!c0 || !c1 || c0 == c1 || !c0->live || !c1->live) continue;
        const bool trigger = !c0->Solid() || !c1->Solid();
        // A trigger pair needs a side that moves, a solid pair a dynamic side: a kinematic box
        // resting on a static floor is dropped here.
        if (trigger ? !(c0->mover || c1->mover) : !(c0->dynamic || c1->dynamic)) continue;
        if (!world.MayMeet(*c0, *c1)) continue;
        // The book may store the pair the other way round; the result tells which way the normals
        // below must point.
        const bool body0IsA = _book.Add(*c0, *c1, trigger);
        // Points are read only for pairs that someone will hear.
        if (trigger || !(_book.Listens(*c0, ReceiversOf) || _book.Listens(*c1, ReceiversOf)))
            continue;
        for (int j = first; j < count; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (!touching(p)) continue;
            // Bullet's normal points from body 1 toward body 0.
            const Vector3 normal = FromBt(body0IsA ? p.m_normalWorldOnB : -p.m_normalWorldOnB);
            _book.AddPoint(
                {FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5)),
                 normal, p.getDistance(), p.getAppliedImpulse()});
        }
    }
    _book.Finish();
}

void ContactTracker::FillCollision(const Book::Event& event, bool sideA, Collision& out) const {
    const ColliderData& self = sideA ? *event.a : *event.b;
    const ColliderData& other = sideA ? *event.b : *event.a;
    out.collider = Ref<Collider>(other.collider);
    out.rigidbody = other.body ? Ref<Rigidbody>(other.body->rigidbody) : Ref<Rigidbody>();
    out.gameObject = other.collider->GetGameObject();
    out.transform = other.collider->GetTransform();
    out.contacts.clear();
    out.impulse = Vector3::Zero;
    out.relativeVelocity = Vector3::Zero;
    // An exit leaves with zero velocity and impulse and no contacts, as there are no touching
    // points to describe.
    if (event.phase == Book::Phase::Exit) return;
    out.relativeVelocity = VelocityOf(other) - VelocityOf(self);
    // Stored normals point toward side a. For side b a normal of (0, 1, 0) with impulse 2 becomes
    // (0, -1, 0) and adds (0, -2, 0) to the total.
    const float sign = sideA ? 1.0f : -1.0f;
    const Ref<Collider> selfRef(self.collider);
    _book.ForEachPoint(event, [&](const Point& p) {
        const Vector3 normal = p.normal * sign;
        out.contacts.push_back(
            {p.point, normal, p.separation, normal * p.impulse, selfRef, out.collider});
        out.impulse += normal * p.impulse;
    });
}

void ContactTracker::Dispatch() {
    using Phase = Book::Phase;
    _book.Dispatch(
        ReceiversOf,
        [](Behaviour& b, Phase phase, const ColliderData& other) {
            const Ref<Collider> ref(other.collider);
            switch (phase) {
                case Phase::Enter:
                    b.OnTriggerEnter(ref);
                    break;
                case Phase::Stay:
                    b.OnTriggerStay(ref);
                    break;
                case Phase::Exit:
                    b.OnTriggerExit(ref);
                    break;
            }
        },
        [&](const Book::Event& event, bool sideA) -> const Collision& {
            FillCollision(event, sideA, _collision);
            return _collision;
        },
        [](Behaviour& b, Phase phase, const Collision& record) {
            switch (phase) {
                case Phase::Enter:
                    b.OnCollisionEnter(record);
                    break;
                case Phase::Stay:
                    b.OnCollisionStay(record);
                    break;
                case Phase::Exit:
                    b.OnCollisionExit(record);
                    break;
            }
        },
        [](JointData& joint, float force, const auto& pending) {
            Joint* component = joint.joint;
            Deliver(component->Owner(), [&](Behaviour& b) { b.OnJointBreak(force); });
            // pending is asked after the calls, because an OnJointBreak handler may already have
            // taken the joint away.
            if (pending()) Object::Destroy(Ref<Object>(component));
        });
    // The record outlives the calls, so its references are let go here; the impulse and velocity
    // are plain values and may stay.
    _collision.collider = {};
    _collision.rigidbody = {};
    _collision.gameObject = {};
    _collision.transform = {};
    _collision.contacts.clear();
}

}  // namespace engine::detail
