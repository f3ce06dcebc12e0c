/*
 * Answers overlap, ray and circle-cast queries against the Box2D world and gives access to the
 * global 2D physics settings. Each query empties the world's shared hit list, applies pending
 * changes through PrepareQuery, collects candidates by bounding box or ray, tests them exactly,
 * then removes duplicates and sorts. The public forms differ only in where the filter comes from
 * and in how the list is copied out: first hit, caller's buffer or new vector. The list is reused
 * by the next query, so results are copied before returning. Settings live outside the Box2D
 * world, and changes that affect existing contacts or gravity are also pushed into it.
 */
#include "engine/physics2d/physics2d.h"

#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/detail/world2d.h"
#include "engine/physics2d/rigidbody2d.h"

namespace engine {

namespace {

using detail::Collider2DData;
using detail::FromB2;
using detail::Physics2DWorld;
using detail::QueryHit2D;
using detail::ToB2;
using detail::World2D;

// Rays and casts longer than this are cut to it.
constexpr float kLongestQuery = 1e6f;

/// The filter of the layer-mask forms: the world's trigger setting, the mask, the depth range.
ContactFilter2D MaskFilter(int32_t layerMask, float minDepth = Mathf::NegativeInfinity,
                           float maxDepth = Mathf::Infinity) {
    // Forms that take a ContactFilter2D do not come through here, so the queriesHitTriggers
    // setting has no effect on them.
    ContactFilter2D filter;
    filter.useTriggers = World2D().Settings().queriesHitTriggers;
    filter.SetLayerMask(layerMask);
    // One bound that differs from its infinite default is enough to set the depth range. With both
    // at their defaults the filter's depth settings are left untouched.
    if (minDepth != Mathf::NegativeInfinity || maxDepth != Mathf::Infinity)
        filter.SetDepth(minDepth, maxDepth);
    return filter;
}

/// Nearest first, ties in collider order; one entry per collider.
/// Keeps each collider's first entry by order.
void Dedupe(std::vector<QueryHit2D>& found) {
    // Sorting by id groups a collider's entries, with the smallest order in front. Collider 3 at
    // 0.6 and 0.2 and collider 1 at 0.4 become 1:0.4, 3:0.2, 3:0.6, and the 0.6 entry is then
    // dropped.
    std::sort(found.begin(), found.end(), [](const QueryHit2D& a, const QueryHit2D& b) {
        return a.collider->id != b.collider->id ? a.collider->id < b.collider->id
                                                : a.order < b.order;
    });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const QueryHit2D& a, const QueryHit2D& b) {
                                // std::unique compares neighbours only, so it depends on the
                                // grouping made by the sort above.
                                return a.collider == b.collider;
                            }),
                found.end());
}

void SortByOrder(std::vector<QueryHit2D>& found) {
    std::sort(found.begin(), found.end(), [](const QueryHit2D& a, const QueryHit2D& b) {
        // Equal orders fall back to the id, so the result does not depend on the order in which
        // Box2D reported the fixtures.
        return a.order != b.order ? a.order < b.order : a.collider->id < b.collider->id;
    });
}

void SortAndDedupe(std::vector<QueryHit2D>& found) {
    // Dedupe has to come first: it leaves the list in id order, which would undo the sort by
    // nearness.
    Dedupe(found);
    SortByOrder(found);
}

/// The world's hit list, emptied.
std::vector<QueryHit2D>& FreshHits() {
    // There is a single list for all queries, so no other query may start until the caller has
    // copied its results out. Clearing keeps the capacity, which spares later queries the
    // allocation.
    std::vector<QueryHit2D>& hits = World2D().QueryHits();
    hits.clear();
    return hits;
}

