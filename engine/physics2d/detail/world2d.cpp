/*
 * Keeps a Box2D world in line with the engine's colliders, rigidbodies and joints. Entering or
 * changing a component mostly sets dirty flags, and Update later rebuilds what is marked; leaving
 * destroys the Box2D objects at once. Step carries moved transforms into Box2D, advances it,
 * writes the new poses back, then gathers contacts, trigger pairs and broken joints, whose calls
 * go out from a separate player loop system. The last pose stored with each body or lone collider
 * tells a transform moved by the game from one written by the step. The Box2D world exists only
 * while something needs it, so code here must expect it to be null.
 */
#include "engine/physics2d/detail/world2d.h"
#include "engine/physics2d/physics2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/player_loop.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/joint2d.h"
#include "engine/physics2d/physics_material2d.h"
#include "engine/physics2d/rigidbody2d.h"

namespace engine::detail {

namespace {

Vector2 ScaleOf(const Transform& t) { return Vector2(ReadWorldScale(t)); }

// Rigidbodies that are not live are passed over. With no match the result is null, and
// RebuildFixtures then gives the collider a static body of its own.
Body2DData* FindBody(const Collider2D& collider) {
    Rigidbody2D* rb = FindInParents<Rigidbody2D>(
        collider.Owner(), [](const Rigidbody2D& r) { return r.Data().live; });
    return rb ? &rb->Data() : nullptr;
}

// Dynamic leaves the switch and shares the final return with values outside the enum.
b2BodyType TypeOf(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

/// The frame of a collider's transform in its body's frame.
b2Transform LocalInBody(const Collider2DData& data) {
    const Transform* own = TransformOf(*data.collider);
    const Transform* body = TransformOf(*data.body->rigidbody);
    b2Transform local;
    local.SetIdentity();
    // A collider on the body's own object gets the exact identity, free of rounding.
    if (own == body || !own || !body) return local;
    // The inverse of the body's pose times the collider's: with an unrotated body at (1,0) and the
    // collider at (3,0), the local position is (2,0). Scale is not part of it; BuildShapes
    // receives that separately.
    return b2MulT(PoseOf(*body), PoseOf(*own));
}

// Compares exactly. Both sides come from LocalInBody, so unchanged poses give equal values, and
// the smallest real shift counts as a move.
bool SameTransform(const b2Transform& a, const b2Transform& b) {
    return a.p.x == b.p.x && a.p.y == b.p.y && a.q.s == b.q.s && a.q.c == b.q.c;
}

// Box2D makes contacts only when at least one of the two bodies is dynamic. This query finds the
// trigger pairs that leaves out: a kinematic body's fixture against fixtures on kinematic or
// static bodies.
struct KinematicTriggerQuery : b2QueryCallback {
    KinematicTriggerQuery(Physics2DWorld& world, Collider2DData& self, b2Fixture& fixture,
                          int32 child)
        : world(world), self(self), fixture(fixture), child(child) {}

    bool ReportFixture(b2Fixture* other) override {
        b2Body* body = other->GetBody();
        // Returning true means go on with the query, so each rejected fixture is merely skipped.
        // Pairs with a dynamic body already come from Box2D's contacts.
        if (body == fixture.GetBody() || body->GetType() == b2_dynamicBody || !body->IsEnabled())
            return true;
        if (!fixture.IsSensor() && !other->IsSensor()) return true;
        Collider2DData* data = Physics2DWorld::DataOf(other);
        if (!data || data == &self || !world.MayMeet(self, *data)) return true;
        // QueryAABB compares only boxes, so the shapes themselves are tested here. One overlapping
        // child is enough for the pair. Two kinematic bodies find each other from both sides, so a
        // pair can be added more than once in a step.
        for (int32 k = 0; k < other->GetShape()->GetChildCount(); ++k) {
            if (b2TestOverlap(fixture.GetShape(), child, other->GetShape(), k,
                              fixture.GetBody()->GetTransform(), body->GetTransform())) {
                world.Contacts().AddTriggerPair(self, *data);
                break;
            }
        }
        return true;
    }

    Physics2DWorld& world;
    Collider2DData& self;
    b2Fixture& fixture;
    int32 child;
};

}  // namespace

// Flattens a 3D pose to the XY plane: z is dropped and the rotation becomes one angle about z.
b2Transform PoseOf(const Transform& transform) {
    Vector3 p;
    Quaternion r;
    ReadWorldPose(transform, p, r);
    return b2Transform(b2Vec2(p.x, p.y), b2Rot(AngleOf(r)));
}

// The direction of the rotated X axis within the XY plane, in radians from -pi to pi. A quarter
// turn about z takes the axis to (0,1), and atan2(1, 0) gives pi/2.
float AngleOf(const Quaternion& rotation) {
    const Vector3 right = rotation * Vector3::Right;
    return std::atan2(right.y, right.x);
}

// ---------------------------------------------------------------------------------------------

Collider2DData::~Collider2DData() = default;

// The Box2D body that carries the fixtures: the rigidbody's if the collider is attached to one,
// else its own. Null until that body is built.
b2Body* Collider2DData::Host() const { return body ? body->body : ownBody; }

// The owner's layer as it is now, while `layer` holds the one last seen; SyncTransforms compares
// the two to notice a change.
int32_t Collider2DData::LiveLayer() const {
    return collider->Owner() ? collider->Owner()->Layer() : layer;
}

float Collider2DData::Depth() const {
    const Transform* t = TransformOf(*collider);
    return t ? t->Position().z : 0.0f;
}

Body2DData::~Body2DData() = default;

Joint2DData::~Joint2DData() = default;

Physics2DWorld& Physics2DWorld::Get() {
    // Never freed: components may outlive any static destruction order.
    static Physics2DWorld* world = new Physics2DWorld();
    return *world;
}

// Runs once, on the first Get. Stepping and sending the calls are registered as two systems in
// different phases, so callbacks do not run inside Step.
Physics2DWorld::Physics2DWorld() {
    PlayerLoop::AddSystem(LoopPhase::FixedPhysics2D, [] { Get().Step(Time::FixedDeltaTime()); });
    PlayerLoop::AddSystem(
        LoopPhase::FixedCallbacks, [] { Get().Dispatch(); }, 10);
    PlayerLoop::AddResetHook([] { Physics2D::ResetSettings(); });
}

// Box2D asks this before it makes a contact, in place of its own category and mask rules. A
// fixture without collider data meets nothing.
bool Physics2DWorld::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const Collider2DData* da = DataOf(a);
    const Collider2DData* db = DataOf(b);
    return da && db && MayMeet(*da, *db);
}

// Box2D calls this when it destroys a joint because one of its bodies went, not on an explicit
// DestroyJoint. Clearing the pointer keeps our DestroyJoint from destroying the same joint twice.
void Physics2DWorld::SayGoodbye(b2Joint* joint) {
    if (auto* data = reinterpret_cast<Joint2DData*>(joint->GetUserData().pointer))
        data->b2 = nullptr;
}

void Physics2DWorld::EnsureWorld() {
    if (_world) return;
    _world = std::make_unique<b2World>(ToB2(_settings.gravity));
    _world->SetContactFilter(this);
    _world->SetDestructionListener(this);
    // A default definition gives a static body at the origin. It has no fixtures and serves as the
    // other end of joints that have no connected body.
    b2BodyDef ground;
    _ground = _world->CreateBody(&ground);
}

void Physics2DWorld::ReleaseWorldIfEmpty() {
    // The ground body counts as one, so a count of 1 means that no rigidbody or lone collider has
    // a body left.
    if (!_world || _world->GetBodyCount() > 1 || _world->GetJointCount() > 0) return;
    _world.reset();
    _ground = nullptr;
    _contacts.Clear();
}

// ---------------------------------------------------------------------------------------------
// Registry.

void Physics2DWorld::Enter(Collider2DData& collider) {
    // The body it belongs to is not chosen here; ResolveAttachments does that in the next Update.
    EnterColliderList(_colliders, collider);
    collider.dirty = true;
    _attachDirty = _dirty = true;
}

void Physics2DWorld::Leave(Collider2DData& collider) {
    _contacts.Forget(&collider);
    // Has to come while collider.body still names the host the fixtures sit on.
    DestroyFixtures(collider);
    if (Body2DData* body = LeaveColliderList(_colliders, collider, &Body2DData::colliders))
        _massDirty.push_back(body);
    _attachDirty = _dirty = true;
    ReleaseWorldIfEmpty();
}

void Physics2DWorld::Enter(Body2DData& body) {
    EnterList(_bodies, body);
    // A joint may have been left unbuilt because this body was not live yet, so all of them are
    // tried again.
    for (Joint2DData* joint : _joints) joint->dirty = true;
    _attachDirty = _dirty = true;
}

void Physics2DWorld::Leave(Body2DData& body) {
    LeaveList(_bodies, body);
    // The list holds plain pointers, and a body that left must not be reached through it in the
    // next Update.
    _massDirty.erase(std::remove(_massDirty.begin(), _massDirty.end(), &body), _massDirty.end());
    for (Joint2DData* joint : _joints) {
        // Joints go before the body, because Box2D would destroy them together with it.
        if (joint->bodyA == &body || joint->bodyB == &body) DestroyJoint(*joint);
        joint->dirty = true;
    }
    for (Collider2DData* c : body.colliders) {
        _contacts.Forget(c);
        // Fixtures go before the body too: destroying it frees them and would leave dangling
        // pointers in the collider's list. The colliders stay registered, and Update places them
        // on another body or on their own.
        DestroyFixtures(*c);
        c->body = nullptr;
        c->dirty = true;
    }
    body.colliders.clear();
    DestroyBody(body);
    _attachDirty = _dirty = true;
    ReleaseWorldIfEmpty();
}

void Physics2DWorld::Enter(Joint2DData& joint) {
    EnterList(_joints, joint);
    _dirty = true;
}

void Physics2DWorld::Leave(Joint2DData& joint) {
    LeaveList(_joints, joint);
    // Also drops a break call still queued for this joint.
    _contacts.ForgetJoint(&joint);
    DestroyJoint(joint);
    ReleaseWorldIfEmpty();
}

void Physics2DWorld::ColliderChanged(Collider2DData& collider) {
    _contacts.Forget(&collider);
    collider.dirty = true;
    _dirty = true;
}

// The Box2D body is kept: RebuildBody applies the settings to it and creates one only if there is
// none.
void Physics2DWorld::BodyChanged(Body2DData& body) {
    body.dirty = true;
    _dirty = true;
}

void Physics2DWorld::JointChanged(Joint2DData& joint) {
    joint.dirty = true;
    _dirty = true;
}

void Physics2DWorld::Refilter(Collider2DData& collider) {
    _contacts.Forget(&collider);
    // Makes Box2D ask ShouldCollide again for existing contacts and look for pairs that were
    // refused before.
    for (b2Fixture* f : collider.fixtures) f->Refilter();
}

void Physics2DWorld::RefilterAll() {
    for (Collider2DData* c : _colliders) Refilter(*c);
}

// ---------------------------------------------------------------------------------------------
// Rebuilding.

void Physics2DWorld::Update() {
    if (!_dirty) return;
    // Cleared before the work starts, so a change marked during the rebuild is picked up by the
    // next call.
    _dirty = false;
    if (_attachDirty) {
        _attachDirty = false;
        // The order matters: attachments decide which body a collider uses, bodies must exist
        // before fixtures are put on them, mass is summed over finished fixtures, and joints need
        // the bodies at both ends.
        ResolveAttachments();
    }
    for (Body2DData* b : _bodies)
        if (b->dirty) RebuildBody(*b);
    for (Collider2DData* c : _colliders)
        if (c->dirty) RebuildFixtures(*c);
    // A body collects a mark per change; its mass is worked out once. A body that left is no
    // longer marked (Leave removes it), and a live one is in _bodies.
    std::sort(_massDirty.begin(), _massDirty.end());
    _massDirty.erase(std::unique(_massDirty.begin(), _massDirty.end()), _massDirty.end());
    for (Body2DData* b : _massDirty)
        if (b->live && b->body) ApplyMass(*b);
    _massDirty.clear();
    for (Joint2DData* j : _joints)
        if (j->dirty) RebuildJoint(*j);
    ReleaseWorldIfEmpty();
}

void Physics2DWorld::ResolveAttachments() {
    // Entry i collects the colliders of _bodies[i], so both must keep the same order throughout
    // this function.
    _attached.assign(_bodies.size(), {});
    for (Collider2DData* c : _colliders) {
        Body2DData* body = FindBody(*c->collider);
        if (body) {
            _attached[static_cast<size_t>(std::find(_bodies.begin(), _bodies.end(), body) -
                                          _bodies.begin())]
                .push_back(c);
        }
        if (body != c->body) {
            _contacts.Forget(c);
            // Comes before c->body is changed, because Host still has to lead to the old body.
            DestroyFixtures(*c);
            c->dirty = true;
        }
        c->body = body;
        // Remembers the chain of parents, so that SyncTransforms can tell when the collider has
        // been moved to another place in the hierarchy.
        if (const Transform* t = TransformOf(*c->collider)) CaptureParents(*t, c->chain);
    }
    for (size_t i = 0; i < _bodies.size(); ++i) {
        // Only a list that differs is swapped in and costs a new mass calculation.
        if (_attached[i] != _bodies[i]->colliders) {
            _bodies[i]->colliders.swap(_attached[i]);
            _massDirty.push_back(_bodies[i]);
        }
    }
}

void Physics2DWorld::RebuildBody(Body2DData& data) {
    data.dirty = false;
    const Rigidbody2D& rb = *data.rigidbody;
    const Transform* t = TransformOf(rb);
    if (!data.body) {
        EnsureWorld();
        b2BodyDef def;
        def.type = TypeOf(rb._bodyType);
        if (t) {
            const b2Transform pose = PoseOf(*t);
            def.position = pose.p;
            def.angle = pose.q.GetAngle();
            // Records the starting pose, so the next Teleport does not take it for a move made by
            // the game.
            ReadWorldPose(*t, data.lastPosition, data.lastRotation);
        }
        def.awake = rb._sleepMode != RigidbodySleepMode2D::StartAsleep;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&data);
        data.body = _world->CreateBody(&def);
        // A velocity kept from the time without a body, such as the one saved by DestroyBody, is
        // applied once. Angular velocity is in degrees here and in radians in Box2D.
        if (data.pendingVelocity) {
            data.body->SetLinearVelocity(ToB2(data.velocity));
            data.body->SetAngularVelocity(data.angularVelocity * Mathf::Deg2Rad);
            data.pendingVelocity = false;
        }
    }
    b2Body& body = *data.body;
    if (body.GetType() != TypeOf(rb._bodyType)) body.SetType(TypeOf(rb._bodyType));
    body.SetGravityScale(rb._gravityScale);
    body.SetLinearDamping(rb._drag);
    body.SetAngularDamping(rb._angularDrag);
    // Box2D can lock only the rotation; frozen positions are handled by BeforeStep and AfterStep.
    body.SetFixedRotation(HasFlag(rb._constraints, RigidbodyConstraints2D::FreezeRotation));
    body.SetBullet(rb._collisionDetectionMode == CollisionDetectionMode2D::Continuous);
    body.SetSleepingAllowed(rb._sleepMode != RigidbodySleepMode2D::NeverSleep);
    if (body.IsEnabled() != rb._simulated) {
        // Disabling a body destroys its contacts in Box2D, so the touching pairs kept for its
        // colliders are dropped as well.
        for (Collider2DData* c : data.colliders) _contacts.Forget(c);
        body.SetEnabled(rb._simulated);
    }
    // A change of type or of fixed rotation makes Box2D work out its own mass, which ApplyMass
    // then has to replace.
    _massDirty.push_back(&data);
}

