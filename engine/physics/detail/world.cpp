/*
 * Mirrors live colliders, bodies and joints into a Bullet world, steps that world and writes the
 * moved poses back to the transforms. Component changes mostly just set dirty flags, and Update
 * later turns the flags into Bullet objects. Step syncs transforms, applies moves and drag,
 * simulates, copies poses back, then records contacts and broken joints for Dispatch. The solids
 * of a body share its one Bullet body, while triggers and colliders without a body get collision
 * objects of their own. The Bullet world is made when something is first added and dropped once it
 * holds nothing.
 */
#include "engine/physics/detail/world.h"
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/player_loop.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"

namespace engine::detail {

namespace {

// Friction of a collider that has no material.
constexpr float kDefaultFriction = 0.6f;

btScalar Combine(btScalar a, btScalar b, PhysicsMaterialCombine mode) {
    switch (mode) {
        case PhysicsMaterialCombine::Average:
            return (a + b) * btScalar(0.5);
        case PhysicsMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicsMaterialCombine::Multiply:
            return a * b;
        case PhysicsMaterialCombine::Maximum:
            return std::max(a, b);
    }
    // A mode not named above multiplies.
    return a * b;
}

// The pointer was stored from a ColliderData or BodyData and comes back through void as a
// ProxyData, so ProxyData has to stay at the start of both.
const ProxyData* ProxyOf(const btCollisionObject* object) {
    return static_cast<const ProxyData*>(object->getUserPointer());
}

// Objects that are not ours (none in the world) combine as Bullet does by default.
btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
    const ProxyData* pa = ProxyOf(a);
    const ProxyData* pb = ProxyOf(b);
    if (!pa || !pb) return std::min(a->getFriction() * b->getFriction(), btScalar(10));
    // When the two sides ask for different modes the higher enum value wins, whichever order
    // Bullet passes the objects in.
    return Combine(a->getFriction(), b->getFriction(),
                   std::max(pa->frictionCombine, pb->frictionCombine));
}

btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    const ProxyData* pa = ProxyOf(a);
    const ProxyData* pb = ProxyOf(b);
    if (!pa || !pb) return a->getRestitution() * b->getRestitution();
    return Combine(a->getRestitution(), b->getRestitution(),
                   std::max(pa->bounceCombine, pb->bounceCombine));
}

// Bullet asks this when it is about to add a pair to its cache, and a refused pair never reaches
// the narrow phase. A changed rule therefore reaches pairs already cached once one of their
// objects is removed and added again.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override {
        return PhysicsWorld::Get().AcceptsPair(
            static_cast<const btCollisionObject*>(proxy0->m_clientObject),
            static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    }
};

PairFilter& Filter() {
    static PairFilter filter;
    return filter;
}

// The squared offset is compared, so 1e-12 stands for a distance of 1e-6. A quaternion and its
// negative are the same turn, hence the inner abs on w.
bool IsIdentity(const btTransform& t) {
    return t.getOrigin().length2() < btScalar(1e-12) &&
           std::abs(std::abs(t.getRotation().w()) - btScalar(1)) < btScalar(1e-7);
}

// For a root the local and the world pose are equal, so the local setter avoids the conversion
// through a parent.
void WritePose(Transform& transform, const Vector3& position, const Quaternion& rotation) {
    if (!transform.ParentRaw()) {
        transform.SetLocalPositionAndRotation(position, rotation);
    } else {
        transform.SetPositionAndRotation(position, rotation);
    }
}

// A rigidbody that is not live is passed over and the search goes on up the parents.
BodyData* FindBody(const Collider& collider) {
    Rigidbody* rb = FindInParents<Rigidbody>(collider.Owner(),
                                             [](const Rigidbody& r) { return r.Data().live; });
    return rb ? &rb->Data() : nullptr;
}

bool HasLiveController(const GameObject& go) {
    for (Component* c : go.Components()) {
        if (auto* cc = dynamic_cast<CharacterController*>(c); cc && cc->Data().live) return true;
    }
    return false;
}

// The frame of a collider relative to its body's object.
btTransform LocalInBody(const ColliderData& data) {
    const Transform* own = TransformOf(*data.collider);
    const Transform* body = TransformOf(*data.body->rigidbody);
    // The offset is in the object's own units: (0, 1, 0) under a world scale of (2, 3, 2) becomes
    // (0, 3, 0).
    const Vector3 offset = Vector3::Scale(ReadWorldScale(*own), data.Offset());
    if (own == body) return btTransform(btQuaternion::getIdentity(), ToBt(offset));
    Vector3 bp, cp;
    Quaternion br, cr;
    ReadWorldPose(*body, bp, br);
    ReadWorldPose(*own, cp, cr);
    const btTransform frame = ToBt(cp, cr) * btTransform(btQuaternion::getIdentity(), ToBt(offset));
    // With no offset or turns, a body at x = 5 and a collider at x = 7 give a frame at x = 2.
    return ToBt(bp, br).inverse() * frame;
}

