// Internal to engine/physics: the Bullet world behind the components and the state each
// component keeps in it. Only the sources of engine/physics include this header.
//
// Every live collider is either a solid part of a body (a child of the body's shape) or a
// standalone Bullet object: static colliders, triggers (those on a body follow it), character
// controllers. Structure changes only mark what is stale; Update rebuilds it before the next
// step or query, in the order things entered the world, so the same calls give the same world.
#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/common/hierarchy.h"
#include "engine/physics/common/pair_rules.h"
#include "engine/physics/detail/contacts.h"
#include "engine/physics/physics_material.h"

namespace engine {

class CharacterController;
class Collider;
class Joint;
class Rigidbody;
class Transform;

namespace detail {

struct BodyData;

/// Largest distance at which two surfaces count as touching.
inline constexpr float kContactOffset = 0.01f;

/// What the user pointer of every Bullet object of the world points at.
struct ProxyData {
    enum class Kind : uint8_t { Body, Collider };
    explicit ProxyData(Kind kind) : kind(kind) {}
    Kind kind;
    PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Average;
    PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Average;
};

struct ColliderData : ProxyData {
    explicit ColliderData(Collider& owner);
    ~ColliderData();

    Collider* collider;
    CharacterController* controller = nullptr;  // the collider itself when it is one
    int32_t id = 0;                             // instance id: the order of pairs
    bool live = false;                          // entered the world
    bool shapeDirty = true;
    bool objectDirty = true;
    bool hasIgnores = false;  // named in a kept-apart pair
    bool solid = true;        // collides (not a trigger), as of the last update
    bool dynamic = false;     // a solid part of a dynamic body, as of the last update
    uint32_t listenStep = 0;  // kept by the contact book
    bool listens = false;
    std::unique_ptr<btCollisionShape> shape;
    Vector3 shapeScale{Mathf::Infinity, 0.0f, 0.0f};

    // Attachment.
    BodyData* body = nullptr;  // the body it moves with
    int32_t childIndex = -1;   // index among the body's solids, -1 when standalone
    bool mover = false;        // it or its object can move into others (body or controller)
    std::vector<const Transform*> chain;                   // parents at attachment, nearest first
    btTransform localInBody = btTransform::getIdentity();  // frame relative to the body's object

    // Standalone object.
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;

    // Last seen values, to notice changes.
    int32_t layer = 0;
    Vector3 lastPosition;
    Quaternion lastRotation;

    bool Solid() const { return solid; }
    bool Standalone() const { return childIndex < 0; }
    /// The origin of the shape's frame in the transform's space, before scaling.
    Vector3 Offset() const;
    /// The object's layer now (`layer` is the one the world last saw).
    int32_t LiveLayer() const;
    /// The shape's frame in the world now (from the body when attached, else the transform).
    btTransform WorldFrame() const;
};

/// Aims a kinematic body: the step moves it to `target` with the velocity that takes.
struct KinematicTarget : btMotionState {
    btTransform target = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = target; }
    void setWorldTransform(const btTransform&) override {}
};

struct BodyData : ProxyData {
    explicit BodyData(Rigidbody& owner);
    ~BodyData();

    Rigidbody* rigidbody;
    bool live = false;
    bool dirty = true;  // shape, mass or flags need rebuilding
    bool inWorld = false;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    KinematicTarget target;
    std::vector<ColliderData*> solids;    // child i of the compound
    std::vector<ColliderData*> triggers;  // standalone colliders that follow the body
    int32_t layer = 0;                    // the solids' common layer, -1 when they differ
    Vector3 centerOfMass;                 // in the object's axes, world units
    Vector3 inertia;                      // diagonal, about the centre of mass
    bool pendingVelocity = false;         // velocities set before the Bullet body existed
    Vector3 velocity, angularVelocity;
    bool activeBefore = false;  // awake when the step began

    // Pending moves for the next step.
    bool movePosition = false, moveRotation = false;
    Vector3 movePositionTo;
    Quaternion moveRotationTo = Quaternion::Identity;

    Vector3 preStepVelocity;
    Vector3 lastPosition;
    Quaternion lastRotation;

    /// The object's pose from the Bullet body (which sits at the centre of mass).
    void ReadPose(Vector3& position, Quaternion& rotation) const;
    /// The Bullet transform for an object pose.
    btTransform BulletPose(const Vector3& position, const Quaternion& rotation) const;
};

struct JointData {
    explicit JointData(Joint& owner) : joint(&owner) {}
    ~JointData();

    Joint* joint;
    bool live = false;
    bool dirty = true;
    bool broken = false;
    std::unique_ptr<btTypedConstraint> constraint;
    btJointFeedback feedback{};
    BodyData* bodyA = nullptr;
    BodyData* bodyB = nullptr;
    bool inWorld = false;
};

/// The Bullet objects of one world; made when the first object enters, freed when the last
/// leaves (so that a fresh world starts from the same state).
struct BulletWorld {
    BulletWorld();
    ~BulletWorld();
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

/// One hit of a ray or a sweep, before it is reported.
struct QueryHit {
    float distance;
    Vector3 point;
    Vector3 normal;
    ColliderData* collider;
    int32_t triangle;
};

/// The lists the queries fill, kept so that a steady frame allocates nothing; each is valid
/// until the next query that fills it.
struct QueryScratch {
    std::vector<QueryHit> hits;
    std::vector<ColliderData*> touching;
    std::vector<std::pair<float, ColliderData*>> ranked;
};

struct PhysicsSettings {
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    LayerMatrix layers;
    IdPairSet ignoredPairs;  // collider instance ids kept apart
    bool queriesHitTriggers = true;
    bool autoSyncTransforms = false;
};

class PhysicsWorld {
public:
    static PhysicsWorld& Get();