// Can be called repeatedly: with no host and no fixtures it does nothing. The collider's own body
// goes last, after the fixtures on it.
void Physics2DWorld::DestroyFixtures(Collider2DData& collider) {
    if (b2Body* host = collider.Host()) {
        for (b2Fixture* f : collider.fixtures) host->DestroyFixture(f);
    }
    collider.fixtures.clear();
    if (collider.ownBody) {
        _world->DestroyBody(collider.ownBody);
        collider.ownBody = nullptr;
    }
}

void Physics2DWorld::RebuildFixtures(Collider2DData& collider) {
    collider.dirty = false;
    DestroyFixtures(collider);
    const Transform* t = TransformOf(*collider.collider);
    // A collider that is not live or has no transform ends here with its old fixtures gone and no
    // new ones.
    if (!collider.live || !t) return;
    EnsureWorld();
    const Vector2 scale = ScaleOf(*t);
    _shapes.Clear();
    collider.collider->BuildShapes(scale, _shapes);
    // Scale, layer and pose are stored as they were built in, for SyncTransforms to compare
    // against.
    collider.shapeScale = scale;
    collider.layer = collider.LiveLayer();
    ReadWorldPose(*t, collider.lastPosition, collider.lastRotation);

    // Fixtures have no transform of their own, so each point is moved into the body's frame. A
    // collider with its own body needs no shift, as that body stands at the collider's pose.
    b2Transform local;
    local.SetIdentity();
    b2Body* host = nullptr;
    if (collider.body && collider.body->body) {
        host = collider.body->body;
        collider.localInBody = local = LocalInBody(collider);
        _massDirty.push_back(collider.body);
    } else {
        b2BodyDef def;
        const b2Transform pose = PoseOf(*t);
        def.position = pose.p;
        def.angle = pose.q.GetAngle();
        collider.ownBody = host = _world->CreateBody(&def);
    }
    const Collider2D& c = *collider.collider;
    b2FixtureDef def;
    // Triggers get no density, so ApplyMass passes them over and they add no weight.
    def.density = c._isTrigger ? 0.0f : c._density;
    def.friction = c.Friction();
    def.restitution = c.Bounciness();
    def.isSensor = c._isTrigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&collider);
    for (const ShapePiece2D& piece : _shapes.pieces) {
        b2CircleShape circle;
        b2PolygonShape polygon;
        b2EdgeShape edge;
        switch (piece.kind) {
            case ShapePiece2D::Kind::Circle:
                circle.m_p = b2Mul(local, ToB2(piece.points[0]));
                circle.m_radius = piece.radius;
                def.shape = &circle;
                break;
            case ShapePiece2D::Kind::Polygon: {
                b2Vec2 corners[kMaxPolygonVertices];
                for (int32_t i = 0; i < piece.count; ++i)
                    corners[i] = b2Mul(local, ToB2(piece.points[static_cast<size_t>(i)]));
                polygon.Set(corners, piece.count);
                // Set comes first and the radius after it; the radius is not allowed below Box2D's
                // usual polygon skin.
                polygon.m_radius = std::max(piece.radius, b2_polygonRadius);
                def.shape = &polygon;
                break;
            }
            case ShapePiece2D::Kind::Edge:
                edge.SetTwoSided(b2Mul(local, ToB2(piece.points[0])),
                                 b2Mul(local, ToB2(piece.points[1])));
                edge.m_radius = std::max(piece.radius, b2_polygonRadius);
                def.shape = &edge;
                break;
        }
        // CreateFixture copies the shape, so the shapes on the stack may end with this round of
        // the loop.
        collider.fixtures.push_back(host->CreateFixture(&def));
    }
}

