/*
 * Moves a character's upright capsule through the physics world by sweeps instead of forces. Move
 * pushes the capsule out of overlaps, then has a Mover sweep it up, sideways and down, and repeats
 * the attempt without a step when the first one ended on a step it may not take. The result goes
 * to the transform, the stored velocity and flags, and the Bullet object, and only then are the
 * hits reported to behaviours, which may call back into the controller. SimpleMove builds on Move
 * and keeps a fall speed between calls. The Bullet callbacks share one Blockers filter, so sweeps,
 * overlap tests and ground rays agree on what is solid.
 */
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/detail/deliver.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collision.h"
#include "engine/physics/detail/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

REFLECT_DEFINE(engine::CharacterController)

namespace engine {

namespace {

using detail::ColliderData;
using detail::FromBt;
using detail::PhysicsWorld;
using detail::ProxyData;
using detail::ToBt;

// Least radius and skin width, which keeps the shapes from collapsing to nothing and
// ClosestPointInShape from dividing by zero.
constexpr float kMinExtent = 1e-4f;
// Distance left between the swept capsule and what it hit, so the next sweep starts free.
constexpr float kBackOff = 1e-4f;
// Bounds the work in corners, where each slide can run into another wall; motion left after the
// last pass is dropped.
constexpr int kSlideIterations = 4;
constexpr int kRecoveryIterations = 4;

/// The colliders a controller's own moves run into: solid, of another object, allowed to meet.
struct Blockers {
    const ColliderData& self;

    // The exact test for one collider. Colliders on the controller's own object are left out, or
    // the character would be stopped by its own parts.
    bool Blocks(const ColliderData& other) const {
        const PhysicsWorld& world = PhysicsWorld::Get();
        return &other != &self && other.Solid() &&
               other.collider->Owner() != self.collider->Owner() &&
               world.LayersMeet(self.LiveLayer(), other.LiveLayer()) &&
               !world.IsIgnored(self.id, other.id);
    }
    // The coarse test Bullet asks for before it computes contacts. A body can stand for several
    // colliders, so it is let through when it has solid ones, and the callbacks run Blocks on the
    // collider actually hit.
    bool MayBlock(const btCollisionObject* object) const {
        if (object == self.object.get()) return false;
        const auto* proxy = static_cast<const ProxyData*>(object->getUserPointer());
        if (!proxy) return false;
        if (proxy->kind == ProxyData::Kind::Collider)
            return Blocks(static_cast<const ColliderData&>(*proxy));
        const auto& body = static_cast<const detail::BodyData&>(*proxy);
        return body.rigidbody->DetectCollisions() && !body.solids.empty();
    }
};

struct SweepHit {
    float distance = 0.0f;
    bool hit = false;
    Vector3 point, normal;
    ColliderData* collider = nullptr;
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const Blockers& blockers, const btVector3& direction)
        : blockers(blockers), direction(direction) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blockers.MayBlock(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        // The normal points from the surface towards the capsule, so a motion into the surface
        // gives a negative dot product with `direction`. Bullet may deliver it in the object's own
        // frame, in which case it is rotated to world space first.
        const btVector3 n =
            normalInWorldSpace
                ? r.m_hitNormalLocal
                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces the capsule moves away from or along do not stop it.
        if (n.dot(direction) >= btScalar(-1e-4)) return m_closestHitFraction;
        // The index tells Resolve which part of a mesh or compound was hit; -1 when Bullet gives
        // no shape information.
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderData* c = PhysicsWorld::Get().Resolve(r.m_hitCollisionObject, index);
        // Returning the fraction unchanged drops this hit and lets the search go on to surfaces
        // behind it.
        if (!c || !blockers.Blocks(*c)) return m_closestHitFraction;
        // Narrowing the fraction makes Bullet pass over anything farther away, so the last hit
        // accepted is the nearest.
        m_closestHitFraction = r.m_hitFraction;
        normal = n.normalized();
        point = r.m_hitPointLocal;
        collider = c;
        return r.m_hitFraction;
    }