/// Calls `f(fixture, data)` for every admitted fixture whose box meets `box`.
template <class F>
void ForEachCandidate(b2World& world, const b2AABB& box, const ContactFilter2D& filter, F&& f) {
    // This is only the broad phase. Box2D tests slightly enlarged boxes, so the callback still
    // needs an exact test. A fixture whose shape has several children, such as a chain, can be
    // reported once per child; callers deal with the repeats by deduplicating.
    struct Query : b2QueryCallback {
        const ContactFilter2D& filter;
        F& f;
        Query(const ContactFilter2D& filter, F& f) : filter(filter), f(f) {}
        bool ReportFixture(b2Fixture* fixture) override {
            Collider2DData* data = Physics2DWorld::DataOf(fixture);
            // Fixtures without collider data and colliders that are not live are left out before
            // the filter looks at them.
            if (data && data->live && filter.Admits(*data->collider)) f(*fixture, *data);
            // Returning false would end the whole query at the first fixture.
            return true;
        }
    } query(filter, f);
    world.QueryAABB(&query, box);
}

/// Colliders overlapping `shape` at `at`, nearest to `center` first.
void Overlap(const b2Shape& shape, const b2Transform& at, const Vector2& center,
             const ContactFilter2D& filter, std::vector<QueryHit2D>& found) {
    World2D().PrepareQuery();
    // Fetched after PrepareQuery, which brings the simulation up to date first. Null means that
    // nothing takes part, and the found list stays empty.
    b2World* world = World2D().Box2D();
    if (!world) return;
    b2AABB box;
    shape.ComputeAABB(&box, at, 0);
    ForEachCandidate(*world, box, filter, [&](b2Fixture& fixture, Collider2DData& data) {
        for (int32 child = 0; child < fixture.GetShape()->GetChildCount(); ++child) {
            if (b2TestOverlap(&shape, 0, fixture.GetShape(), child, at,
                              fixture.GetBody()->GetTransform())) {
                // The order is a placeholder until the distances are known below.
                found.push_back({&data, 0, {}, {}, {}});
                // Leaves the callback for this fixture only; one overlapping child is enough, and
                // the query goes on with the next fixture.
                return;
            }
        }
    });
    Dedupe(found);  // one closest point per collider, however many of its fixtures overlap
    // The squared distance is enough for ranking and saves a square root: 3 and 4 units rank the
    // same as 9 and 16. It is not a fraction, so these entries must not go through ToHit.
    for (QueryHit2D& f : found)
        f.order = (f.collider->collider->ClosestPoint(center) - center).SqrMagnitude();
    SortByOrder(found);
}

void OverlapPointInto(const Vector2& point, const ContactFilter2D& filter,
                      std::vector<QueryHit2D>& found) {
    World2D().PrepareQuery();
    b2World* world = World2D().Box2D();
    if (!world) return;
    b2AABB box;
    // A box of zero size still meets each box that contains the point.
    box.lowerBound = box.upperBound = ToB2(point);
    ForEachCandidate(*world, box, filter, [&](b2Fixture& fixture, Collider2DData& data) {
        // Box2D's point test is false for edge and chain shapes, as they have no interior, so
        // outlines are not found this way. Each hit has order 0, which leaves the results in id
        // order.
        if (fixture.TestPoint(ToB2(point))) found.push_back({&data, 0, {}, {}, {}});
    });
    SortAndDedupe(found);
}

/// Adds the colliders that hold `origin`: casts that start inside them hit them at once.
void StartInside(b2World& world, const b2Shape& probe, const Vector2& origin,
                 const Vector2& direction, const ContactFilter2D& filter,
                 std::vector<QueryHit2D>& found) {
    // With the setting off, nothing is added, and casts report only what they reach after leaving
    // the origin.
    if (!World2D().Settings().queriesStartInColliders) return;
    b2Transform at;
    at.Set(ToB2(origin), 0);
    b2AABB box;
    probe.ComputeAABB(&box, at, 0);
    ForEachCandidate(world, box, filter, [&](b2Fixture& fixture, Collider2DData& data) {
        for (int32 child = 0; child < fixture.GetShape()->GetChildCount(); ++child) {
            if (b2TestOverlap(&probe, 0, fixture.GetShape(), child, at,
                              fixture.GetBody()->GetTransform())) {
                // Order 0 sorts the collider to the front and makes Dedupe prefer this entry to a
                // later hit on the same collider. There is no surface point to report, so the
                // origin stands in for it and the normal points back against the cast.
                found.push_back({&data, 0, origin, -direction, origin});
                return;
            }
        }
    });
}