void Physics2DWorld::ApplyMass(Body2DData& data) {
    b2Body& body = *data.body;
    // Gives Box2D's own figures first. Static and kinematic bodies keep them; a dynamic body gets
    // the result below.
    body.ResetMassData();
    if (body.GetType() != b2_dynamicBody) return;
    const Rigidbody2D& rb = *data.rigidbody;
    float mass = 0, inertia = 0;
    b2Vec2 center(0, 0);
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetDensity() <= 0) continue;
        b2MassData m;
        f->GetMassData(&m);
        mass += m.mass;
        center += m.mass * m.center;
        // A fixture's inertia is about the body's origin, so the sums can be added directly and
        // are moved to the centre of mass afterwards.
        inertia += m.I;
    }
    if (mass > 0) center *= 1.0f / mass;
    // With mass 2 centred at (1,0) and inertia 3 about the origin, the inertia about the centre is
    // 3 - 2 * 1 = 1.
    const float centralInertia = inertia - mass * b2Dot(center, center);
    b2MassData result;
    // Automatic mass falls back to 1 when no fixture has density.
    result.mass = rb._useAutoMass ? (mass > 0 ? mass : 1.0f) : rb._mass;
    result.center = center;
    // Inertia grows in proportion to the mass: if the example's mass of 2 is set to 4, 1 becomes
    // 2. With neither a set inertia nor any density it is 0, and torques do not turn the body.
    const float central =
        data.inertiaSet ? data.inertia : (mass > 0 ? centralInertia * result.mass / mass : 0.0f);
    // SetMassData expects inertia about the body's origin, so the shift is added back: 2 + 4 * 1 =
    // 6 in the example.
    result.I = central + result.mass * b2Dot(center, center);
    body.SetMassData(&result);
}

