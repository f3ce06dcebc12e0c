// Internal to engine/physics2d: the Box2D world behind the 2D components and the state each one
// keeps in it. Only the sources of engine/physics2d include this header.
//
// Colliders on a body become fixtures of the body's Box2D body; a collider without one gets a
// static Box2D body of its own at its transform. The collision matrix covers all 32 layers in
// the contact filter. Box2D pairs only contacts with a dynamic body, so trigger pairs between a
// kinematic body and a static or kinematic collider are found by an overlap pass after each
// step. Structure changes only mark what is stale; Update rebuilds it before the next step or
// query, in the order things entered; the Box2D world is remade when it empties.
#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <span>

#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/common/hierarchy.h"
#include "engine/physics/common/pair_rules.h"
#include "engine/physics2d/collision2d.h"
#include "engine/physics2d/contact_filter2d.h"
#include "engine/physics2d/detail/contacts2d.h"
#include "engine/physics2d/detail/shapes2d.h"

namespace engine {

class Collider2D;
class Joint2D;
class Rigidbody2D;
class Transform;

namespace detail {

struct Body2DData;

struct Collider2DData {
    explicit Collider2DData(Collider2D& owner) : collider(&owner) {}
    ~Collider2DData();

    Collider2D* collider;
    int32_t id = 0;
    bool live = false;
    bool dirty = true;  // fixtures need rebuilding
    bool hasIgnores = false;
    uint32_t listenStep = 0;  // kept by the contact book
    bool listens = false;
    Body2DData* body = nullptr;  // the body it moves with
    b2Body* ownBody = nullptr;   // its own static body when it has none
    std::vector<b2Fixture*> fixtures;
    Vector2 shapeScale{Mathf::Infinity, 0.0f};
    std::vector<const Transform*> chain;
    b2Transform localInBody;  // its frame in the body's frame
    int32_t layer = 0;
    Vector3 lastPosition;
    Quaternion lastRotation;

    /// The Box2D body its fixtures are on, or null.
    b2Body* Host() const;
    int32_t LiveLayer() const;
    /// The object's z, what depth filters read.
    float Depth() const;
};

struct Body2DData {
    explicit Body2DData(Rigidbody2D& owner) : rigidbody(&owner) {}
    ~Body2DData();

    Rigidbody2D* rigidbody;
    bool live = false;
    bool dirty = true;  // type, flags or mass need applying
    b2Body* body = nullptr;
    std::vector<Collider2DData*> colliders;  // in the order they joined

    // Values set before the Box2D body existed.
    bool pendingVelocity = false;
    Vector2 velocity;
    float angularVelocity = 0.0f;  // degrees per second
    bool inertiaSet = false;
    float inertia = 0.0f;

    // Moves and frozen axes for the current step.
    bool movePosition = false, moveRotation = false;
    Vector2 moveTo;
    float moveAngle = 0.0f;  // degrees
    b2Vec2 keptVelocity;
    float keptAngularVelocity = 0.0f;
    b2Vec2 frozenAt;
    bool awakeBefore = false;

    Vector2 preStepVelocity;
    Vector3 lastPosition;
    Quaternion lastRotation;
};

struct Joint2DData {
    explicit Joint2DData(Joint2D& owner) : joint(&owner) {}
    ~Joint2DData();

    Joint2D* joint;
    bool live = false;
    bool dirty = true;
    bool broken = false;
    b2Joint* b2 = nullptr;
    Body2DData* bodyA = nullptr;
    Body2DData* bodyB = nullptr;
};

/// One collider a query found, before it is reported.
struct QueryHit2D {
    Collider2DData* collider;
    float order;  // distance or fraction: what "nearest" means for the query
    Vector2 point, normal, centroid;
};

struct Physics2DSettings {
    Vector2 gravity{0.0f, -9.81f};
    int32_t velocityIterations = 8;
    int32_t positionIterations = 3;
    LayerMatrix layers;
    IdPairSet ignoredPairs;
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    bool autoSyncTransforms = false;
};

class Physics2DWorld : b2ContactFilter, b2DestructionListener {
public:
    static Physics2DWorld& Get();