void CastRay(const Vector2& origin, const Vector2& direction, float distance,
             const ContactFilter2D& filter, std::vector<QueryHit2D>& found, float& length) {
    World2D().PrepareQuery();
    b2World* world = World2D().Box2D();
    const Vector2 dir = direction.Normalized();
    // Written before the early return below, because callers use it to turn fractions into
    // distances. An infinite distance becomes 1e6 here.
    length = std::min(distance, kLongestQuery);
    // A zero direction gives no hits. The negated comparison also catches a NaN length, which
    // std::min passes on when it comes from the distance argument.
    if (!world || dir.SqrMagnitude() == 0 || !(length > 0)) return;
    struct Ray : b2RayCastCallback {
        const ContactFilter2D& filter;
        std::vector<QueryHit2D>& found;
        Ray(const ContactFilter2D& filter, std::vector<QueryHit2D>& found)
            : filter(filter), found(found) {}
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            Collider2DData* data = Physics2DWorld::DataOf(fixture);
            if (data && data->live && filter.Admits(*data->collider))
                found.push_back({data, fraction, FromB2(point), FromB2(normal), FromB2(point)});
            // Returning 1 keeps the ray at full length, so each fixture along it is reported, in
            // no particular order. Returning the fraction would clip the ray and lose the hits
            // behind it.
            return 1.0f;
        }
    } ray(filter, found);
    world->RayCast(&ray, ToB2(origin), ToB2(origin + dir * length));
    b2CircleShape point;
    // Box2D's ray does not hit a shape that it starts inside, so a circle of radius 0 at the
    // origin is tested for overlap to find those.
    point.m_radius = 0;
    StartInside(*world, point, origin, dir, filter, found);
    SortAndDedupe(found);
}

void CastCircle(const Vector2& origin, float radius, const Vector2& direction, float distance,
                const ContactFilter2D& filter, std::vector<QueryHit2D>& found, float& length) {
    World2D().PrepareQuery();
    b2World* world = World2D().Box2D();
    const Vector2 dir = direction.Normalized();
    length = std::min(distance, kLongestQuery);
    // A negative or NaN radius yields no hits, unlike OverlapCircleInto, which takes the absolute
    // value.
    if (!world || dir.SqrMagnitude() == 0 || !(length > 0) || !(radius >= 0)) return;
    b2CircleShape circle;
    // A radius of 0 is allowed but raised to 1e-4, so the circle keeps some extent.
    circle.m_radius = std::max(radius, 1e-4f);
    StartInside(*world, circle, origin, dir, filter, found);
    const Vector2 end = origin + dir * length;
    b2AABB box;
    // The box covers the whole sweep. From (0, 0) along +x with length 5 and radius 1 it runs from
    // (-1, -1) to (6, 1).
    box.lowerBound.Set(std::min(origin.x, end.x) - circle.m_radius,
                       std::min(origin.y, end.y) - circle.m_radius);
    box.upperBound.Set(std::max(origin.x, end.x) + circle.m_radius,
                       std::max(origin.y, end.y) + circle.m_radius);
    b2Transform at;
    at.Set(ToB2(origin), 0);
    ForEachCandidate(*world, box, filter, [&](b2Fixture& fixture, Collider2DData& data) {
        for (int32 child = 0; child < fixture.GetShape()->GetChildCount(); ++child) {
            // Children touched at the start belong to StartInside, which has already added their
            // collider if the setting allows it. Other children of the same fixture are still
            // swept.
            if (b2TestOverlap(&circle, 0, fixture.GetShape(), child, at,
                              fixture.GetBody()->GetTransform()))
                continue;
            b2ShapeCastInput input;
            input.proxyA.Set(fixture.GetShape(), child);
            // The circle is proxy B and carries the translation, while the fixture stays still as
            // proxy A. The resulting lambda is therefore the fraction of the sweep completed at
            // contact.
            input.proxyB.Set(&circle, 0);
            input.transformA = fixture.GetBody()->GetTransform();
            input.transformB = at;
            input.translationB = ToB2(dir * length);
            b2ShapeCastOutput output;
            if (!b2ShapeCast(&output, &input) || output.lambda <= 0 || output.lambda > 1) continue;
            // The last value is the circle's centre at contact, not the contact point: with length
            // 10 and lambda 0.25 it lies 2.5 units along the direction.
            found.push_back({&data, output.lambda, FromB2(output.point), FromB2(output.normal),
                             origin + dir * (length * output.lambda)});
        }
    });
    SortAndDedupe(found);
}