void Physics2DWorld::RebuildJoint(Joint2DData& data) {
    data.dirty = false;
    DestroyJoint(data);
    // A broken joint is not built again as long as `broken` stays set.
    if (!data.live || data.broken) return;
    const Joint2D& joint = *data.joint;
    Body2DData* a = nullptr;
    if (const GameObject* go = joint.Owner()) {
        for (Component* c : go->Components()) {
            // Takes the first live rigidbody on the joint's own object; parents are not searched.
            if (auto* rb = dynamic_cast<Rigidbody2D*>(c); rb && rb->Data().live) {
                a = &rb->Data();
                break;
            }
        }
    }
    if (!a || !a->body) return;
    Body2DData* b = nullptr;
    if (Rigidbody2D* connected = joint._connectedBody.Get()) {
        // A connected body that is not ready leaves the joint unbuilt instead of tying it to the
        // ground. Enter marks the joints again when a body arrives.
        if (!connected->Data().live || !connected->Data().body) return;
        b = &connected->Data();
    }
    // Box2D does not allow a joint between a body and itself.
    if (a == b) return;
    EnsureWorld();
    b2Body& other = b ? *b->body : *_ground;
    data.b2 = joint.CreateJoint(*_world, *a->body, other);
    if (!data.b2) return;
    // Lets SayGoodbye find this record from the Box2D joint.
    data.b2->GetUserData().pointer = reinterpret_cast<uintptr_t>(&data);
    data.bodyA = a;
    data.bodyB = b;
}