    const Blockers& blockers;
    btVector3 direction;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    ColliderData* collider = nullptr;
};

struct GroundRayCallback : btCollisionWorld::ClosestRayResultCallback {
    GroundRayCallback(const Blockers& blockers, const btVector3& from, const btVector3& to)
        : ClosestRayResultCallback(from, to), blockers(blockers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blockers.MayBlock(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderData* c = PhysicsWorld::Get().Resolve(r.m_collisionObject, index);
        // Filtered before the base class sees the hit; otherwise an ignored collider could hide
        // the ground beneath it.
        if (!c || !blockers.Blocks(*c)) return m_closestHitFraction;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    const Blockers& blockers;
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    PenetrationCallback(const Blockers& blockers, const btCollisionObject* probe)
        : blockers(blockers), probe(probe) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blockers.MayBlock(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // Distances are negative in an overlap. Overlaps no deeper than kBackOff are left alone,
        // and only a contact deeper than the deepest so far goes on.
        if (cp.getDistance() >= btScalar(-kBackOff) || -cp.getDistance() <= depth) return 0;
        // Bullet may pass the probe as either object of the pair. m_normalWorldOnB points from the
        // second to the first, so it is turned round when the probe is second, and `push` leads
        // the probe out in both cases.
        const bool probeFirst = w0->getCollisionObject() == probe;
        const ColliderData* c = PhysicsWorld::Get().Resolve(
            probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
            probeFirst ? index1 : index0);
        if (!c || !blockers.Blocks(*c)) return 0;
        depth = -cp.getDistance();
        push = probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        return 0;
    }

    const Blockers& blockers;
    const btCollisionObject* probe;
    btScalar depth = 0;
    btVector3 push{0, 0, 0};
};

/// What one Move asks for, and the rules it walks by.
struct MoveRequest {
    Vector3 origin;  // the capsule's centre, out of what it overlapped
    // Stays at the starting height for the whole attempt, so the height of a step is measured from
    // where the move began, not from where the capsule has been lifted to.
    float feet;      // the capsule's lowest point at the origin
    float up;        // the motion's rise
    float down;      // the motion's fall
    Vector3 side;    // the motion's horizontal part
    float stepOffset;
    // The cosine of the slope limit less a small tolerance: for 45 degrees about 0.707, so a 30
    // degree slope, with normal y 0.866, is walkable.
    float walkableY;  // the least normal y of a walkable surface

    bool Walkable(const Vector3& normal) const { return normal.y >= walkableY; }
};

/// Where one attempt at a move ended.
struct MoveResult {
    Vector3 position;
    CollisionFlags flags = CollisionFlags::None;
    // Set only in an attempt that allowed a step, so the second attempt cannot ask for a third.
    bool retry = false;  // it took a step it may not: try again without one
};

Vector3 Horizontal(const Vector3& v) { return {v.x, 0.0f, v.z}; }

/// One Move: the sweeps, the flags and the colliders hit, first hit of each kept.
class Mover {
public:
    // Two capsules of the same segment: the sweeps use one widened by the skin, so moves stop that
    // far short of surfaces, while Recover tests the real body and does not push it out of mere
    // skin contact. Bullet's capsule height is the length of the segment without the caps, hence 2
    // * halfSegment.
    Mover(btCollisionWorld* world, const Blockers& blockers, float radius, float halfSegment,
          float skin)
        : _world(world),
          _blockers(blockers),
          _sweepShape(radius + skin, 2 * halfSegment),
          _bodyShape(radius, 2 * halfSegment) {}

    // `direction` must have unit length. Without a hit, `distance` comes back unchanged, so
    // callers can advance by it in either case; without a world, nothing blocks.
    SweepHit Sweep(const Vector3& from, const Vector3& direction, float distance) {
        SweepHit out;
        out.distance = distance;
        if (!_world || distance <= 1e-7f) return out;
        const btVector3 dir = ToBt(direction);
        SweepCallback callback(_blockers, dir);
        const btTransform start(btQuaternion::getIdentity(), ToBt(from));
        const btTransform end(btQuaternion::getIdentity(), ToBt(from + direction * distance));
        _world->convexSweepTest(&_sweepShape, start, end, callback);
        if (!callback.collider) return out;
        out.hit = true;
        // A sweep of 2 that hits at fraction 0.5 gives 0.9999. The clamp keeps a hit at the very
        // start from moving the capsule backwards.
        out.distance = std::max(0.0f, callback.m_closestHitFraction * distance - kBackOff);
        out.normal = FromBt(callback.normal);
        out.point = FromBt(callback.point);
        out.collider = callback.collider;
        // Hits are recorded here, so every sweep of an attempt adds to the list that is reported
        // later.
        Record(out);
        return out;
    }

    /// Pushes `position` out of what the capsule overlaps.
    void Recover(Vector3& position) {
        if (!_world) return;
        // Each pass undoes only the deepest overlap, since pushing out of one collider can change
        // the others. A corner may need several passes, and after the last one some overlap can
        // remain.
        for (int i = 0; i < kRecoveryIterations; ++i) {
            btCollisionObject probe;
            probe.setCollisionShape(&_bodyShape);
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
            PenetrationCallback callback(_blockers, &probe);
            _world->contactTest(&probe, callback);
            if (callback.depth <= 0) return;
            // An overlap of 0.03 moves the capsule by 0.0301, so that it ends just clear of the
            // surface.
            position += FromBt(callback.push) * (callback.depth + kBackOff);
        }
    }

    /// Whether the surface just past `point` along `forward` can be walked on: what tells the
    /// edge of a step (a steep contact normal on a flat top) from a steep slope.
    bool WalkableBeyond(const Vector3& point, const Vector3& forward, float walkableY) const {
        if (!_world) return false;
        // The ray starts 0.05 above the contact and 0.02 past it, and ends 0.05 below it. It thus
        // meets the top of a step beyond its edge, while on a steep slope it meets the slope
        // again.
        const btVector3 from = ToBt(point + Vector3::Up * 0.05f + forward * 0.02f);
        const btVector3 to = from - btVector3(0, 0.1f, 0);
        GroundRayCallback callback(_blockers, from, to);
        _world->rayTest(from, to, callback);
        return callback.hasHit() && callback.m_hitNormalWorld.normalized().y() >= walkableY;
    }

    /// One attempt from the request's origin, with or without a step up: up by the rise and
    /// the step, sideways, then down by the fall and the step taken back. The hits are this
    /// attempt's.
    MoveResult Attempt(const MoveRequest& request, bool allowStep) {
        // Emptied first, so that a retry does not also report what only the abandoned attempt
        // touched.
        _hits.clear();
        MoveResult result;
        result.position = request.origin;
        // Without sideways motion there is nothing to step onto, so a jump or a fall is not
        // lifted.
        const float stepUp =
            allowStep && request.side.SqrMagnitude() > 0 ? request.stepOffset : 0.0f;
        const float risen = Rise(request, stepUp, result);
        Slide(request, result);
        // Only the part of the step really climbed is taken back. With a rise of 0 and a step of
        // 0.3 under a ceiling that stops the capsule at 0.1, `stepped` is 0.1. When the ceiling
        // cuts the motion's own rise short, the difference is negative and becomes 0.
        Drop(request, std::max(0.0f, risen - request.up), allowStep, result);
        return result;
    }

    const std::vector<SweepHit>& Hits() const { return _hits; }

private:
    /// Up by the rise plus `stepUp`, stopped by ceilings; returns how far it rose.
    float Rise(const MoveRequest& request, float stepUp, MoveResult& result) {
        if (!(request.up + stepUp > 0)) return 0.0f;
        const SweepHit hit = Sweep(result.position, Vector3::Up, request.up + stepUp);
        // A ceiling counts only when it cuts short the rise the motion asked for; one that merely
        // limits the extra lift for a step is not reported.
        if (hit.hit && request.up > 0 && hit.distance < request.up)
            result.flags |= CollisionFlags::Above;
        result.position += Vector3::Up * hit.distance;
        return hit.distance;
    }

    /// Sideways: slides along walls, walks up walkable slopes.
    void Slide(const MoveRequest& request, MoveResult& result) {
        Vector3 remaining = request.side;
        for (int i = 0; i < kSlideIterations && remaining.SqrMagnitude() > 1e-12f; ++i) {
            const float length = remaining.Magnitude();
            const Vector3 dir = remaining / length;
            const SweepHit hit = Sweep(result.position, dir, length);
            result.position += dir * hit.distance;
            if (!hit.hit) break;
            // What is left is redirected below, and the next pass sweeps it from the new position.
            remaining = dir * (length - hit.distance);
            // A contact higher than a step above the feet is a wall, whatever its normal says.
            if (request.Walkable(hit.normal) && hit.point.y - request.feet <= request.stepOffset) {
                // Removes the part that points into the slope and keeps the rest, including its
                // rise. A remaining (1, 0, 0) against a 30 degree slope with normal (-0.5, 0.866,
                // 0) becomes (0.75, 0.433, 0), which climbs it.
                remaining -= hit.normal * Vector3::Dot(remaining, hit.normal);
            } else {
                result.flags |= CollisionFlags::Sides;
                // Only the horizontal part of a wall's normal is used, so a leaning wall can
                // neither lift the capsule nor press it down. A vertical normal leaves no
                // direction to slide in, and the loop ends.
                const Vector3 n = Horizontal(hit.normal).Normalized();
                if (n.SqrMagnitude() == 0) break;
                remaining -= n * Vector3::Dot(remaining, n);
            }
        }
    }

    /// Down by the fall plus `stepped`, the step taken back; asks for a retry when the step
    /// may not be taken.
    void Drop(const MoveRequest& request, float stepped, bool allowStep, MoveResult& result) {
        const float drop = request.down + stepped;
        if (!(drop > 0)) return;
        const SweepHit hit = Sweep(result.position, Vector3::Down, drop);
        result.position += Vector3::Down * hit.distance;
        if (!hit.hit) return;
        // Landing before the whole step was taken back means the capsule now stands higher than it
        // would have without it: with `stepped` 0.3 and a drop of 0.1, it is 0.2 up.
        const bool onStep = hit.distance < stepped - 1e-4f;
        // Landing higher than a step above the feet means the step was too tall.
        if (onStep && allowStep && hit.point.y - request.feet > request.stepOffset) {
            result.retry = true;
            return;
        }
        // Ground counts when the motion fell or the capsule landed on a step. A purely horizontal
        // move that comes back down to its old height does not set Below.
        if (hit.normal.y > 0 && (request.down > 0 || onStep)) result.flags |= CollisionFlags::Below;
        // A round capsule bottom touches the edge of a step with a tilted normal, which alone
        // would look too steep to stand on.
        const bool edge =
            onStep && WalkableBeyond(hit.point, request.side.Normalized(), request.walkableY);
        if (request.Walkable(hit.normal) || edge) return;
        // A step onto an unwalkable surface is not taken.
        if (onStep && allowStep) {
            result.retry = true;
            return;
        }
        result.flags |= CollisionFlags::Sides;
        // The unused fall is turned along the surface. With 1 left over a 60 degree slope with
        // normal (0.866, 0.5, 0), it becomes (0.433, -0.75, 0). One more sweep carries it out and
        // stops at the first obstacle.
        Vector3 slide = Vector3::Down * (drop - hit.distance);
        slide -= hit.normal * Vector3::Dot(slide, hit.normal);
        const float length = slide.Magnitude();
        if (length > 1e-6f)
            result.position +=
                slide / length * Sweep(result.position, slide / length, length).distance;
    }

    void Record(const SweepHit& hit) {
        // One report for each collider, even when the lift, the slide and the drop all touch it;
        // the first contact's point and normal stay.
        for (const SweepHit& h : _hits)
            if (h.collider == hit.collider) return;
        _hits.push_back(hit);
    }

    btCollisionWorld* _world;
    const Blockers& _blockers;
    btCapsuleShape _sweepShape;
    btCapsuleShape _bodyShape;
    std::vector<SweepHit> _hits;
};

/// Sends OnControllerColliderHit to the behaviours of the controller's object for each collider
/// hit that still takes part, until the controller goes.
void ReportHits(CharacterController& controller, const std::vector<SweepHit>& hits,
                const Vector3& motion) {
    // Turns false once the controller is destroyed, which a behaviour may do while it handles a
    // hit.
    const Ref<CharacterController> me(&controller);
    for (const SweepHit& h : hits) {
        // A behaviour told of an earlier hit may have taken this collider out of the world.
        if (!h.collider->live) continue;
        ControllerColliderHit hit;
        hit.controller = me;
        hit.collider = Ref<Collider>(h.collider->collider);
        hit.rigidbody =
            h.collider->body ? Ref<Rigidbody>(h.collider->body->rigidbody) : Ref<Rigidbody>();
        hit.gameObject = h.collider->collider->GetGameObject();
        hit.transform = h.collider->collider->GetTransform();
        hit.point = h.point;
        hit.normal = h.normal;
        // The motion asked of Move as a whole, not the direction of the sweep that made this hit.
        hit.moveDirection = motion.Normalized();
        hit.moveLength = motion.Magnitude();
        detail::Deliver(controller.Owner(), [&](Behaviour& b) { b.OnControllerColliderHit(hit); });
        // `controller` must not be used after this point once it is gone.
        if (!me) break;
    }
}

}  // namespace

CharacterController::CharacterController() { Data().controller = this; }

// Gives the scaled capsule: the radius follows the larger of the x and z scales, the height the y
// scale. Height 2 and radius 0.5 at scale 1 give a half segment of 0.5; a height under twice the
// radius gives 0, a sphere. BuildShape uses the same formulas, and the two must stay in step or
// Move would sweep a different capsule from the one others collide with.
void CharacterController::Dimensions(float& radius, float& halfSegment) const {
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    const Vector3 scale = t ? detail::ReadWorldScale(*t) : Vector3::One;
    radius = std::max(kMinExtent, _radius * std::max(std::fabs(scale.x), std::fabs(scale.z)));
    halfSegment = std::max(0.0f, _height * std::fabs(scale.y) * 0.5f - radius);
}

std::unique_ptr<btCollisionShape> CharacterController::BuildShape(const Vector3& scale) const {
    const float radius =
        std::max(kMinExtent, _radius * std::max(std::fabs(scale.x), std::fabs(scale.z)));
    const float half = std::max(0.0f, _height * std::fabs(scale.y) * 0.5f - radius);
    if (half <= 0) return std::make_unique<btSphereShape>(radius);
    return std::make_unique<btCapsuleShape>(radius, 2 * half);
}

Vector3 CharacterController::ClosestPointInShape(const Vector3& point, const Vector3&) const {
    float radius = 0, half = 0;
    Dimensions(radius, half);
    // The nearest point on the capsule's middle segment. Measuring from it treats the caps and the
    // side alike: with radius 0.5, the point (3, 0, 0) gives (0.5, 0, 0).
    const Vector3 core(0.0f, std::clamp(point.y, -half, half), 0.0f);
    const Vector3 d = point - core;
    const float length = d.Magnitude();
    return length <= radius ? point : core + d * (radius / length);
}

void CharacterController::SetRadius(float radius) {
    _radius = std::max(kMinExtent, std::fabs(radius));
    InvalidateShape();
}

void CharacterController::SetHeight(float height) {
    _height = std::fabs(height);
    // A step may not be taller than the capsule. Growing the height again later does not bring the
    // old step offset back.
    _stepOffset = std::min(_stepOffset, _height);
    InvalidateShape();
}

void CharacterController::SetCenter(const Vector3& center) {
    _center = center;
    InvalidateShape();
}

void CharacterController::SetSlopeLimit(float degrees) {
    // A higher limit lowers the cosine Move compares normals with, so at 0 only practically level
    // ground is walkable and at 180 every normal passes.
    _slopeLimit = std::clamp(degrees, 0.0f, 180.0f);
}

void CharacterController::SetStepOffset(float offset) {
    _stepOffset = std::clamp(offset, 0.0f, _height);
}

void CharacterController::SetSkinWidth(float width) { _skinWidth = std::max(kMinExtent, width); }

void CharacterController::SetMinMoveDistance(float distance) {
    _minMoveDistance = std::max(0.0f, distance);
}

void CharacterController::ApplyStoredShape() {
    // Runs the stored fields through their own setters, which bring them into range. The height
    // comes before the step offset because that is clamped to it, and std::clamp needs an upper
    // bound not below 0.
    SetRadius(_radius);
    SetHeight(_height);
    SetSlopeLimit(_slopeLimit);
    SetStepOffset(_stepOffset);
    SetSkinWidth(_skinWidth);
    SetMinMoveDistance(_minMoveDistance);
}

void CharacterController::SetDetectCollisions(bool detect) {
    if (_detectCollisions == detect) return;
    _detectCollisions = detect;
    // The world is told only while the collider takes part in it.
    if (Data().live) PhysicsWorld::Get().RoleChanged(Data());
}

CollisionFlags CharacterController::Move(const Vector3& motion) {
    ColliderData& self = Data();
    Transform* transform = Owner() ? Owner()->TransformRaw() : nullptr;
    if (!self.live || !transform) return CollisionFlags::None;
    // The previous flags are returned, so a character that stood on the ground still counts as
    // standing there after a move too small to carry out.
    if (motion.Magnitude() < _minMoveDistance) {
        _velocity = Vector3::Zero;
        return _flags;
    }
    PhysicsWorld& world = PhysicsWorld::Get();
    world.Update();

    float radius = 0, half = 0;
    Dimensions(radius, half);
    // The centre is scaled but not rotated, because the capsule stays upright whatever the
    // object's rotation.
    const Vector3 offset = Vector3::Scale(detail::ReadWorldScale(*transform), _center);
    const Vector3 start = transform->Position();
    const Blockers blockers{self};
    Mover mover(world.Bullet(), blockers, radius, half, _skinWidth);
    Vector3 origin = start + offset;
    if (_overlapRecovery) mover.Recover(origin);
    // The values are given by position and must follow the order of MoveRequest's fields. They use
    // the origin after recovery, so the feet match where the sweeps start.
    const MoveRequest request{origin,
                              origin.y - half - radius,
                              std::max(motion.y, 0.0f),
                              std::max(-motion.y, 0.0f),
                              Horizontal(motion),
                              _stepOffset,
                              std::cos(_slopeLimit * Mathf::Deg2Rad) - 1e-4f};
    MoveResult result = mover.Attempt(request, true);
    if (result.retry) result = mover.Attempt(request, false);

    const Vector3 end = result.position - offset;
    transform->SetPosition(end);
    const float dt = Time::DeltaTime();
    // Taken from the distance really covered, including any push out of an overlap: walking into a
    // wall gives about 0, whatever was asked.
    _velocity = dt > 0 ? (end - start) / dt : Vector3::Zero;
    _flags = result.flags;
    // Brings the Bullet object and its broadphase box to the new place at once, so that queries
    // made before the next physics step, including those from the hit handlers below, find the
    // character there.
    if (self.objectInWorld && world.Bullet()) {
        self.object->setWorldTransform(self.WorldFrame());
        world.Bullet()->updateSingleAabb(self.object.get());
        detail::ReadWorldPose(*transform, self.lastPosition, self.lastRotation);
    }
    // Comes last, when the transform and the stored results are complete, since a handler may call
    // Move again or destroy the controller. The local flags are returned for the same reason, as
    // `_flags` may have changed or be gone.
    ReportHits(*this, mover.Hits(), motion);
    return result.flags;
}

bool CharacterController::SimpleMove(const Vector3& speed) {
    const float dt = Time::DeltaTime();
    // Cleared before gravity is added, so that fall speed does not build up while standing. One
    // frame's pull still remains, which gives the move a small fall and lets Drop find the ground
    // again: with gravity -9.81 and a frame of 0.02 s, the speed is -0.1962 and the fall about
    // 0.004.
    if (IsGrounded()) _fallSpeed = 0.0f;
    _fallSpeed += Physics::Gravity().y * dt;
    // `speed.y` is ignored; the vertical speed comes from gravity alone.
    Move(Vector3(speed.x, _fallSpeed, speed.z) * dt);
    if (IsGrounded()) _fallSpeed = 0.0f;
    return IsGrounded();
}

}  // namespace engine
