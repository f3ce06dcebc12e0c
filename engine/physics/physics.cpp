/*
 * Answers ray, sphere sweep and overlap queries from the Bullet world and reads or changes the
 * global physics settings. A query packs its layer mask and trigger choice into a filter, has the
 * world prepared, and lets a collector turn Bullet's reports into entries in a scratch list owned
 * by the world. That list is sorted, cleared of duplicates and copied into results that the caller
 * keeps. Because the scratch lists are shared, a later query of the same kind overwrites them.
 * Changes to collision rules are stored first and then followed by a refilter, so that existing
 * objects take them up.
 */
#include "engine/physics/physics.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/world.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

using detail::ColliderData;
using detail::FromBt;
using detail::ProxyData;
using detail::QueryHit;
using detail::ToBt;
using detail::World;

// Rays and sweeps longer than this are cut to it.
constexpr float kLongestQuery = 1e6f;

// An explicit choice by the caller wins over the global setting; a value other than Collide or
// UseGlobal leaves triggers out.
bool HitsTriggers(QueryTriggerInteraction triggers) {
    return triggers == QueryTriggerInteraction::Collide ||
           (triggers == QueryTriggerInteraction::UseGlobal &&
            World().Settings().queriesHitTriggers);
}

/// What a query accepts.
struct QueryFilter {
    // Callers fill this struct by position, mask first, so the order of the two fields matters.
    int32_t mask;
    // When false, just solid colliders pass; when true, solid ones and triggers both do.
    bool triggers;

    bool Admits(const ColliderData& c) const {
        return LayerMask::Contains(mask, c.LiveLayer()) && (triggers || c.Solid());
    }
    /// A quick test on a whole Bullet object: could any of its colliders be admitted?
    bool MayAdmit(const btCollisionObject* object) const {
        const auto* proxy = static_cast<const ProxyData*>(object->getUserPointer());
        // An object without a proxy cannot be traced to a collider, so it is skipped.
        if (!proxy) return false;
        if (proxy->kind == ProxyData::Kind::Collider)
            return Admits(static_cast<const ColliderData&>(*proxy));
        // Whatever is not a Collider proxy is taken to be a BodyData, so a new kind of proxy would
        // need its own branch before this cast.
        const auto& body = static_cast<const detail::BodyData&>(*proxy);
        if (!body.rigidbody->DetectCollisions()) return false;
        // One acceptable collider is enough to let the whole body through. The collectors test the
        // collider actually hit again, since its neighbours on the body may be on other layers.
        for (const ColliderData* c : body.solids)
            if (Admits(*c)) return true;
        return false;
    }
};

/// Nearest first, ties in collider order; one entry per collider.
void SortAndDedupe(std::vector<QueryHit>& found) {
    // Grouping by collider, nearest first, puts duplicates side by side, which std::unique needs,
    // and makes it keep the nearest. With ids A = 1 and B = 2, the hits A at 5, B at 2, A at 3
    // become A3, A5, B2, then A3, B2, and after the last sort B2, A3.
    std::sort(found.begin(), found.end(), [](const QueryHit& a, const QueryHit& b) {
        return a.collider->id != b.collider->id ? a.collider->id < b.collider->id
                                                : a.distance < b.distance;
    });
    found.erase(
        std::unique(found.begin(), found.end(),
                    [](const QueryHit& a, const QueryHit& b) { return a.collider == b.collider; }),
        found.end());
    std::sort(found.begin(), found.end(), [](const QueryHit& a, const QueryHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider->id < b.collider->id;
    });
}

int32_t TriangleOf(const ColliderData& c, const btCollisionWorld::LocalShapeInfo* info) {
    // Bullet uses the same index field for the child of a compound shape, so it counts as a
    // triangle just for a standalone collider with a concave shape; otherwise the answer is -1.
    if (!info || !c.Standalone() || !c.shape || !c.shape->isConcave()) return -1;
    return info->m_triangleIndex;
}

// Gathers the hits along a ray instead of the closest one. The direction must have unit length,
// because hit points are worked out as origin plus direction times distance.
struct RayCollector : btCollisionWorld::RayResultCallback {
    RayCollector(const QueryFilter& filter, const Vector3& origin, const Vector3& direction,
                 float length, std::vector<QueryHit>& out)
        : filter(filter), origin(origin), direction(direction), length(length), out(out) {}