RaycastHit2D ToHit(const QueryHit2D& f, float length) {
    RaycastHit2D hit;
    hit.point = f.point;
    hit.normal = f.normal;
    hit.centroid = f.centroid;
    hit.fraction = f.order;
    // The length must be the cut one that the cast returned, since the fraction refers to it. With
    // length 10 a fraction of 0.25 gives 2.5; an infinite distance passed in by the caller could
    // not be multiplied this way.
    hit.distance = f.order * length;
    hit.collider = Ref<Collider2D>(f.collider->collider);
    return hit;
}

int32_t FillHits(const std::vector<QueryHit2D>& found, float length,
                 std::span<RaycastHit2D> results) {
    // A short buffer receives the nearest hits, because the list is already sorted. Five hits and
    // three slots fill three entries and return 3; slots beyond the count are not touched, so
    // callers must rely on the returned number.
    const size_t n = std::min(found.size(), results.size());
    for (size_t i = 0; i < n; ++i) results[i] = ToHit(found[i], length);
    return static_cast<int32_t>(n);
}

std::vector<RaycastHit2D> AllHits(const std::vector<QueryHit2D>& found, float length) {
    std::vector<RaycastHit2D> hits;
    hits.reserve(found.size());
    for (const QueryHit2D& f : found) hits.push_back(ToHit(f, length));
    return hits;
}

int32_t FillColliders(const std::vector<QueryHit2D>& found, std::span<Ref<Collider2D>> results) {
    // Same contract as FillHits: the count is that of the entries written, not of all colliders
    // found.
    const size_t n = std::min(found.size(), results.size());
    for (size_t i = 0; i < n; ++i) results[i] = Ref<Collider2D>(found[i].collider->collider);
    return static_cast<int32_t>(n);
}

std::vector<Ref<Collider2D>> AllColliders(const std::vector<QueryHit2D>& found) {
    std::vector<Ref<Collider2D>> out;
    out.reserve(found.size());
    for (const QueryHit2D& f : found) out.emplace_back(f.collider->collider);
    return out;
}

Ref<Collider2D> First(const std::vector<QueryHit2D>& found) {
    // Relies on the sorted list, so this is the nearest collider, or an empty reference when
    // nothing was found.
    return found.empty() ? Ref<Collider2D>() : Ref<Collider2D>(found.front().collider->collider);
}

b2PolygonShape BoxShape(const Vector2& size) {
    b2PolygonShape box;
    // SetAsBox takes half extents. The absolute value accepts negative sizes, and the floor keeps
    // the polygon from collapsing: a size of (4, 0) becomes half extents 2 and 1e-4.
    box.SetAsBox(std::max(std::fabs(size.x) * 0.5f, 1e-4f),
                 std::max(std::fabs(size.y) * 0.5f, 1e-4f));
    return box;
}

b2Transform At(const Vector2& point, float degrees = 0.0f) {
    b2Transform at;
    at.Set(ToB2(point), degrees * Mathf::Deg2Rad);
    return at;
}

void OverlapCircleInto(const Vector2& point, float radius, const ContactFilter2D& filter,
                       std::vector<QueryHit2D>& found) {
    b2CircleShape circle;
    circle.m_radius = std::max(std::fabs(radius), 1e-4f);
    Overlap(circle, At(point), point, filter, found);
}

void OverlapBoxInto(const Vector2& point, const Vector2& size, float angle,
                    const ContactFilter2D& filter, std::vector<QueryHit2D>& found) {
    Overlap(BoxShape(size), At(point, angle), point, filter, found);
}

void OverlapAreaInto(const Vector2& a, const Vector2& b, const ContactFilter2D& filter,
                     std::vector<QueryHit2D>& found) {
    // The corners may be any opposite pair. For (4, 1) and (0, 3) the centre is (2, 2) and the
    // size (-4, 2), which BoxShape turns into half extents 2 and 1.
    const Vector2 center = (a + b) * 0.5f;
    Overlap(BoxShape(b - a), At(center), center, filter, found);
}

}  // namespace

