#include "engine/physics/detail/contacts.h"

#include <algorithm>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/detail/deliver.h"
#include "engine/physics/detail/world.h"

namespace engine::detail {

namespace {

uint64_t PairKey(int32_t a, int32_t b) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

bool IsDynamicPart(const ColliderData& c) {
    return c.body && !c.Standalone() && !c.body->rigidbody->IsKinematic();
}

Vector3 VelocityOf(const ColliderData& c) {
    if (c.body) return c.body->preStepVelocity;
    if (c.controller) return c.controller->Velocity();
    return Vector3::Zero;
}

/// The objects that hear the calls of one collider: its own and its body's, when that differs.
void Receivers(const ColliderData& self, GameObject*& own, GameObject*& body) {
    own = self.collider->Owner();
    body = self.body ? self.body->rigidbody->Owner() : nullptr;
    if (body == own) body = nullptr;
}

}  // namespace

void ContactTracker::Collect(btCollisionDispatcher& dispatcher, const PhysicsWorld& world) {
    _events.clear();
    _entries.clear();
    _points.clear();
    _nextPairs.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        // A point counts when it is close enough or the solver pushed on it (a contact ahead of time).
        auto touching = [](const btManifoldPoint& p) {
            return p.getDistance() <= kContactOffset || p.getAppliedImpulse() > 0;
        };
        int first = 0;
        while (first < count && !touching(m->getContactPoint(first))) ++first;
        if (first == count) continue;
        const btManifoldPoint& p0 = m->getContactPoint(first);
        ColliderData* c0 = world.Resolve(m->getBody0(), p0.m_index0);
        ColliderData* c1 = world.Resolve(m->getBody1(), p0.m_index1);
        if (!c0 || !c1 || c0 == c1 || !c0->live || !c1->live) continue;
        const bool trigger = !c0->Solid() || !c1->Solid();
        if (trigger ? !(c0->mover || c1->mover) : !(IsDynamicPart(*c0) || IsDynamicPart(*c1))) continue;
        if (!world.MayMeet(*c0, *c1)) continue;
        const bool swap = c0->id > c1->id;
        Entry e{swap ? PairKey(c1->id, c0->id) : PairKey(c0->id, c1->id), swap ? c1 : c0, swap ? c0 : c1, trigger,
                static_cast<uint32_t>(_points.size()), 0};
        if (!trigger) {
            for (int j = first; j < count; ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                if (!touching(p)) continue;
                const Vector3 normal = FromBt(swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB);
                _points.push_back({FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5)), normal,
                                   p.getDistance(), p.getAppliedImpulse()});
                ++e.count;
            }
        }
        _entries.push_back(e);
    }
    // Manifold order breaks ties, so equal keys keep the order Bullet reported them in.
    std::sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.first < b.first;
    });
    for (uint32_t i = 0; i < _entries.size();) {
        uint32_t end = i + 1;
        while (end < _entries.size() && _entries[end].key == _entries[i].key) ++end;
        const Entry& e = _entries[i];
        _nextPairs.push_back({e.key, e.a, e.b, e.trigger, i, end});
        i = end;
    }

    size_t oldIndex = 0, newIndex = 0;
    auto exit = [&](const Pair& p) { _events.push_back({Phase::Exit, p.trigger, p.a, p.b, 0, 0}); };
    auto enter = [&](const Pair& p, Phase phase) {
        _events.push_back({phase, p.trigger, p.a, p.b, p.entryBegin, p.entryEnd});
    };
    while (oldIndex < _pairs.size() || newIndex < _nextPairs.size()) {
        if (newIndex == _nextPairs.size() ||
            (oldIndex < _pairs.size() && _pairs[oldIndex].key < _nextPairs[newIndex].key)) {
            exit(_pairs[oldIndex++]);
        } else if (oldIndex == _pairs.size() || _nextPairs[newIndex].key < _pairs[oldIndex].key) {
            enter(_nextPairs[newIndex++], Phase::Enter);
        } else {
            const Pair& before = _pairs[oldIndex++];
            const Pair& now = _nextPairs[newIndex++];
            if (before.trigger == now.trigger) {
                enter(now, Phase::Stay);
            } else {
                exit(before);
                enter(now, Phase::Enter);
            }
        }
    }
    _pairs.swap(_nextPairs);
}