    // Replaces Bullet's own group and mask test, so the query's filter alone decides which objects
    // are tried.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.MayAdmit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        // The index tells Resolve which part of the object was hit; -1 stands for a hit without
        // part information.
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderData* c = World().Resolve(r.m_collisionObject, index);
        // A ray that starts inside a collider does not report it.
        if (!c || !filter.Admits(*c) || r.m_hitFraction <= 0) return m_closestHitFraction;
        // Bullet may give the normal in the object's own space, in which case the object's
        // rotation takes it to world space.
        const btVector3 n =
            normalInWorldSpace
                ? r.m_hitNormalLocal
                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The fraction runs from 0 to 1 over the cast length: 0.25 of a 40 unit ray is a distance
        // of 10.
        const float distance = r.m_hitFraction * length;
        out.push_back({distance, origin + direction * distance, FromBt(n.normalized()), c,
                       TriangleOf(*c, r.m_localShapeInfo)});
        // Returning the unchanged fraction keeps Bullet from shortening the ray, so colliders
        // behind this one are still reported.
        return m_closestHitFraction;
    }

    QueryFilter filter;
    Vector3 origin, direction;
    float length;
    std::vector<QueryHit>& out;
};

// The sweep counterpart of RayCollector. It too leaves the closest fraction alone, so that hits
// beyond the first are gathered.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
    SweepCollector(const QueryFilter& filter, float length, std::vector<QueryHit>& out)
        : filter(filter), length(length), out(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.MayAdmit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderData* c = World().Resolve(r.m_hitCollisionObject, index);
        // What the sweep overlaps at its start is not reported.
        if (!c || !filter.Admits(*c) || r.m_hitFraction <= 0) return m_closestHitFraction;
        const btVector3 n =
            normalInWorldSpace
                ? r.m_hitNormalLocal
                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The distance is how far the sphere's centre travelled, not how far the contact point
        // lies from the origin: half of an 8 unit sweep gives 4. The point is taken from Bullet,
        // since it lies on the sphere's surface and off the centre's path.
        out.push_back({r.m_hitFraction * length, FromBt(r.m_hitPointLocal), FromBt(n.normalized()),
                       c, TriangleOf(*c, r.m_localShapeInfo)});
        return m_closestHitFraction;
    }

    QueryFilter filter;
    float length;
    std::vector<QueryHit>& out;
};

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    OverlapCollector(const QueryFilter& filter, const btCollisionObject* probe,
                     std::vector<ColliderData*>& out)
        : filter(filter), probe(probe), out(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.MayAdmit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // A positive distance is a gap between shapes that are near but not touching; zero counts
        // as touching.
        if (cp.getDistance() > 0) return 0;
        // The probe can be on either side of the pair, so the object and the index must both be
        // taken from the opposite side.
        const bool probeFirst = w0->getCollisionObject() == probe;
        ColliderData* c =
            World().Resolve(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                            probeFirst ? index1 : index0);
        // A collider with several contact points is added several times here; Touching removes the
        // repeats.
        if (c && filter.Admits(*c)) out.push_back(c);
        return 0;
    }

    QueryFilter filter;
    const btCollisionObject* probe;
    std::vector<ColliderData*>& out;
};

/// The world's hit list, emptied.
std::vector<QueryHit>& FreshHits() {
    std::vector<QueryHit>& hits = World().Scratch().hits;
    // Clearing keeps the capacity, so repeated casts can reuse the storage. The entries last until
    // the next ray or sweep.
    hits.clear();
    return hits;
}

// Appends to a list that the caller has emptied; with no world, no length or no direction it stays
// empty, which callers read as a miss.
void CastRay(const Vector3& origin, const Vector3& direction, float maxDistance,
             const QueryFilter& filter, std::vector<QueryHit>& found) {
    World().PrepareQuery();
    btDiscreteDynamicsWorld* bt = World().Bullet();
    // Normalizing makes maxDistance count in world units, whatever the length of the direction
    // passed in.
    const Vector3 dir = direction.Normalized();
    // The cut also turns an infinite maxDistance into a finite one, so that the end point can be
    // computed.
    const float length = std::min(maxDistance, kLongestQuery);
    // Written as a negated comparison so that a NaN length is refused along with zero and negative
    // ones.
    if (!bt || !(length > 0) || dir.SqrMagnitude() == 0) return;
    const Vector3 end = origin + dir * length;
    RayCollector collector(filter, origin, dir, length, found);
    bt->rayTest(ToBt(origin), ToBt(end), collector);
    SortAndDedupe(found);
}