Ref<engine::Rigidbody2D> RaycastHit2D::Rigidbody() const {
    return collider ? collider->AttachedRigidbody() : Ref<engine::Rigidbody2D>();
}

Ref<engine::Transform> RaycastHit2D::Transform() const {
    // The body's transform takes precedence, so a hit on a child collider leads to the object that
    // moves it; a collider without a body gives its own.
    if (const auto body = Rigidbody()) return body->GetTransform();
    return collider ? collider->GetTransform() : Ref<engine::Transform>();
}

Vector2 Physics2D::Gravity() { return World2D().Settings().gravity; }

void Physics2D::SetGravity(const Vector2& gravity) {
    // Kept in the settings as well, because the Box2D world may not exist yet or may be remade
    // later.
    World2D().Settings().gravity = gravity;
    if (b2World* world = World2D().Box2D()) world->SetGravity(ToB2(gravity));
}

int32_t Physics2D::VelocityIterations() { return World2D().Settings().velocityIterations; }

void Physics2D::SetVelocityIterations(int32_t iterations) {
    // At least one iteration is kept, so 0 and negative values are stored as 1.
    World2D().Settings().velocityIterations = std::max(1, iterations);
}

int32_t Physics2D::PositionIterations() { return World2D().Settings().positionIterations; }

void Physics2D::SetPositionIterations(int32_t iterations) {
    World2D().Settings().positionIterations = std::max(1, iterations);
}

void Physics2D::IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore) {
    detail::CheckLayer(layer1);
    detail::CheckLayer(layer2);
    // The matrix records which layers meet, the opposite of ignoring, hence the negation here and
    // in GetIgnoreLayerCollision.
    World2D().Settings().layers.Set(layer1, layer2, !ignore);
    // Box2D asks its filter when a contact is made, not in each step, so pairs already in contact
    // need filtering again.
    World2D().RefilterAll();
}

bool Physics2D::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) {
    detail::CheckLayer(layer1);
    detail::CheckLayer(layer2);
    return !World2D().Settings().layers.Meet(layer1, layer2);
}

void Physics2D::IgnoreCollision(const Ref<Collider2D>& collider1, const Ref<Collider2D>& collider2,
                                bool ignore) {
    if (!collider1 || !collider2) ThrowNullReference();
    // When Set returns false the method stops here, without touching the flags or refiltering.
    if (!World2D().Settings().ignoredPairs.Set(collider1->GetInstanceID(),
                                               collider2->GetInstanceID(), ignore))
        return;
    // The flag is raised here but not lowered when the pair is allowed again, so it tells that a
    // collider may have ignored pairs, not that it has some now.
    if (ignore) collider1->Data().hasIgnores = collider2->Data().hasIgnores = true;
    // Only live colliders have contacts to look at again; for the others the stored pair is
    // enough.
    for (const auto* c : {&collider1, &collider2})
        if ((*c)->Data().live) World2D().Refilter((*c)->Data());
}

bool Physics2D::GetIgnoreCollision(const Ref<Collider2D>& collider1,
                                   const Ref<Collider2D>& collider2) {
    if (!collider1 || !collider2) ThrowNullReference();
    return World2D().Settings().ignoredPairs.Contains(collider1->GetInstanceID(),
                                                      collider2->GetInstanceID());
}

bool Physics2D::QueriesHitTriggers() { return World2D().Settings().queriesHitTriggers; }

void Physics2D::SetQueriesHitTriggers(bool hit) { World2D().Settings().queriesHitTriggers = hit; }

bool Physics2D::QueriesStartInColliders() { return World2D().Settings().queriesStartInColliders; }

void Physics2D::SetQueriesStartInColliders(bool start) {
    World2D().Settings().queriesStartInColliders = start;
}

bool Physics2D::AutoSyncTransforms() { return World2D().Settings().autoSyncTransforms; }

void Physics2D::SetAutoSyncTransforms(bool sync) { World2D().Settings().autoSyncTransforms = sync; }