    PhysicsSettings& Settings() { return _settings; }
    /// The Bullet world, or null while nothing takes part.
    btDiscreteDynamicsWorld* Bullet() { return _bt ? &_bt->world : nullptr; }

    void Enter(ColliderData& collider);
    void Leave(ColliderData& collider);
    void Enter(BodyData& body);
    void Leave(BodyData& body);
    void Enter(JointData& joint);
    void Leave(JointData& joint);
    /// The collider's shape must be rebuilt.
    void ShapeChanged(ColliderData& collider);
    /// Something that decides pairs changed: trigger flag, body kind, detection. Pairs of the
    /// collider end without exit calls.
    void RoleChanged(ColliderData& collider);
    void BodyChanged(BodyData& body);
    void JointChanged(JointData& joint);
    /// Forgets current pairs of the colliders and asks Bullet to pair them again.
    void Refilter(ColliderData& collider);
    void RefilterAll();
    void GravityChanged();

    /// Rebuilds whatever is stale.
    void Update();
    /// Update, then picks up moved, rescaled or re-layered transforms.
    void SyncTransforms();
    /// Puts the body where its transform now is.
    void Teleport(BodyData& body);
    /// Update and, when auto sync is on, SyncTransforms: what a query calls first.
    void PrepareQuery();
    /// One fixed step of `dt` seconds.
    void Step(float dt);
    /// The callbacks of the last step.
    void Dispatch() { _contacts.Dispatch(); }

    /// The collider a hit on `object` at compound child `index` belongs to.
    ColliderData* Resolve(const btCollisionObject* object, int index) const;
    /// Whether two colliders may meet (layers, kept-apart pairs).
    bool MayMeet(const ColliderData& a, const ColliderData& b) const;
    /// Whether Bullet should pair the two objects at all.
    bool AcceptsPair(const btCollisionObject* a, const btCollisionObject* b) const;
    /// Whether contacts between the two objects must be filtered point by point.
    bool NeedsPointFilter(const btCollisionObject* a, const btCollisionObject* b) const;
    bool LayersMeet(int32_t a, int32_t b) const { return _settings.layers.Meet(a, b); }
    bool IsIgnored(int32_t idA, int32_t idB) const {
        return _settings.ignoredPairs.Contains(idA, idB);
    }

    ContactTracker& Contacts() { return _contacts; }
    const std::vector<ColliderData*>& Colliders() const { return _colliders; }
    QueryScratch& Scratch() { return _scratch; }

private:
    PhysicsWorld();
    /// Bullet's narrow phase, then the points of collider pairs that may not meet dropped.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    void EnsureBullet();
    void ReleaseBulletIfEmpty();
    void ResolveAttachments();
    void RebuildShape(ColliderData& collider);
    void RebuildBody(BodyData& body);
    /// Takes out the constraints of the joints on `body`, to be made again.
    void ReleaseJoints(BodyData& body);
    /// Frozen axes, damping and the sleep threshold.
    void ApplyLimits(BodyData& body);
    /// Inertia, kinematic or dynamic, collision response, pose and gravity.
    void ApplyKind(BodyData& body, btCollisionShape& shape, const btTransform& pose);
    /// Swept motion for the continuous modes.
    void ApplyContinuous(BodyData& body, const btCollisionShape& shape);
    /// What the solids take from their body: motion, common layer, material.
    void SyncSolids(BodyData& body);
    void RebuildObject(ColliderData& collider);
    void RebuildJoint(JointData& joint);
    void RemoveJointConstraint(JointData& joint);
    void AddBodyToBullet(BodyData& body);
    void RemoveBodyFromBullet(BodyData& body);
    void AddObjectToBullet(ColliderData& collider);
    void RemoveObjectFromBullet(ColliderData& collider);
    void PlaceFollowers(BodyData& body, const btTransform& bodyPose);
    void SyncMaterial(ColliderData& collider);
    void BeforeStep(float dt);
    void AfterStep();
    void CheckJoints();

    PhysicsSettings _settings;
    std::unique_ptr<BulletWorld> _bt;
    std::vector<ColliderData*> _colliders;  // in the order they entered
    std::vector<BodyData*> _bodies;
    std::vector<JointData*> _joints;
    std::vector<std::unique_ptr<btCollisionShape>> _retired;  // old shapes a body may still name
    ContactTracker _contacts;
    QueryScratch _scratch;
    btManifoldArray _manifolds;                                  // the near callback's
    std::vector<std::vector<ColliderData*>> _solids, _triggers;  // per body, while attaching
    bool _dirty = false;
    bool _attachDirty = false;
    bool _pointFilter = false;  // some body's contacts must be filtered point by point
};

/// The one 3D world.
inline PhysicsWorld& World() { return PhysicsWorld::Get(); }

/// Conversions between engine and Bullet values.
inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(const Vector3& position, const Quaternion& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

}  // namespace detail
}  // namespace engine