void CastSphere(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                const QueryFilter& filter, std::vector<QueryHit>& found) {
    // Same order as in CastRay: the world is prepared before Bullet is fetched and asked.
    World().PrepareQuery();
    btDiscreteDynamicsWorld* bt = World().Bullet();
    const Vector3 dir = direction.Normalized();
    const float length = std::min(maxDistance, kLongestQuery);
    // A negative or NaN radius finds nothing, while zero is accepted and raised to a tiny sphere
    // below.
    if (!bt || !(length > 0) || dir.SqrMagnitude() == 0 || !(radius >= 0)) return;
    btSphereShape sphere(std::max(radius, 1e-4f));
    // Both poses share the identity rotation, so the sweep is a pure translation; turning a sphere
    // would change nothing.
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
    SweepCollector collector(filter, length, found);
    bt->convexSweepTest(&sphere, from, to, collector);
    SortAndDedupe(found);
}

// Swaps the raw collider pointer of a scratch entry for a Ref, giving a result that does not
// depend on the scratch list.
RaycastHit ToHit(const QueryHit& f) {
    RaycastHit hit;
    hit.point = f.point;
    hit.normal = f.normal;
    hit.distance = f.distance;
    hit.collider = Ref<Collider>(f.collider->collider);
    hit.triangleIndex = f.triangle;
    return hit;
}

/// Colliders overlapping `shape` at the pose, each once, in creation order; the list is
/// scratch, valid until the next overlap query.
std::vector<ColliderData*>& Touching(btCollisionShape& shape, const Vector3& center,
                                     const Quaternion& orientation, const QueryFilter& filter) {
    std::vector<ColliderData*>& found = World().Scratch().touching;
    // Emptied before the world is checked, so that the early return below hands back no leftovers
    // from the previous query.
    found.clear();
    World().PrepareQuery();
    btDiscreteDynamicsWorld* bt = World().Bullet();
    if (!bt) return found;
    // The probe is a temporary object that is not added to the world. It borrows the shape, which
    // must live until contactTest returns.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(ToBt(center, orientation));
    OverlapCollector collector(filter, &probe, found);
    bt->contactTest(&probe, collector);
    // Sorting by id gives creation order and also brings repeats of a collider together for
    // std::unique.
    std::sort(found.begin(), found.end(),
              [](const ColliderData* a, const ColliderData* b) { return a->id < b->id; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

/// Touching, nearest (by their closest point) to `center` first; the same scratch list.
const std::vector<ColliderData*>& Overlap(btCollisionShape& shape, const Vector3& center,
                                          const Quaternion& orientation,
                                          const QueryFilter& filter) {
    std::vector<std::pair<float, ColliderData*>>& ranked = World().Scratch().ranked;
    std::vector<ColliderData*>& found = Touching(shape, center, orientation, filter);
    ranked.clear();
    // Squared distances rank the same as real ones and need no square root. Both scratch lists are
    // in use during this loop, so ClosestPoint must not start an overlap query itself.
    for (ColliderData* c : found)
        ranked.emplace_back((c->collider->ClosestPoint(center) - center).SqrMagnitude(), c);
    // The stable sort keeps creation order among equals: squared distances 4, 1, 4 put the second
    // collider first, then the first, then the third.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Both lists have the same length, so the ranked order can be written back over the found list
    // without resizing.
    for (size_t i = 0; i < ranked.size(); ++i) found[i] = ranked[i].second;
    return found;
}

std::vector<Ref<Collider>> AllOf(const std::vector<ColliderData*>& found) {
    std::vector<Ref<Collider>> result;
    result.reserve(found.size());
    for (ColliderData* c : found) result.emplace_back(c->collider);
    return result;
}

int32_t CopyInto(const std::vector<ColliderData*>& found, std::span<Ref<Collider>> results) {
    // When the buffer is too small the tail of the list is dropped, which after Overlap means the
    // farthest colliders. Slots past the count keep their old values.
    const size_t n = std::min(found.size(), results.size());
    for (size_t i = 0; i < n; ++i) results[i] = Ref<Collider>(found[i]->collider);
    return static_cast<int32_t>(n);
}

btBoxShape BoxShape(const Vector3& halfExtents) {
    // Negative extents are mirrored and flat ones get a small thickness, so the box has volume on
    // each axis.
    const Vector3 half = Vector3::Max(
        Vector3(std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)),
        Vector3(1e-4f, 1e-4f, 1e-4f));
    btBoxShape box(ToBt(half));
    // The margin is at most half the thinnest half extent, leaving a positive core inside it. Half
    // extents of 1, 0.02, 1 give 0.01, while 1, 1, 1 gives the cap of 0.04.
    box.setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
    return box;
}

}  // namespace

// Asks the collider at the time of the call, so the answer follows later changes to its body; a
// hit without a collider gives none.
Ref<engine::Rigidbody> RaycastHit::Rigidbody() const {
    return collider ? collider->AttachedRigidbody() : Ref<engine::Rigidbody>();
}

Ref<engine::Transform> RaycastHit::Transform() const {
    // The body's transform comes first, so a hit on a child collider leads to the object that
    // carries the Rigidbody.
    if (const auto body = Rigidbody()) return body->GetTransform();
    return collider ? collider->GetTransform() : Ref<engine::Transform>();
}

Vector3 Physics::Gravity() { return World().Settings().gravity; }

void Physics::SetGravity(const Vector3& gravity) {
    World().Settings().gravity = gravity;
    // Called after the new value is stored, so that the world reacts to that one.
    World().GravityChanged();
}

void Physics::IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore) {
    // Both layers are checked before the setting is touched, so a bad number changes nothing.
    detail::CheckLayer(layer1);
    detail::CheckLayer(layer2);
    // The table records which layers do meet, hence the negation.
    World().Settings().layers.Set(layer1, layer2, !ignore);
    World().RefilterAll();
}