void Physics2D::SyncTransforms() { World2D().SyncTransforms(); }

void Physics2D::Simulate(float step) {
    World2D().Step(step);
    // Events go out after the step has finished. Box2D's world is locked while it steps, so a
    // callback that creates or destroys bodies could not do so from inside it.
    World2D().Dispatch();
}

void Physics2D::ResetSettings() {
    auto& s = World2D().Settings();
    // Replaces the whole structure, so the layer matrix and the ignored pairs are reset along with
    // gravity and the iteration counts. That is why all contacts are filtered again and gravity is
    // handed to the existing world.
    s = detail::Physics2DSettings{};
    World2D().RefilterAll();
    if (b2World* world = World2D().Box2D()) world->SetGravity(ToB2(s.gravity));
}

Ref<Collider2D> Physics2D::OverlapPoint(const Vector2& point, int32_t layerMask, float minDepth,
                                        float maxDepth) {
    auto& found = FreshHits();
    OverlapPointInto(point, MaskFilter(layerMask, minDepth, maxDepth), found);
    return First(found);
}

int32_t Physics2D::OverlapPoint(const Vector2& point, const ContactFilter2D& filter,
                                std::span<Ref<Collider2D>> results) {
    auto& found = FreshHits();
    OverlapPointInto(point, filter, found);
    return FillColliders(found, results);
}

Ref<Collider2D> Physics2D::OverlapCircle(const Vector2& point, float radius, int32_t layerMask,
                                         float minDepth, float maxDepth) {
    auto& found = FreshHits();
    OverlapCircleInto(point, radius, MaskFilter(layerMask, minDepth, maxDepth), found);
    return First(found);
}

std::vector<Ref<Collider2D>> Physics2D::OverlapCircleAll(const Vector2& point, float radius,
                                                         int32_t layerMask) {
    auto& found = FreshHits();
    OverlapCircleInto(point, radius, MaskFilter(layerMask), found);
    return AllColliders(found);
}

int32_t Physics2D::OverlapCircleNonAlloc(const Vector2& point, float radius,
                                         std::span<Ref<Collider2D>> results, int32_t layerMask) {
    auto& found = FreshHits();
    OverlapCircleInto(point, radius, MaskFilter(layerMask), found);
    return FillColliders(found, results);
}

int32_t Physics2D::OverlapCircle(const Vector2& point, float radius, const ContactFilter2D& filter,
                                 std::span<Ref<Collider2D>> results) {
    auto& found = FreshHits();
    OverlapCircleInto(point, radius, filter, found);
    return FillColliders(found, results);
}

Ref<Collider2D> Physics2D::OverlapBox(const Vector2& point, const Vector2& size, float angle,
                                      int32_t layerMask, float minDepth, float maxDepth) {
    auto& found = FreshHits();
    // The angle is in degrees; At converts it when the query shape is placed.
    OverlapBoxInto(point, size, angle, MaskFilter(layerMask, minDepth, maxDepth), found);
    return First(found);
}

std::vector<Ref<Collider2D>> Physics2D::OverlapBoxAll(const Vector2& point, const Vector2& size,
                                                      float angle, int32_t layerMask) {
    auto& found = FreshHits();
    OverlapBoxInto(point, size, angle, MaskFilter(layerMask), found);
    return AllColliders(found);
}

int32_t Physics2D::OverlapBoxNonAlloc(const Vector2& point, const Vector2& size, float angle,
                                      std::span<Ref<Collider2D>> results, int32_t layerMask) {
    auto& found = FreshHits();
    OverlapBoxInto(point, size, angle, MaskFilter(layerMask), found);
    return FillColliders(found, results);
}

int32_t Physics2D::OverlapBox(const Vector2& point, const Vector2& size, float angle,
                              const ContactFilter2D& filter, std::span<Ref<Collider2D>> results) {
    auto& found = FreshHits();
    OverlapBoxInto(point, size, angle, filter, found);
    return FillColliders(found, results);
}

Ref<Collider2D> Physics2D::OverlapArea(const Vector2& pointA, const Vector2& pointB,
                                       int32_t layerMask, float minDepth, float maxDepth) {
    auto& found = FreshHits();
    OverlapAreaInto(pointA, pointB, MaskFilter(layerMask, minDepth, maxDepth), found);
    return First(found);
}