void Physics2DWorld::DestroyJoint(Joint2DData& joint) {
    // Box2D does not report an explicit destruction to SayGoodbye, so the pointer is cleared here.
    if (joint.b2 && _world) _world->DestroyJoint(joint.b2);
    joint.b2 = nullptr;
    joint.bodyA = joint.bodyB = nullptr;
}

void Physics2DWorld::DestroyBody(Body2DData& data) {
    if (!data.body) return;
    // The velocity is saved in degrees and handed back by RebuildBody if the body is created
    // again.
    data.velocity = FromB2(data.body->GetLinearVelocity());
    data.angularVelocity = data.body->GetAngularVelocity() * Mathf::Rad2Deg;
    data.pendingVelocity = true;
    _world->DestroyBody(data.body);
    data.body = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Stepping.

void Physics2DWorld::SyncTransforms() {
    // Pending changes come first, so the comparisons below work on current attachments and
    // fixtures.
    Update();
    for (Collider2DData* c : _colliders) {
        const Transform* t = TransformOf(*c->collider);
        if (!t) continue;
        if (!SameParents(*t, c->chain)) {
            // The collider may now belong to another body; the second Update settles that and
            // records the new chain.
            _attachDirty = _dirty = true;
            continue;
        }
        const Vector2 scale = ScaleOf(*t);
        // Scale is built into the fixtures' points, so a new scale means new fixtures.
        if (!scale.Equals(c->shapeScale)) c->dirty = _dirty = true;
        const int32_t layer = c->LiveLayer();
        if (layer != c->layer) {
            c->layer = layer;
            Refilter(*c);
        }
        if (c->body) {
            // A collider on the body's own object moves along with it. On a child object, a shift
            // relative to the body has to be built into new fixtures.
            if (t != TransformOf(*c->body->rigidbody) &&
                !SameTransform(LocalInBody(*c), c->localInBody))
                c->dirty = _dirty = true;
            continue;
        }
        if (!c->ownBody) continue;
        Vector3 p;
        Quaternion r;
        ReadWorldPose(*t, p, r);
        if (p.Equals(c->lastPosition) && r.Equals(c->lastRotation)) continue;
        c->lastPosition = p;
        c->lastRotation = r;
        // A collider without a rigidbody only has its static body moved; its fixtures stay.
        c->ownBody->SetTransform(b2Vec2(p.x, p.y), AngleOf(r));
    }
    Update();
    for (Body2DData* b : _bodies) Teleport(*b);
}

// Carries a pose set by the game into Box2D. Velocity is left as it is, and the body is woken so
// that it reacts to its new surroundings.
void Physics2DWorld::Teleport(Body2DData& data) {
    Update();
    const Transform* t = TransformOf(*data.rigidbody);
    if (!data.body || !t) return;
    Vector3 p;
    Quaternion r;
    ReadWorldPose(*t, p, r);
    if (p.Equals(data.lastPosition) && r.Equals(data.lastRotation)) return;
    data.lastPosition = p;
    data.lastRotation = r;
    data.body->SetTransform(b2Vec2(p.x, p.y), AngleOf(r));
    data.body->SetAwake(true);
}

void Physics2DWorld::PrepareQuery() {
    // Without automatic syncing, queries see added and changed components but not transforms moved
    // since the last sync.
    if (_settings.autoSyncTransforms) {
        SyncTransforms();
    } else {
        Update();
    }
}

void Physics2DWorld::BeforeStep(float dt) {
    for (Body2DData* b : _bodies) {
        if (!b->body || b->body->GetType() == b2_staticBody) continue;
        b2Body& body = *b->body;
        if (b->movePosition || b->moveRotation) {
            // The velocities before the move are set aside, as the ones below only serve to carry
            // the body to its target.
            b->keptVelocity = body.GetLinearVelocity();
            b->keptAngularVelocity = body.GetAngularVelocity();
            if (b->movePosition)
                body.SetLinearVelocity((1.0f / dt) * (ToB2(b->moveTo) - body.GetPosition()));
            if (b->moveRotation)
                body.SetAngularVelocity((b->moveAngle * Mathf::Deg2Rad - body.GetAngle()) / dt);
            body.SetAwake(true);
        }
        const RigidbodyConstraints2D k = b->rigidbody->_constraints;
        // Taken before the step, so AfterStep can put a frozen axis back even if a collision
        // shifts it.
        b->frozenAt = body.GetPosition();
        b2Vec2 v = body.GetLinearVelocity();
        if (HasFlag(k, RigidbodyConstraints2D::FreezePositionX)) v.x = 0;
        if (HasFlag(k, RigidbodyConstraints2D::FreezePositionY)) v.y = 0;
        if (k != RigidbodyConstraints2D::None) body.SetLinearVelocity(v);
        // Read after the move has woken the body, so a moved body counts as awake.
        b->awakeBefore = body.IsAwake();
        b->preStepVelocity = FromB2(body.GetLinearVelocity());
    }
}

void Physics2DWorld::AfterStep() {
    for (Body2DData* b : _bodies) {
        if (!b->body || b->body->GetType() == b2_staticBody) continue;
        b2Body& body = *b->body;
        if (b->movePosition || b->moveRotation) {
            const b2Vec2 p = b->movePosition ? ToB2(b->moveTo) : body.GetPosition();
            const float angle = b->moveRotation ? b->moveAngle * Mathf::Deg2Rad : body.GetAngle();
            // Contacts, damping or Box2D's limit on movement per step may stop the body short, so
            // the target is set outright, and the velocity from before the move returns.
            body.SetTransform(p, angle);
            body.SetLinearVelocity(b->keptVelocity);
            body.SetAngularVelocity(b->keptAngularVelocity);
            b->movePosition = b->moveRotation = false;
        }
        const RigidbodyConstraints2D k = b->rigidbody->_constraints;
        const bool freezeX = HasFlag(k, RigidbodyConstraints2D::FreezePositionX);
        const bool freezeY = HasFlag(k, RigidbodyConstraints2D::FreezePositionY);
        // Follows the move, so a frozen axis wins over a requested position.
        if (freezeX || freezeY) {
            b2Vec2 p = body.GetPosition();
            b2Vec2 v = body.GetLinearVelocity();
            if (freezeX) {
                p.x = b->frozenAt.x;
                v.x = 0;
            }
            if (freezeY) {
                p.y = b->frozenAt.y;
                v.y = 0;
            }
            body.SetTransform(p, body.GetAngle());
            body.SetLinearVelocity(v);
        }
        // Asleep before and after means that the pose did not change. A body that fell asleep
        // during this step still has its last pose written.
        if (!b->awakeBefore && !body.IsAwake()) continue;
        Transform* t = TransformOf(*b->rigidbody);
        if (!t) continue;
        const b2Vec2 p = body.GetPosition();
        // Box2D knows no depth, so z is taken from the last known pose.
        const Vector3 position(p.x, p.y, b->lastPosition.z);
        const Quaternion rotation = Quaternion::Euler(0.0f, 0.0f, body.GetAngle() * Mathf::Rad2Deg);
        if (position.Equals(b->lastPosition) && rotation.Equals(b->lastRotation)) continue;
        // Without a parent, local and world pose are the same and can be set directly.
        if (!t->ParentRaw()) {
            t->SetLocalPositionAndRotation(position, rotation);
        } else {
            t->SetPositionAndRotation(Vector3(p.x, p.y, t->Position().z), rotation);
        }
        // Reads back what the hierarchy really stored, so rounding through the parents does not
        // look like a teleport in the next sync.
        ReadWorldPose(*t, b->lastPosition, b->lastRotation);
    }
}

// Runs between Begin and Finish of the contact tracker and after the poses are final, so its pairs
// belong to the same step as Box2D's contacts.
void Physics2DWorld::FindKinematicTriggers() {
    for (Body2DData* b : _bodies) {
        if (!b->body || b->body->GetType() != b2_kinematicBody || !b->body->IsEnabled()) continue;
        for (Collider2DData* c : b->colliders) {
            for (b2Fixture* f : c->fixtures) {
                for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
                    b2AABB box;
                    f->GetShape()->ComputeAABB(&box, b->body->GetTransform(), child);
                    KinematicTriggerQuery query(*this, *c, *f, child);
                    _world->QueryAABB(&query, box);
                }
            }
        }
    }
}