bool Physics::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) {
    detail::CheckLayer(layer1);
    detail::CheckLayer(layer2);
    return !World().LayersMeet(layer1, layer2);
}

void Physics::IgnoreCollision(const Ref<Collider>& collider1, const Ref<Collider>& collider2,
                              bool ignore) {
    if (!collider1 || !collider2) ThrowNullReference();
    // Pairs are stored by instance id, so a pair can be set while its colliders are out of the
    // simulation. A false result from Set ends the call without refiltering.
    if (!World().Settings().ignoredPairs.Set(collider1->GetInstanceID(), collider2->GetInstanceID(),
                                             ignore))
        return;
    // The flags are raised but not lowered here: when one pair is allowed again, either collider
    // may still be part of another ignored pair.
    if (ignore) collider1->Data().hasIgnores = collider2->Data().hasIgnores = true;
    // A collider that is not live is skipped; its pair stays recorded in the settings.
    for (const auto* c : {&collider1, &collider2})
        if ((*c)->Data().live) World().Refilter((*c)->Data());
}

bool Physics::GetIgnoreCollision(const Ref<Collider>& collider1, const Ref<Collider>& collider2) {
    if (!collider1 || !collider2) ThrowNullReference();
    return World().IsIgnored(collider1->GetInstanceID(), collider2->GetInstanceID());
}

bool Physics::QueriesHitTriggers() { return World().Settings().queriesHitTriggers; }

void Physics::SetQueriesHitTriggers(bool hit) { World().Settings().queriesHitTriggers = hit; }

bool Physics::AutoSyncTransforms() { return World().Settings().autoSyncTransforms; }

void Physics::SetAutoSyncTransforms(bool sync) { World().Settings().autoSyncTransforms = sync; }

void Physics::SyncTransforms() { World().SyncTransforms(); }

void Physics::Simulate(float step) {
    // The step runs to its end before Dispatch is called.
    World().Step(step);
    World().Dispatch();
}

void Physics::ResetSettings() {
    // The fields are written directly, without the setters, so the refilter and the gravity notice
    // at the end are needed, once for the whole batch.
    auto& s = World().Settings();
    s.gravity = Vector3(0.0f, -9.81f, 0.0f);
    s.layers.Reset();
    s.ignoredPairs.Clear();
    s.queriesHitTriggers = true;
    s.autoSyncTransforms = false;
    World().RefilterAll();
    World().GravityChanged();
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      int32_t layerMask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, int32_t layerMask, QueryTriggerInteraction triggers) {
    auto& found = FreshHits();
    CastRay(origin, direction, maxDistance, {layerMask, HitsTriggers(triggers)}, found);
    if (found.empty()) return false;
    // The list is sorted by distance, so its front is the nearest hit. On a miss the caller's hit
    // is left as it was.
    hit = ToHit(found.front());
    return true;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask,
                                            QueryTriggerInteraction triggers) {
    auto& found = FreshHits();
    CastRay(ray.origin, ray.direction, maxDistance, {layerMask, HitsTriggers(triggers)}, found);
    std::vector<RaycastHit> hits;
    hits.reserve(found.size());
    // Copies the hits out in order, nearest first, because the scratch list is reused by the next
    // cast.
    for (const QueryHit& f : found) hits.push_back(ToHit(f));
    return hits;
}