std::vector<Ref<Collider2D>> Physics2D::OverlapAreaAll(const Vector2& pointA, const Vector2& pointB,
                                                       int32_t layerMask) {
    auto& found = FreshHits();
    OverlapAreaInto(pointA, pointB, MaskFilter(layerMask), found);
    return AllColliders(found);
}

int32_t Physics2D::OverlapAreaNonAlloc(const Vector2& pointA, const Vector2& pointB,
                                       std::span<Ref<Collider2D>> results, int32_t layerMask) {
    auto& found = FreshHits();
    OverlapAreaInto(pointA, pointB, MaskFilter(layerMask), found);
    return FillColliders(found, results);
}

int32_t Physics2D::OverlapArea(const Vector2& pointA, const Vector2& pointB,
                               const ContactFilter2D& filter, std::span<Ref<Collider2D>> results) {
    auto& found = FreshHits();
    OverlapAreaInto(pointA, pointB, filter, found);
    return FillColliders(found, results);
}

RaycastHit2D Physics2D::Raycast(const Vector2& origin, const Vector2& direction, float distance,
                                int32_t layerMask, float minDepth, float maxDepth) {
    auto& found = FreshHits();
    float length = 0;
    CastRay(origin, direction, distance, MaskFilter(layerMask, minDepth, maxDepth), found, length);
    // A miss returns a default hit, whose collider must be checked before use. The front entry is
    // the nearest, or a collider around the origin when queriesStartInColliders is on.
    return found.empty() ? RaycastHit2D{} : ToHit(found.front(), length);
}

int32_t Physics2D::Raycast(const Vector2& origin, const Vector2& direction,
                           const ContactFilter2D& filter, std::span<RaycastHit2D> results,
                           float distance) {
    auto& found = FreshHits();
    float length = 0;
    // All hits are gathered and sorted before the buffer is filled, so its size limits only what
    // is copied and not which hits count as nearest.
    CastRay(origin, direction, distance, filter, found, length);
    return FillHits(found, length, results);
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(const Vector2& origin, const Vector2& direction,
                                                float distance, int32_t layerMask) {
    auto& found = FreshHits();
    float length = 0;
    CastRay(origin, direction, distance, MaskFilter(layerMask), found, length);
    return AllHits(found, length);
}

int32_t Physics2D::RaycastNonAlloc(const Vector2& origin, const Vector2& direction,
                                   std::span<RaycastHit2D> results, float distance,
                                   int32_t layerMask) {
    auto& found = FreshHits();
    float length = 0;
    CastRay(origin, direction, distance, MaskFilter(layerMask), found, length);
    return FillHits(found, length, results);
}

RaycastHit2D Physics2D::CircleCast(const Vector2& origin, float radius, const Vector2& direction,
                                   float distance, int32_t layerMask, float minDepth,
                                   float maxDepth) {
    auto& found = FreshHits();
    float length = 0;
    // Hits are ranked by how far the circle travels before contact, not by the distance from the
    // origin to the contact point.
    CastCircle(origin, radius, direction, distance, MaskFilter(layerMask, minDepth, maxDepth),
               found, length);
    return found.empty() ? RaycastHit2D{} : ToHit(found.front(), length);
}

int32_t Physics2D::CircleCast(const Vector2& origin, float radius, const Vector2& direction,
                              const ContactFilter2D& filter, std::span<RaycastHit2D> results,
                              float distance) {
    auto& found = FreshHits();
    float length = 0;
    CastCircle(origin, radius, direction, distance, filter, found, length);
    return FillHits(found, length, results);
}

std::vector<RaycastHit2D> Physics2D::CircleCastAll(const Vector2& origin, float radius,
                                                   const Vector2& direction, float distance,
                                                   int32_t layerMask) {
    auto& found = FreshHits();
    float length = 0;
    CastCircle(origin, radius, direction, distance, MaskFilter(layerMask), found, length);
    // The entries are copies in a new vector, so they stay valid when the next query empties the
    // shared list.
    return AllHits(found, length);
}

}  // namespace engine