void Physics2DWorld::CheckJoints(float dt) {
    // Box2D multiplies the joint's impulse by this: an impulse of 0.5 with dt 0.02 is a force of
    // 25. A dt of 0 gives no force.
    const float invDt = dt > 0 ? 1.0f / dt : 0.0f;
    for (Joint2DData* j : _joints) {
        if (!j->b2) continue;
        const Joint2D& joint = *j->joint;
        const float force = j->b2->GetReactionForce(invDt).Length();
        const float torque = std::fabs(j->b2->GetReactionTorque(invDt));
        if (force > joint._breakForce || torque > joint._breakTorque) {
            DestroyJoint(*j);
            // Keeps RebuildJoint from restoring it when something marks the joint dirty. The
            // record stays in _joints, so this loop is not disturbed.
            j->broken = true;
            _contacts.AddJointBreak(*j);
        }
    }
}

void Physics2DWorld::Step(float dt) {
    SyncTransforms();
    // Checked after the sync, which may have created the world or released it.
    if (!_world) return;
    _contacts.Begin();
    BeforeStep(dt);
    _world->Step(dt, _settings.velocityIterations, _settings.positionIterations);
    AfterStep();
    _contacts.ReadContacts(*_world, *this);
    FindKinematicTriggers();
    // Finish compares the pairs of this step with those of the one before, so both sources must
    // have been read by now.
    _contacts.Finish();
    CheckJoints(dt);
}

}  // namespace engine::detail