int32_t Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance,
                                 int32_t layerMask, QueryTriggerInteraction triggers) {
    auto& found = FreshHits();
    CastRay(ray.origin, ray.direction, maxDistance, {layerMask, HitsTriggers(triggers)}, found);
    // With five hits and room for three, the three nearest are written and 3 is returned, so a
    // full buffer may mean that more were found.
    const size_t n = std::min(found.size(), results.size());
    for (size_t i = 0; i < n; ++i) results[i] = ToHit(found[i]);
    return static_cast<int32_t>(n);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                         RaycastHit& hit, float maxDistance, int32_t layerMask,
                         QueryTriggerInteraction triggers) {
    auto& found = FreshHits();
    // Colliders that the sphere already overlaps at its start are not reported, so a close
    // obstacle may call for CheckSphere as well.
    CastSphere(origin, radius, direction, maxDistance, {layerMask, HitsTriggers(triggers)}, found);
    if (found.empty()) return false;
    hit = ToHit(found.front());
    return true;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance,
                                               int32_t layerMask,
                                               QueryTriggerInteraction triggers) {
    auto& found = FreshHits();
    CastSphere(ray.origin, radius, ray.direction, maxDistance, {layerMask, HitsTriggers(triggers)},
               found);
    std::vector<RaycastHit> hits;
    hits.reserve(found.size());
    // The same sorted order as RaycastAll, with one entry per collider.
    for (const QueryHit& f : found) hits.push_back(ToHit(f));
    return hits;
}

std::vector<Ref<Collider>> Physics::OverlapSphere(const Vector3& position, float radius,
                                                  int32_t layerMask,
                                                  QueryTriggerInteraction triggers) {
    // Zero and negative radii become a tiny probe here, whereas CastSphere refuses negative ones.
    btSphereShape sphere(std::max(radius, 1e-4f));
    return AllOf(
        Overlap(sphere, position, Quaternion::Identity, {layerMask, HitsTriggers(triggers)}));
}

int32_t Physics::OverlapSphereNonAlloc(const Vector3& position, float radius,
                                       std::span<Ref<Collider>> results, int32_t layerMask,
                                       QueryTriggerInteraction triggers) {
    btSphereShape sphere(std::max(radius, 1e-4f));
    // Overlap ranks the whole list before it is cut, so a short buffer receives the nearest
    // colliders, not the oldest.
    return CopyInto(
        Overlap(sphere, position, Quaternion::Identity, {layerMask, HitsTriggers(triggers)}),
        results);
}

std::vector<Ref<Collider>> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                               const Quaternion& orientation, int32_t layerMask,
                                               QueryTriggerInteraction triggers) {
    // The shape is a local that outlives the query, as the probe in Touching points to it.
    btBoxShape box = BoxShape(halfExtents);
    return AllOf(Overlap(box, center, orientation, {layerMask, HitsTriggers(triggers)}));
}

int32_t Physics::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents,
                                    std::span<Ref<Collider>> results, const Quaternion& orientation,
                                    int32_t layerMask, QueryTriggerInteraction triggers) {
    btBoxShape box = BoxShape(halfExtents);
    // As with spheres, the count returned is the number written, not the number found.
    return CopyInto(Overlap(box, center, orientation, {layerMask, HitsTriggers(triggers)}),
                    results);
}

bool Physics::CheckSphere(const Vector3& position, float radius, int32_t layerMask,
                          QueryTriggerInteraction triggers) {
    btSphereShape sphere(std::max(radius, 1e-4f));
    // Uses Touching instead of Overlap, since a yes or no answer needs no ranking and so no
    // closest point per collider.
    return !Touching(sphere, position, Quaternion::Identity, {layerMask, HitsTriggers(triggers)})
                .empty();
}

bool Physics::CheckBox(const Vector3& center, const Vector3& halfExtents,
                       const Quaternion& orientation, int32_t layerMask,
                       QueryTriggerInteraction triggers) {
    btBoxShape box = BoxShape(halfExtents);
    // Skips the ranking as CheckSphere does; BoxShape has already made the extents positive.
    return !Touching(box, center, orientation, {layerMask, HitsTriggers(triggers)}).empty();
}

}  // namespace engine