void ContactTracker::AddJointBreak(JointData& joint, float force) { _breaks.push_back({&joint, force}); }

void ContactTracker::Forget(const ColliderData* collider) {
    _pairs.erase(std::remove_if(_pairs.begin(), _pairs.end(),
                                [&](const Pair& p) { return p.a == collider || p.b == collider; }),
                 _pairs.end());
    for (Event& e : _events) {
        if (e.a == collider || e.b == collider) e.a = e.b = nullptr;
    }
}

void ContactTracker::ForgetJoint(const JointData* joint) {
    for (JointBreak& b : _breaks)
        if (b.joint == joint) b.joint = nullptr;
}

void ContactTracker::Clear() {
    _pairs.clear();
    _events.clear();
    _breaks.clear();
}

void ContactTracker::FillCollision(const Event& event, bool sideA, Collision& out) const {
    const ColliderData& self = sideA ? *event.a : *event.b;
    const ColliderData& other = sideA ? *event.b : *event.a;
    out.collider = Ref<Collider>(other.collider);
    out.rigidbody = other.body ? Ref<Rigidbody>(other.body->rigidbody) : Ref<Rigidbody>();
    out.gameObject = other.collider->GetGameObject();
    out.transform = other.collider->GetTransform();
    out.contacts.clear();
    out.impulse = Vector3::Zero;
    out.relativeVelocity = Vector3::Zero;
    if (event.phase == Phase::Exit) return;
    out.relativeVelocity = VelocityOf(other) - VelocityOf(self);
    const float sign = sideA ? 1.0f : -1.0f;
    const Ref<Collider> selfRef(self.collider);
    for (uint32_t i = event.entryBegin; i < event.entryEnd; ++i) {
        const Entry& entry = _entries[i];
        for (uint32_t k = entry.first; k < entry.first + entry.count; ++k) {
            const Point& p = _points[k];
            const Vector3 normal = p.normal * sign;
            out.contacts.push_back({p.point, normal, p.separation, normal * p.impulse, selfRef, out.collider});
            out.impulse += normal * p.impulse;
        }
    }
}

void ContactTracker::Dispatch() {
    static Collision collision;
    for (size_t i = 0; i < _events.size(); ++i) {
        for (const bool sideA : {true, false}) {
            const Event event = _events[i];
            if (!event.a || !event.b) break;
            ColliderData& self = sideA ? *event.a : *event.b;
            GameObject* own = nullptr;
            GameObject* body = nullptr;
            Receivers(self, own, body);
            if (!HasListener(own) && !HasListener(body)) continue;
            if (event.trigger) {
                const Ref<Collider> other(sideA ? event.b->collider : event.a->collider);
                auto call = [&](Behaviour& b) {
                    switch (event.phase) {
                        case Phase::Enter: b.OnTriggerEnter(other); break;
                        case Phase::Stay: b.OnTriggerStay(other); break;
                        case Phase::Exit: b.OnTriggerExit(other); break;
                    }
                };
                Deliver(own, call);
                if (body && !_events[i].a) break;
                Deliver(body, call);
            } else {
                FillCollision(event, sideA, collision);
                auto call = [&](Behaviour& b) {
                    switch (event.phase) {
                        case Phase::Enter: b.OnCollisionEnter(collision); break;
                        case Phase::Stay: b.OnCollisionStay(collision); break;
                        case Phase::Exit: b.OnCollisionExit(collision); break;
                    }
                };
                Deliver(own, call);
                if (body && !_events[i].a) break;
                Deliver(body, call);
            }
        }
    }
    collision.collider = {};
    collision.rigidbody = {};
    collision.gameObject = {};
    collision.transform = {};
    collision.contacts.clear();
    _events.clear();
    for (size_t i = 0; i < _breaks.size(); ++i) {
        if (!_breaks[i].joint) continue;
        const float force = _breaks[i].force;
        Joint* component = _breaks[i].joint->joint;
        Deliver(component->Owner(), [&](Behaviour& b) { b.OnJointBreak(force); });
        if (_breaks[i].joint) Object::Destroy(Ref<Object>(component));
    }
    _breaks.clear();
}

}  // namespace engine::detail