    Physics2DSettings& Settings() { return _settings; }
    /// The Box2D world, or null while nothing takes part.
    b2World* Box2D() { return _world.get(); }
    b2Body* Ground() { return _ground; }

    void Enter(Collider2DData& collider);
    void Leave(Collider2DData& collider);
    void Enter(Body2DData& body);
    void Leave(Body2DData& body);
    void Enter(Joint2DData& joint);
    void Leave(Joint2DData& joint);
    void ColliderChanged(Collider2DData& collider);
    void BodyChanged(Body2DData& body);
    void JointChanged(Joint2DData& joint);
    /// Forgets the collider's pairs and has Box2D filter its contacts again.
    void Refilter(Collider2DData& collider);
    void RefilterAll();

    void Update();
    void SyncTransforms();
    void Teleport(Body2DData& body);
    void PrepareQuery();
    void Step(float dt);
    void Dispatch() { _contacts.Dispatch(); }

    bool MayMeet(const Collider2DData& a, const Collider2DData& b) const {
        return _settings.layers.Meet(a.layer, b.layer) &&
               !_settings.ignoredPairs.Contains(a.id, b.id);
    }
    Contact2DTracker& Contacts() { return _contacts; }
    /// The list the queries fill, kept so that a steady frame allocates nothing; valid until
    /// the next query.
    std::vector<QueryHit2D>& QueryHits() { return _queryHits; }
    /// The collider a fixture belongs to (Box2D reads user data only through non-const access).
    static Collider2DData* DataOf(const b2Fixture* fixture) {
        return reinterpret_cast<Collider2DData*>(
            const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
    }
    static Body2DData* DataOf(const b2Body* body) {
        return reinterpret_cast<Body2DData*>(const_cast<b2Body*>(body)->GetUserData().pointer);
    }

private:
    Physics2DWorld();
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture*) override {}

    void EnsureWorld();
    void ReleaseWorldIfEmpty();
    void ResolveAttachments();
    void RebuildBody(Body2DData& body);
    void RebuildFixtures(Collider2DData& collider);
    void DestroyFixtures(Collider2DData& collider);
    void ApplyMass(Body2DData& body);
    void RebuildJoint(Joint2DData& joint);
    void DestroyJoint(Joint2DData& joint);
    void DestroyBody(Body2DData& body);
    void BeforeStep(float dt);
    void AfterStep();
    void CheckJoints(float dt);
    void FindKinematicTriggers();

    Physics2DSettings _settings;
    std::unique_ptr<b2World> _world;
    b2Body* _ground = nullptr;
    std::vector<Collider2DData*> _colliders;
    std::vector<Body2DData*> _bodies;
    std::vector<Joint2DData*> _joints;
    std::vector<Body2DData*> _massDirty;
    Contact2DTracker _contacts;
    std::vector<QueryHit2D> _queryHits;
    std::vector<std::vector<Collider2DData*>> _attached;  // per body, while attaching
    ShapeList2D _shapes;                                  // while building fixtures
    bool _dirty = false;
    bool _attachDirty = false;
};

/// The one 2D world.
inline Physics2DWorld& World2D() { return Physics2DWorld::Get(); }

inline b2Vec2 ToB2(const Vector2& v) { return {v.x, v.y}; }
inline Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

/// The contact points of `self`'s touching contacts that `filter` keeps, seen from `self`, up
/// to `out.size()`; returns how many.
int32_t ContactPointsOf(const Collider2DData& self, const ContactFilter2D& filter,
                        std::span<ContactPoint2D> out);
/// Whether some contact between `self` and `other` has a normal (toward `self`) the filter keeps.
bool HasContactNormal(const Collider2DData& self, const Collider2DData& other,
                      const ContactFilter2D& filter);
/// Appends the colliders touching `self` that `filter` keeps, each once, to `out[n...]` while
/// there is room; `n` counts the filled entries.
void TouchingOf(const Collider2DData& self, const ContactFilter2D& filter,
                std::span<Ref<Collider2D>> out, size_t& n);

/// A transform's 2D pose: x, y and the turn about z in radians.
b2Transform PoseOf(const Transform& transform);
/// The turn about z of a rotation, in radians.
float AngleOf(const Quaternion& rotation);

}  // namespace detail
}  // namespace engine