// The comparison is exact, so the smallest difference in a frame counts as a change.
bool SameTransform(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

// Takes the box around the shape as its volume, which is enough for weighting: a sphere of radius
// 1 counts as 8, not about 4.19. The floor gives flat shapes a positive weight.
btScalar ShapeVolume(const btCollisionShape& shape) {
    btVector3 min, max;
    shape.getAabb(btTransform::getIdentity(), min, max);
    const btVector3 size = max - min;
    return std::max(size.x() * size.y() * size.z(), btScalar(1e-9));
}

/// The volume-weighted centre of a body's solids in its object's axes (their frames set).
Vector3 CenterOfSolids(const BodyData& data) {
    btVector3 sum(0, 0, 0);
    btScalar weight = 0;
    for (const ColliderData* c : data.solids) {
        // The shape is dereferenced unchecked, so shapes must be built before bodies are.
        const btScalar v = ShapeVolume(*c->shape);
        sum += c->localInBody.getOrigin() * v;
        weight += v;
    }
    // Box volumes 1 and 3 at x = 0 and x = 4 give 12 / 4 = 3.
    return weight > 0 ? FromBt(sum / weight) : Vector3::Zero;
}

/// The shape of a body about its centre of mass: empty without solids, a lone solid's own when
/// it sits there unturned, else a compound of the solids.
btCollisionShape* AssembleShape(BodyData& data) {
    // Bullet puts a body's origin at its centre of mass, so child frames are shifted by the
    // negated centre.
    const btTransform fromCom(btQuaternion::getIdentity(), -ToBt(data.centerOfMass));
    if (data.solids.empty()) {
        if (!data.empty) data.empty = std::make_unique<btEmptyShape>();
        data.compound.reset();
        return data.empty.get();
    }
    if (data.solids.size() == 1 && IsIdentity(fromCom * data.solids[0]->localInBody)) {
        // Resolve takes a null compound to mean a lone solid, so an old compound must not stay
        // behind.
        data.compound.reset();
        return data.solids[0]->shape.get();
    }
    // Child i is solids[i], which lets Resolve turn a contact's child index back into a collider.
    // Bullet's tree over the children is switched on from nine solids up.
    auto compound = std::make_unique<btCompoundShape>(data.solids.size() > 8,
                                                      static_cast<int>(data.solids.size()));
    for (ColliderData* c : data.solids)
        compound->addChildShape(fromCom * c->localInBody, c->shape.get());
    data.compound = std::move(compound);
    return data.compound.get();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Component state.

ColliderData::ColliderData(Collider& owner) : ProxyData(Kind::Collider), collider(&owner) {}

ColliderData::~ColliderData() = default;

Vector3 ColliderData::Offset() const { return collider->ShapeOffset(); }

// Without an owner the layer stored last is the answer.
int32_t ColliderData::LiveLayer() const {
    return collider->Owner() ? collider->Owner()->Layer() : layer;
}

// For a collider whose body is in Bullet's world the frame follows the simulated pose, which may
// differ from the transform; fromCom undoes the shift to the centre of mass. Other colliders are
// placed from their transform.
btTransform ColliderData::WorldFrame() const {
    if (body && body->body && body->inWorld) {
        const btTransform fromCom(btQuaternion::getIdentity(), -ToBt(body->centerOfMass));
        return body->body->getWorldTransform() * fromCom * localInBody;
    }
    const Transform* t = TransformOf(*collider);
    if (!t) return btTransform::getIdentity();
    Vector3 p;
    Quaternion r;
    ReadWorldPose(*t, p, r);
    const Vector3 offset = Vector3::Scale(ReadWorldScale(*t), Offset());
    return ToBt(p, r) * btTransform(btQuaternion::getIdentity(), ToBt(offset));
}

BodyData::BodyData(Rigidbody& owner) : ProxyData(Kind::Body), rigidbody(&owner) {}

BodyData::~BodyData() = default;

// Undoes BulletPose. With centre (0, 1, 0), no turn and the Bullet body at (0, 5, 0), the object
// is at (0, 4, 0). The rotation is read first because the centre has to be turned by it.
void BodyData::ReadPose(Vector3& position, Quaternion& rotation) const {
    const btTransform& t = body->getWorldTransform();
    rotation = FromBt(t.getRotation());
    position = FromBt(t.getOrigin());
    if (!centerOfMass.Equals(Vector3::Zero)) position -= rotation * centerOfMass;
}

// The centre turns with the object: centre (1, 0, 0) at position (5, 0, 0), turned 180 degrees
// about y, lands at (4, 0, 0).
btTransform BodyData::BulletPose(const Vector3& position, const Quaternion& rotation) const {
    return ToBt(position + rotation * centerOfMass, rotation);
}

JointData::~JointData() = default;

BulletWorld::BulletWorld() {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&Filter());
    // Bullet now refreshes the boxes of active objects alone, so code that moves a static or
    // sleeping object has to call updateSingleAabb itself.
    world.setForceUpdateAllAabbs(false);
}

BulletWorld::~BulletWorld() = default;

// ---------------------------------------------------------------------------------------------
// Registry.

PhysicsWorld& PhysicsWorld::Get() {
    // Never freed: components may outlive any static destruction order.
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

PhysicsWorld::PhysicsWorld() {
    // Both callbacks are globals of Bullet, not settings of one world, so they outlast each
    // BulletWorld.
    gCalculateCombinedFrictionCallback = CombineFriction;
    gCalculateCombinedRestitutionCallback = CombineRestitution;
    PlayerLoop::AddSystem(LoopPhase::FixedPhysics3D, [] { Get().Step(Time::FixedDeltaTime()); });
    PlayerLoop::AddSystem(
        LoopPhase::FixedCallbacks, [] { Get().Dispatch(); }, 0);
    PlayerLoop::AddResetHook([] { Physics::ResetSettings(); });
}

void PhysicsWorld::EnsureBullet() {
    if (_bt) return;
    _bt = std::make_unique<BulletWorld>();
    // Gravity set while there was no Bullet world is caught up here.
    _bt->world.setGravity(ToBt(_settings.gravity));
}

void PhysicsWorld::ReleaseBulletIfEmpty() {
    // Constraints hold references to bodies, so the world may go only when both counts are zero.
    if (!_bt || _bt->world.getNumCollisionObjects() > 0 || _bt->world.getNumConstraints() > 0)
        return;
    _bt.reset();
    // The stored pairs came from the manifolds of the world just freed. Clearing also drops
    // pending calls, so no exit follows for them.
    _contacts.Clear();
}

void PhysicsWorld::Enter(ColliderData& collider) {
    EnterColliderList(_colliders, collider);
    // A controller's collider counts as solid whatever its trigger flag says.
    collider.solid = collider.controller || !collider.collider->IsTrigger();
    collider.shapeDirty = true;
    collider.objectDirty = true;
    _attachDirty = _dirty = true;
}

void PhysicsWorld::Leave(ColliderData& collider) {
    _contacts.Forget(&collider);
    RemoveObjectFromBullet(collider);
    // This has to come before LeaveColliderList, which clears collider.body and with it what is
    // tested here.
    if (collider.body && !collider.Standalone()) {
        // The body's compound still names the shape until the body is rebuilt.
        if (collider.shape) _retired.push_back(std::move(collider.shape));
        collider.shapeDirty = true;
    }
    if (BodyData* body =
            LeaveColliderList(_colliders, collider, &BodyData::solids, &BodyData::triggers))
        body->dirty = true;
    collider.childIndex = -1;
    _attachDirty = _dirty = true;
    ReleaseBulletIfEmpty();
}

void PhysicsWorld::Enter(BodyData& body) {
    EnterList(_bodies, body);
    // A joint may have been waiting for this body, so all of them are tried again.
    for (JointData* joint : _joints) joint->dirty = true;
    _attachDirty = _dirty = true;
}

void PhysicsWorld::Leave(BodyData& body) {
    LeaveList(_bodies, body);
    for (JointData* joint : _joints) {
        // Bullet's constraints refer to the rigid body, so they go before it is removed below.
        if (joint->bodyA == &body || joint->bodyB == &body) RemoveJointConstraint(*joint);
        joint->dirty = true;
    }
    RemoveBodyFromBullet(body);
    for (auto* list : {&body.solids, &body.triggers}) {
        for (ColliderData* c : *list) {
            _contacts.Forget(c);
            // The colliders let go now rather than at the next Update, since the body state may be
            // gone by then.
            c->body = nullptr;
            c->childIndex = -1;
            c->objectDirty = true;
        }
        list->clear();
    }
    _attachDirty = _dirty = true;
    ReleaseBulletIfEmpty();
}

void PhysicsWorld::Enter(JointData& joint) {
    EnterList(_joints, joint);
    _dirty = true;
}

void PhysicsWorld::Leave(JointData& joint) {
    LeaveList(_joints, joint);
    // A break that was recorded but not yet sent is dropped with the joint.
    _contacts.ForgetJoint(&joint);
    RemoveJointConstraint(joint);
    ReleaseBulletIfEmpty();
}

// Attachments stay as they are, since only the geometry differs; RebuildShape passes the change on
// to the body or to the collider's own object.
void PhysicsWorld::ShapeChanged(ColliderData& collider) {
    collider.shapeDirty = true;
    _dirty = true;
}

void PhysicsWorld::RoleChanged(ColliderData& collider) {
    _contacts.Forget(&collider);
    collider.objectDirty = true;
    if (collider.body) collider.body->dirty = true;
    // The trigger flag decides whether a collider joins the solids or the triggers of its body, so
    // the attachments are resolved again too.
    _attachDirty = _dirty = true;
}

void PhysicsWorld::BodyChanged(BodyData& body) {
    body.dirty = true;
    _dirty = true;
}

void PhysicsWorld::JointChanged(JointData& joint) {
    joint.dirty = true;
    _dirty = true;
}

// The rebuild takes the object out of Bullet and back in, which drops its cached pairs and has
// PairFilter judge them afresh. For a solid that means rebuilding the whole body.
void PhysicsWorld::Refilter(ColliderData& collider) {
    _contacts.Forget(&collider);
    if (collider.Standalone()) {
        collider.objectDirty = true;
    } else if (collider.body) {
        collider.body->dirty = true;
    }
    _dirty = true;
}

void PhysicsWorld::RefilterAll() {
    for (ColliderData* c : _colliders) Refilter(*c);
}

void PhysicsWorld::GravityChanged() {
    if (_bt) _bt->world.setGravity(ToBt(_settings.gravity));
    for (BodyData* b : _bodies)
        if (b->body && b->inWorld) b->body->activate(true);
}

// ---------------------------------------------------------------------------------------------
// Rebuilding.

void PhysicsWorld::Update() {
    if (!_dirty) return;
    // Cleared before the work, so a change marked while rebuilding is kept for the next call.
    _dirty = false;
    if (_attachDirty) {
        _attachDirty = false;
        ResolveAttachments();
    }
    // The order of these loops is fixed. A new shape marks its body or object dirty, and a rebuilt
    // body marks its triggers and joints dirty, without setting _dirty; a later loop has to pick
    // those marks up, or they would wait for some unrelated change.
    for (ColliderData* c : _colliders)
        if (c->shapeDirty) RebuildShape(*c);
    for (BodyData* b : _bodies)
        if (b->dirty) RebuildBody(*b);
    for (ColliderData* c : _colliders)
        if (c->objectDirty) RebuildObject(*c);
    for (JointData* j : _joints)
        if (j->dirty) RebuildJoint(*j);
    // PairFilter judges whole Bullet objects. A body of several solids needs its points checked
    // one by one when the solids' layers differ or when any pair is ignored; otherwise Bullet's
    // own callback is enough.
    _pointFilter = false;
    for (const BodyData* b : _bodies)
        _pointFilter = _pointFilter ||
                       (b->solids.size() > 1 && (b->layer < 0 || !_settings.ignoredPairs.Empty()));
    if (_bt)
        _bt->dispatcher.setNearCallback(_pointFilter ? NearCallback
                                                     : btCollisionDispatcher::defaultNearCallback);
    // Old shapes are freed only here, after the bodies and objects that pointed at them were
    // rebuilt or taken out.
    _retired.clear();
    ReleaseBulletIfEmpty();
}

void PhysicsWorld::ResolveAttachments() {
    // Slot i belongs to _bodies[i]. The new lists are gathered apart from the current ones, so
    // that a body whose lists come out the same is not rebuilt.
    _solids.assign(_bodies.size(), {});
    _triggers.assign(_bodies.size(), {});
    for (ColliderData* c : _colliders) {
        const GameObject* go = c->collider->Owner();
        c->solid = c->controller || !c->collider->IsTrigger();
        BodyData* body = c->controller ? nullptr : FindBody(*c->collider);
        // A collider beside a live character controller counts as moving too, even without a body.
        const bool mover = body || c->controller || (go && HasLiveController(*go));
        int32_t childIndex = -1;
        if (body) {
            const size_t slot = static_cast<size_t>(
                std::find(_bodies.begin(), _bodies.end(), body) - _bodies.begin());
            if (c->Solid()) {
                // The place among the solids is also the child number in the compound; -1 stays
                // for triggers and for colliders without a body.
                childIndex = static_cast<int32_t>(_solids[slot].size());
                _solids[slot].push_back(c);
            } else {
                _triggers[slot].push_back(c);
            }
        }
        // Solids get this flag from SyncSolids when their body is rebuilt.
        if (childIndex < 0) c->dynamic = false;
        // A shifted index counts as a change: when the first of three solids leaves, the others go
        // from 1 and 2 to 0 and 1 and their contacts are dropped as well.
        if (body != c->body || childIndex != c->childIndex || mover != c->mover) {
            _contacts.Forget(c);
            c->objectDirty = true;
        }
        c->body = body;
        c->childIndex = childIndex;
        c->mover = mover;
        // SyncTransforms compares this chain with the current parents to notice a reparenting.
        if (const Transform* t = TransformOf(*c->collider)) CaptureParents(*t, c->chain);
    }
    for (size_t i = 0; i < _bodies.size(); ++i) {
        BodyData& b = *_bodies[i];
        // The order of the lists matters in this comparison, because the compound's children
        // follow it.
        if (_solids[i] != b.solids || _triggers[i] != b.triggers) {
            b.solids.swap(_solids[i]);
            b.triggers.swap(_triggers[i]);
            b.dirty = true;
        }
    }
}

void PhysicsWorld::RebuildShape(ColliderData& collider) {
    collider.shapeDirty = false;
    const Transform* t = TransformOf(*collider.collider);
    const Vector3 scale = t ? ReadWorldScale(*t) : Vector3::One;
    std::unique_ptr<btCollisionShape> shape = collider.collider->BuildShape(scale);
    // A compound or collision object may still point at the old shape, so it is parked until the
    // end of Update.
    if (collider.shape) _retired.push_back(std::move(collider.shape));
    collider.shape = std::move(shape);
    collider.shapeScale = scale;
    // Centre of mass and inertia depend on a solid's shape, so its whole body is rebuilt.
    if (collider.body && !collider.Standalone()) {
        collider.body->dirty = true;
    } else {
        collider.objectDirty = true;
    }
}

// Rebuilds everything around the btRigidBody, which is created once and then reused, so its
// velocities carry over a rebuild.
void PhysicsWorld::RebuildBody(BodyData& data) {
    data.dirty = false;
    const Rigidbody& rb = *data.rigidbody;
    // Joints and body leave Bullet before shape, mass and flags change, since Bullet sorts a body
    // by its flags as it is added and the pairs cached for the old state must go.
    ReleaseJoints(data);
    RemoveBodyFromBullet(data);

    Vector3 position;
    Quaternion rotation;
    if (const Transform* transform = TransformOf(rb)) ReadWorldPose(*transform, position, rotation);
    // The frames come first because the centre is averaged from them, and the centre comes before
    // the shape and the pose, which are both taken about it.
    for (ColliderData* c : data.solids) c->localInBody = LocalInBody(*c);
    data.centerOfMass = rb._centerOfMassSet ? rb._centerOfMass : CenterOfSolids(data);

    btCollisionShape* shape = AssembleShape(data);
    if (!data.body) {
        btRigidBody::btRigidBodyConstructionInfo info(rb._mass, nullptr, shape);
        data.body = std::make_unique<btRigidBody>(info);
        data.body->setUserPointer(&data);
    } else {
        data.body->setCollisionShape(shape);
    }
    ApplyLimits(data);
    ApplyKind(data, *shape, data.BulletPose(position, rotation));
    ApplyContinuous(data, *shape);
    // A velocity waiting in the component state is copied once; later rebuilds keep what Bullet
    // has.
    if (data.pendingVelocity) {
        data.body->setLinearVelocity(ToBt(data.velocity));
        data.body->setAngularVelocity(ToBt(data.angularVelocity));
        data.pendingVelocity = false;
    }
    // Layer and material must be in place before the body is added, as adding it can already make
    // the broadphase ask PairFilter about it.
    SyncSolids(data);

    AddBodyToBullet(data);
    // Remembering the pose just used keeps Teleport from taking it for a move.
    data.lastPosition = position;
    data.lastRotation = rotation;
    // RebuildObject refuses a trigger whose body is not in the world, so triggers get their turn
    // now that it is.
    for (ColliderData* c : data.triggers) c->objectDirty = true;
}

// Marks the joints it disconnects, so that the last loop of Update connects them again.
void PhysicsWorld::ReleaseJoints(BodyData& data) {
    for (JointData* j : _joints) {
        if (j->bodyA == &data || j->bodyB == &data) {
            RemoveJointConstraint(*j);
            j->dirty = true;
        }
    }
}

void PhysicsWorld::ApplyLimits(BodyData& data) {
    const Rigidbody& rb = *data.rigidbody;
    btRigidBody& body = *data.body;
    const RigidbodyConstraints k = rb._constraints;
    // A factor of 0 cancels forces and impulses along an axis: FreezePositionY alone gives (1, 0,
    // 1).
    body.setLinearFactor(btVector3(HasFlag(k, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                   HasFlag(k, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                   HasFlag(k, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3(HasFlag(k, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                    HasFlag(k, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                    HasFlag(k, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
    // Bullet's damping stays off because BeforeStep applies drag itself.
    body.setDamping(0, 0);
    // Bullet wants a speed, so the threshold e is read as v * v / 2: 0.005 gives sqrt(0.01) = 0.1.
    // A negative threshold counts as zero.
    const btScalar sleepSpeed = std::sqrt(2 * std::max(rb._sleepThreshold, 0.0f));
    body.setSleepingThresholds(sleepSpeed, sleepSpeed);
}

void PhysicsWorld::ApplyKind(BodyData& data, btCollisionShape& shape, const btTransform& pose) {
    const Rigidbody& rb = *data.rigidbody;
    btRigidBody& body = *data.body;
    btVector3 inertia(0, 0, 0);
    if (data.solids.empty()) {
        // There is no shape to take inertia from, so the body gets that of a solid cube with edges
        // of length 1, which is a sixth of the mass.
        inertia.setValue(rb._mass / 6, rb._mass / 6, rb._mass / 6);
    } else {
        shape.calculateLocalInertia(rb._mass, inertia);
    }
    // Kept here for kinematic bodies as well, whose inertia inside Bullet is set to zero.
    data.inertia = FromBt(inertia);

    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (!rb._detectCollisions) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (rb._isKinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        // setMassProps with mass 0 has just set Bullet's static flag. The flags were worked out
        // before that call, so writing them now removes it and leaves the body kinematic.
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
        // setMotionState reads the pose at once, so the target is filled in first. Bullet then
        // asks for it at each step and derives the body's velocity from the change.
        data.target.target = pose;
        body.setMotionState(&data.target);
    } else {
        body.setMotionState(nullptr);
        body.setMassProps(rb._mass, inertia);
        body.setCollisionFlags(flags);
        // A body that was kinematic must be able to sleep again. The state has to be forced,
        // because setActivationState does not leave DISABLE_DEACTIVATION.
        if (body.getActivationState() == DISABLE_DEACTIVATION)
            body.forceActivationState(ACTIVE_TAG);
    }
    body.setWorldTransform(pose);
    // Bullet measures kinematic motion from the interpolation pose; left at the old place, it
    // would turn this placement into a burst of speed.
    body.setInterpolationWorldTransform(pose);
    body.updateInertiaTensor();
    if (rb._useGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(_settings.gravity));
    } else {
        // Bullet hands its world gravity to bodies without this flag when they are added, so the
        // zero vector alone would not last.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::ApplyContinuous(BodyData& data, const btCollisionShape& shape) {
    btRigidBody& body = *data.body;
    if (data.rigidbody->_collisionDetectionMode == CollisionDetectionMode::Discrete ||
        data.solids.empty()) {
        // A threshold of 0 turns the sweep off.
        body.setCcdMotionThreshold(0);
        return;
    }
    btVector3 min, max;
    shape.getAabb(btTransform::getIdentity(), min, max);
    const btVector3 half = (max - min) * btScalar(0.5);
    // Half sizes (1, 0.5, 2) give 0.5: a step that moves the body more than 0.25 is swept, with a
    // sphere of radius 0.2 that fits inside the thinnest side.
    const btScalar smallest = std::min({half.x(), half.y(), half.z()});
    body.setCcdMotionThreshold(smallest * btScalar(0.5));
    body.setCcdSweptSphereRadius(smallest * btScalar(0.4));
}

void PhysicsWorld::SyncSolids(BodyData& data) {
    const Rigidbody& rb = *data.rigidbody;
    for (ColliderData* c : data.solids) c->dynamic = !rb._isKinematic;
    // The solids' common layer, -1 when they differ; the object's own without solids.
    data.layer =
        data.solids.empty() ? (rb.Owner() ? rb.Owner()->Layer() : 0) : data.solids[0]->layer;
    for (const ColliderData* c : data.solids)
        if (c->layer != data.layer) data.layer = -1;
    // A Bullet body has one friction and one bounce, and the first solid supplies them.
    if (!data.solids.empty()) SyncMaterial(*data.solids[0]);
}

void PhysicsWorld::RebuildObject(ColliderData& collider) {
    collider.objectDirty = false;
    // Done before the checks, so each early return below leaves the collider out of Bullet.
    RemoveObjectFromBullet(collider);
    const bool detect = !(collider.controller && !collider.controller->DetectCollisions()) &&
                        !(collider.body && !collider.body->rigidbody->DetectCollisions());
    if (!collider.live || !collider.Standalone() || !collider.shape || !detect) return;
    // The body marks its triggers dirty when it is rebuilt, so this one gets another turn.
    if (collider.body && !collider.body->inWorld) return;
    if (!collider.object) {
        collider.object = std::make_unique<btCollisionObject>();
        collider.object->setUserPointer(&collider);
    }
    btCollisionObject& object = *collider.object;
    object.setCollisionShape(collider.shape.get());
    int flags = collider.Solid() ? 0 : btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Bullet skips a pair when neither object is active. A mover is kept awake so that its pairs
    // with static or sleeping objects go on being tested.
    if (collider.mover) {
        object.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        object.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        object.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        object.forceActivationState(ISLAND_SLEEPING);
    }
    // WorldFrame uses this frame when there is a body, so it has to be current first.
    if (collider.body) collider.localInBody = LocalInBody(collider);
    const btTransform frame = collider.WorldFrame();
    object.setWorldTransform(frame);
    object.setInterpolationWorldTransform(frame);
    if (const Transform* t = TransformOf(*collider.collider))
        ReadWorldPose(*t, collider.lastPosition, collider.lastRotation);
    SyncMaterial(collider);
    AddObjectToBullet(collider);
}

void PhysicsWorld::RebuildJoint(JointData& data) {
    data.dirty = false;
    RemoveJointConstraint(data);
    if (!data.live || data.broken) return;
    const Joint& joint = *data.joint;
    BodyData* a = nullptr;
    if (const GameObject* go = joint.Owner()) {
        // Only the joint's own object is searched, unlike FindBody, which also climbs the parents.
        for (Component* c : go->Components()) {
            if (auto* rb = dynamic_cast<Rigidbody*>(c); rb && rb->Data().live) {
                a = &rb->Data();
                break;
            }
        }
    }
    BodyData* b = nullptr;
    if (Rigidbody* connected = joint._connectedBody.Get()) {
        // The joint waits for the body it names instead of being tied to the world; a body that
        // enters marks the joints dirty again.
        if (!connected->Data().inWorld) return;
        b = &connected->Data();
    }
    if (!a || !a->inWorld || a == b) return;
    // Without a connected body the joint is anchored to Bullet's shared immovable body.
    btRigidBody& other = b ? *b->body : btTypedConstraint::getFixedBody();
    data.constraint = joint.CreateConstraint(*a->body, other);
    data.feedback = btJointFeedback{};
    // Bullet keeps this pointer and writes the applied force and torque through it, so the struct
    // has to live as long as the constraint. CheckJoints reads it after the step.
    data.constraint->setJointFeedback(&data.feedback);
    data.constraint->enableFeedback(true);
    EnsureBullet();
    // The second argument switches collisions between the linked bodies off, hence the negation.
    _bt->world.addConstraint(data.constraint.get(), !joint._enableCollision);
    data.bodyA = a;
    data.bodyB = b;
    data.inWorld = true;
}

// Works for a joint without a constraint too. The constraint leaves Bullet's world before it is
// freed.
void PhysicsWorld::RemoveJointConstraint(JointData& joint) {
    if (joint.inWorld && _bt) _bt->world.removeConstraint(joint.constraint.get());
    joint.inWorld = false;
    joint.constraint.reset();
    joint.bodyA = joint.bodyB = nullptr;
}

void PhysicsWorld::AddBodyToBullet(BodyData& body) {
    EnsureBullet();
    // An installed overlap callback replaces Bullet's group and mask test, so these values do not
    // decide which pairs form.
    _bt->world.addRigidBody(body.body.get(), btBroadphaseProxy::DefaultFilter,
                            btBroadphaseProxy::AllFilter);
    body.inWorld = true;
}

void PhysicsWorld::RemoveBodyFromBullet(BodyData& body) {
    if (!body.inWorld) return;
    body.inWorld = false;
    if (_bt) _bt->world.removeRigidBody(body.body.get());
    // Triggers are placed relative to their body, so they leave with it and are marked to return
    // later.
    for (ColliderData* c : body.triggers) {
        RemoveObjectFromBullet(*c);
        c->objectDirty = true;
    }
}

void PhysicsWorld::AddObjectToBullet(ColliderData& collider) {
    EnsureBullet();
    _bt->world.addCollisionObject(collider.object.get(), btBroadphaseProxy::DefaultFilter,
                                  btBroadphaseProxy::AllFilter);
    collider.objectInWorld = true;
}

void PhysicsWorld::RemoveObjectFromBullet(ColliderData& collider) {
    if (!collider.objectInWorld) return;
    collider.objectInWorld = false;
    if (_bt) _bt->world.removeCollisionObject(collider.object.get());
}

void PhysicsWorld::SyncMaterial(ColliderData& collider) {
    const PhysicsMaterial* m = collider.collider->SharedMaterial().Get();
    const btScalar friction = m ? m->DynamicFriction() : kDefaultFriction;
    const btScalar restitution = m ? m->Bounciness() : 0.0f;
    const auto frictionCombine = m ? m->FrictionCombine() : PhysicsMaterialCombine::Average;
    const auto bounceCombine = m ? m->BounceCombine() : PhysicsMaterialCombine::Average;
    ProxyData* proxy = &collider;
    btCollisionObject* object = collider.object.get();
    if (!collider.Standalone()) {
        // The solids share the body's material, so only child 0 may write it; otherwise the solid
        // visited last would decide.
        if (collider.childIndex != 0 || !collider.body->body) return;
        proxy = collider.body;
        object = collider.body->body.get();
    }
    proxy->frictionCombine = frictionCombine;
    proxy->bounceCombine = bounceCombine;
    if (!object) return;
    if (object->getFriction() != friction) object->setFriction(friction);
    if (object->getRestitution() != restitution) object->setRestitution(restitution);
}

// Carries the body's trigger objects along. To Bullet they are separate objects, so each one is
// moved here and has its box refreshed. The pose passed in is the Bullet one, about the centre of
// mass.
void PhysicsWorld::PlaceFollowers(BodyData& body, const btTransform& bodyPose) {
    if (body.triggers.empty()) return;
    const btTransform fromCom(btQuaternion::getIdentity(), -ToBt(body.centerOfMass));
    for (ColliderData* c : body.triggers) {
        if (!c->objectInWorld) continue;
        const btTransform frame = bodyPose * fromCom * c->localInBody;
        c->object->setWorldTransform(frame);
        c->object->setInterpolationWorldTransform(frame);
        _bt->world.updateSingleAabb(c->object.get());
    }
}

// ---------------------------------------------------------------------------------------------
// Stepping.

// Set while a body holds colliders of several layers or pairs are kept apart.
void PhysicsWorld::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                const btDispatcherInfo& info) {
    // The default callback goes first because it creates the algorithm and the contact points.
    // Points between colliders that may not meet are then removed before the solver sees them.
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    if (!pair.m_algorithm) return;
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    PhysicsWorld& world = Get();
    if (!world.NeedsPointFilter(a, b)) return;
    btManifoldArray& manifolds = world._manifolds;
    // getAllContactManifolds appends, so what the last pair left has to go first.
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) {
        btPersistentManifold* m = manifolds[i];
        // Goes backwards because Bullet fills a removed slot with the last point: if point 1 of 0
        // to 3 goes, point 3 moves into its place, and it has been checked already.
        for (int j = m->getNumContacts() - 1; j >= 0; --j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            const ColliderData* ca = world.Resolve(m->getBody0(), p.m_index0);
            const ColliderData* cb = world.Resolve(m->getBody1(), p.m_index1);
            if (!ca || !cb || !world.MayMeet(*ca, *cb)) m->removeContactPoint(j);
        }
    }
}

void PhysicsWorld::SyncTransforms() {
    // Brings bodies, shapes and parent chains up to date, so the loop compares the transforms with
    // current state.
    Update();
    for (ColliderData* c : _colliders) {
        const Transform* t = TransformOf(*c->collider);
        if (!t) continue;
        if (!SameParents(*t, c->chain)) {
            // A new parent may mean another body, so the remaining checks, which rely on the
            // stored one, are left out for this collider.
            _attachDirty = _dirty = true;
            continue;
        }
        if (!ReadWorldScale(*t).Equals(c->shapeScale)) {
            c->shapeDirty = true;
            _dirty = true;
        }
        const int32_t layer = c->collider->Owner()->Layer();
        if (layer != c->layer) {
            c->layer = layer;
            Refilter(*c);
        }
        SyncMaterial(*c);
        if (c->body) {
            const bool onBodyObject = t == TransformOf(*c->body->rigidbody);
            // On the body's own object the relative frame changes only with scale or offset, not
            // with the pose.
            if (!onBodyObject) {
                const btTransform local = LocalInBody(*c);
                if (!SameTransform(local, c->localInBody)) {
                    c->localInBody = local;
                    // A solid's frame is part of the body's shape, so the body is rebuilt. For a
                    // trigger the stored frame is enough, as PlaceFollowers reads it at the next
                    // placement.
                    if (!c->Standalone()) c->body->dirty = _dirty = true;
                }
            }
            continue;
        }
        if (!c->objectInWorld) continue;
        Vector3 p;
        Quaternion r;
        ReadWorldPose(*t, p, r);
        if (p.Equals(c->lastPosition) && r.Equals(c->lastRotation)) continue;
        c->lastPosition = p;
        c->lastRotation = r;
        const btTransform frame = c->WorldFrame();
        c->object->setWorldTransform(frame);
        c->object->setInterpolationWorldTransform(frame);
        _bt->world.updateSingleAabb(c->object.get());
    }
    // Builds what the loop marked, so that Teleport works with finished bodies.
    Update();
    for (BodyData* b : _bodies) Teleport(*b);
}

void PhysicsWorld::Teleport(BodyData& b) {
    Update();
    if (!b.inWorld) return;
    const Transform* t = TransformOf(*b.rigidbody);
    if (!t) return;
    Vector3 p;
    Quaternion r;
    ReadWorldPose(*t, p, r);
    // The last pose is the one physics wrote or read itself, so only a transform moved by other
    // code gets past this.
    if (p.Equals(b.lastPosition) && r.Equals(b.lastRotation)) return;
    b.lastPosition = p;
    b.lastRotation = r;
    const btTransform pose = b.BulletPose(p, r);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    // With the old target left in place, the next step would pull the body back to it.
    if (b.rigidbody->_isKinematic) b.target.target = pose;
    b.body->activate(true);
    _bt->world.updateSingleAabb(b.body.get());
    PlaceFollowers(b, pose);
}

void PhysicsWorld::PrepareQuery() {
    // With syncing off a query sees transforms as they were last synced, but marked component
    // changes are still built.
    if (_settings.autoSyncTransforms) {
        SyncTransforms();
    } else {
        Update();
    }
}

void PhysicsWorld::BeforeStep(float dt) {
    for (BodyData* b : _bodies) {
        if (!b->inWorld) continue;
        btRigidBody& body = *b->body;
        const Rigidbody& rb = *b->rigidbody;
        if (b->movePosition || b->moveRotation) {
            Vector3 p;
            Quaternion r;
            b->ReadPose(p, r);
            // A request may cover only one of the two; the other then stays as Bullet has it.
            if (b->movePosition) p = b->movePositionTo;
            if (b->moveRotation) r = b->moveRotationTo;
            b->movePosition = b->moveRotation = false;
            const btTransform pose = b->BulletPose(p, r);
            if (rb._isKinematic) {
                // A kinematic body travels to its target during the step and so has a speed that
                // pushes others, while a dynamic one is put there at once.
                b->target.target = pose;
            } else {
                body.setWorldTransform(pose);
                body.setInterpolationWorldTransform(pose);
                body.activate(true);
            }
        }
        if (rb._isKinematic) {
            // Bullet moves the body to its target before it looks for contacts, so the triggers
            // are put there already.
            PlaceFollowers(*b, b->target.target);
            continue;
        }
        if (body.isActive()) {
            btVector3 v = body.getLinearVelocity();
            btVector3 w = body.getAngularVelocity();
            // Dividing cannot reverse the motion however strong the drag is: drag 50 with dt 0.02
            // halves v, and larger values only bring it nearer to zero.
            if (rb._drag > 0) v /= 1 + dt * rb._drag;
            if (rb._angularDrag > 0) w /= 1 + dt * rb._angularDrag;
            const btScalar limit = rb._maxAngularVelocity;
            // With a limit of 7, a spin of (0, 14, 0) is scaled by 7 / 14 to (0, 7, 0).
            if (w.length2() > limit * limit) w *= limit / w.length();
            body.setLinearVelocity(v);
            body.setAngularVelocity(w);
        }
        // Saved after drag and before the solver, as collision records report the speed of
        // approach.
        b->preStepVelocity = FromBt(body.getLinearVelocity());
        // A body that falls asleep during the step still has a last pose to write, so AfterStep
        // looks at the state before and after.
        b->activeBefore = body.isActive();
        PlaceFollowers(*b, body.getWorldTransform());
    }
    // The solver writes feedback only for joints it handles, so a resting joint would otherwise
    // show its old force again.
    for (JointData* j : _joints) j->feedback = btJointFeedback{};
}

void PhysicsWorld::AfterStep() {
    for (BodyData* b : _bodies) {
        if (!b->inWorld) continue;
        btRigidBody& body = *b->body;
        // Bullet works out a kinematic velocity from the move made in the step, so it is known
        // only now.
        if (b->rigidbody->_isKinematic) b->preStepVelocity = FromBt(body.getLinearVelocity());
        if (!b->activeBefore && !body.isActive() && !b->rigidbody->_isKinematic) continue;
        Vector3 p;
        Quaternion r;
        b->ReadPose(p, r);
        Transform* t = TransformOf(*b->rigidbody);
        if (t && !(p.Equals(b->lastPosition) && r.Equals(b->lastRotation))) {
            WritePose(*t, p, r);
            // A root keeps what was written; below a parent the pose is read back as it stands.
            if (t->ParentRaw()) {
                // Converting to local and back can round, and a remembered pose that differs from
                // the transform would look like a move to Teleport.
                ReadWorldPose(*t, b->lastPosition, b->lastRotation);
            } else {
                b->lastPosition = p;
                b->lastRotation = r;
            }
        }
        PlaceFollowers(*b, body.getWorldTransform());
    }
}

void PhysicsWorld::CheckJoints() {
    for (JointData* j : _joints) {
        if (!j->inWorld) continue;
        const Joint& joint = *j->joint;
        const btScalar force = j->feedback.m_appliedForceBodyA.length();
        const btScalar torque = j->feedback.m_appliedTorqueBodyA.length();
        if (force > joint._breakForce || torque > joint._breakTorque) {
            RemoveJointConstraint(*j);
            // Keeps RebuildJoint from connecting the joint again; the break call itself waits for
            // Dispatch.
            j->broken = true;
            _contacts.AddJointBreak(*j, force);
        }
    }
}

// Calls no behaviour from here: contacts and joint breaks are only recorded, and Dispatch sends
// them in a loop phase of its own.
void PhysicsWorld::Step(float dt) {
    SyncTransforms();
    if (!_bt) return;
    BeforeStep(dt);
    // With 0 sub-steps allowed Bullet makes one step of length dt and carries no time over.
    _bt->world.stepSimulation(dt, 0, dt);
    AfterStep();
    _contacts.Collect(_bt->dispatcher, *this);
    CheckJoints();
}

// ---------------------------------------------------------------------------------------------
// Pair rules.

ColliderData* PhysicsWorld::Resolve(const btCollisionObject* object, int index) const {
    auto* proxy = static_cast<ProxyData*>(object->getUserPointer());
    if (!proxy) return nullptr;
    if (proxy->kind == ProxyData::Kind::Collider) return static_cast<ColliderData*>(proxy);
    auto* body = static_cast<BodyData*>(proxy);
    if (body->solids.empty()) return nullptr;
    // The index names a child only when there is a compound. In other cases, or out of range, the
    // first solid answers.
    if (body->compound && index >= 0 && index < static_cast<int>(body->solids.size()))
        return body->solids[index];
    return body->solids[0];
}

// Judges two single colliders, where AcceptsPair has to judge whole Bullet objects.
bool PhysicsWorld::MayMeet(const ColliderData& a, const ColliderData& b) const {
    return LayersMeet(a.layer, b.layer) && !IsIgnored(a.id, b.id);
}

namespace {
// What AcceptsPair needs to know about a Bullet object, be it a body or one collider. A layer of
// -1 means the solids differ, and single is null for a body of several solids or none.
struct Role {
    bool solid = false, mover = false, dynamic = false, empty = false;
    int32_t layer = 0;
    const BodyData* body = nullptr;
    const ColliderData* single = nullptr;
};

Role RoleOf(const ProxyData& proxy) {
    Role role;
    if (proxy.kind == ProxyData::Kind::Body) {
        const auto& b = static_cast<const BodyData&>(proxy);
        // Triggers have objects of their own, so a Bullet body counts as solid, and as a mover
        // even when kinematic.
        role.solid = role.mover = true;
        role.dynamic = !b.rigidbody->IsKinematic();
        role.empty = b.solids.empty() || !b.rigidbody->DetectCollisions();
        role.layer = b.layer;
        role.body = &b;
        role.single = b.solids.size() == 1 ? b.solids[0] : nullptr;
    } else {
        // dynamic stays false here, as a collider with its own object is static or kinematic.
        const auto& c = static_cast<const ColliderData&>(proxy);
        role.solid = c.Solid();
        role.mover = c.mover;
        role.layer = c.layer;
        role.body = c.body;
        role.single = &c;
    }
    return role;
}
}  // namespace

bool PhysicsWorld::AcceptsPair(const btCollisionObject* a, const btCollisionObject* b) const {
    const ProxyData* pa = ProxyOf(a);
    const ProxyData* pb = ProxyOf(b);
    if (!pa || !pb) return false;
    const Role ra = RoleOf(*pa);
    const Role rb = RoleOf(*pb);
    if (ra.empty || rb.empty) return false;
    // A trigger travels with its body and would go on overlapping it, so the two are not paired.
    if (ra.body && ra.body == rb.body) return false;
    if (!ra.solid || !rb.solid) {
        if (!ra.mover && !rb.mover) return false;
    } else if (!ra.dynamic && !rb.dynamic) {
        return false;
    }
    // Refuses only what holds for the whole object. Mixed layers and bodies of several solids
    // pass, and NearCallback then sorts their points.
    if (ra.layer >= 0 && rb.layer >= 0 && !LayersMeet(ra.layer, rb.layer)) return false;
    if (ra.single && rb.single && IsIgnored(ra.single->id, rb.single->id)) return false;
    return true;
}

// Applies Update's test to the two objects of a pair, so pairs of simple bodies skip the walk
// through their manifolds.
bool PhysicsWorld::NeedsPointFilter(const btCollisionObject* a, const btCollisionObject* b) const {
    if (!_pointFilter) return false;
    for (const btCollisionObject* o : {a, b}) {
        const ProxyData* p = ProxyOf(o);
        if (!p || p->kind != ProxyData::Kind::Body) continue;
        const auto& body = static_cast<const BodyData&>(*p);
        if (body.solids.size() > 1 && (body.layer < 0 || !_settings.ignoredPairs.Empty()))
            return true;
    }
    return false;
}

}  // namespace engine::detail
