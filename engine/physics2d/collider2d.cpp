/*
 * Keeps the settings of the 2D colliders, turns them into Box2D shapes, and answers questions
 * about touch, bounds and distance. Shape setters store a value and call InvalidateShape, which
 * reports a live collider to the world as changed. The BuildShapes overrides then describe the
 * collider as convex pieces, circles or edges, with scale and offset worked in. Geometry queries
 * run World2D().Update() before they read the fixtures, so they see pending changes, whereas touch
 * queries read the recorded contacts as they stand. Box2D's skin is taken off bounds and distances
 * so that results fit the collider's own outline.
 */
#include "engine/physics2d/collider2d.h"

#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/detail/world2d.h"
#include "engine/physics2d/physics_material2d.h"
#include "engine/physics2d/rigidbody2d.h"

REFLECT_DEFINE(engine::Collider2D)
REFLECT_DEFINE(engine::BoxCollider2D)
REFLECT_DEFINE(engine::CircleCollider2D)
REFLECT_DEFINE(engine::CapsuleCollider2D)
REFLECT_DEFINE(engine::PolygonCollider2D)
REFLECT_DEFINE(engine::EdgeCollider2D)

namespace engine {

namespace {

using detail::World2D;

// Lower limit for half extents and radii, so a collider with size or scale 0 still gives a shape
// with some area: a box of width 0 is built 0.002 wide.
constexpr float kMinSize = 1e-3f;
// Used when the collider has no material; bounciness falls back to 0 in the same case.
constexpr float kDefaultFriction = 0.4f;

Vector2 Abs(const Vector2& v) { return {std::fabs(v.x), std::fabs(v.y)}; }

// Radii cannot stretch unevenly, so they grow by the larger scale: (2, -3) gives 3.
float MaxComponent(const Vector2& v) { return std::max(std::fabs(v.x), std::fabs(v.y)); }

/// Box2D's skin around polygons and edges, which the collider's own shape does not have.
float Skin(const b2Shape& shape) {
    const bool skinned =
        shape.GetType() == b2Shape::e_polygon || shape.GetType() == b2Shape::e_edge;
    // A radius above b2_polygonRadius is rounding that belongs to the shape, and a circle's radius
    // is its real size, so neither counts as skin.
    return skinned && shape.m_radius <= b2_polygonRadius ? shape.m_radius : 0.0f;
}

/// The collider on the other side of `contact` from `self`, or null when `self` is not in it.
const detail::Collider2DData* Other(const b2Contact& contact, const detail::Collider2DData& self) {
    const detail::Collider2DData* a = detail::Physics2DWorld::DataOf(contact.GetFixtureA());
    const detail::Collider2DData* b = detail::Physics2DWorld::DataOf(contact.GetFixtureB());
    if (a == &self) return b;
    if (b == &self) return a;
    return nullptr;
}

}  // namespace

namespace detail {

int32_t ContactPointsOf(const Collider2DData& self, const ContactFilter2D& filter,
                        std::span<ContactPoint2D> out) {
    // The contact list belongs to the body, which may carry several colliders, so each contact is
    // checked with Other to see whether this collider takes part.
    const b2Body* host = self.Host();
    if (!self.live || !host) return 0;
    size_t n = 0;
    const Ref<Collider2D> selfRef(self.collider);
    const Ref<Rigidbody2D> selfBody =
        self.body ? Ref<Rigidbody2D>(self.body->rigidbody) : Ref<Rigidbody2D>();
    for (const b2ContactEdge* edge = host->GetContactList(); edge && n < out.size();
         edge = edge->next) {
        const b2Contact& c = *edge->contact;
        // Box2D keeps a contact as soon as two bounding boxes overlap, so pairs that do not really
        // touch must be skipped, along with disabled contacts and sensors.
        if (!c.IsTouching() || !c.IsEnabled() ||
            (c.GetFixtureA()->IsSensor() || c.GetFixtureB()->IsSensor()))
            continue;
        const Collider2DData* other = Other(c, self);
        if (!other || !filter.Admits(*other->collider)) continue;
        b2WorldManifold world;
        c.GetWorldManifold(&world);
        const bool selfIsA = Physics2DWorld::DataOf(c.GetFixtureA()) == &self;
        // Box2D's normal points from A to B. It is flipped when this collider is A, so the result
        // always points from the other collider towards this one: for a box resting on the ground
        // it is (0, 1) either way.
        const Vector2 normal = selfIsA ? -FromB2(world.normal) : FromB2(world.normal);
        if (filter.IsFilteringNormalAngle(normal)) continue;
        const b2Body* otherBody = selfIsA ? c.GetFixtureB()->GetBody() : c.GetFixtureA()->GetBody();
        const Ref<Collider2D> otherRef(other->collider);
        const Ref<Rigidbody2D> otherBodyRef =
            other->body ? Ref<Rigidbody2D>(other->body->rigidbody) : Ref<Rigidbody2D>();
        const b2Manifold& m = *c.GetManifold();
        // Each manifold point becomes its own entry, so one contact can fill several slots; the
        // walk ends once the output is full.
        for (int32 i = 0; i < m.pointCount && n < out.size(); ++i) {
            const b2Vec2 p = world.points[i];
            // Velocity of the other body as seen from this one: falling at (0, -3) onto still
            // ground gives (0, 3).
            const Vector2 relative = FromB2(otherBody->GetLinearVelocityFromWorldPoint(p) -
                                            host->GetLinearVelocityFromWorldPoint(p));
            out[n++] = {FromB2(p),
                        normal,
                        world.separations[i],
                        m.points[i].normalImpulse,
                        m.points[i].tangentImpulse,
                        relative,
                        otherRef,
                        selfRef,
                        otherBodyRef,
                        selfBody,
                        true};
        }
    }
    return static_cast<int32_t>(n);
}

bool HasContactNormal(const Collider2DData& self, const Collider2DData& other,
                      const ContactFilter2D& filter) {
    const b2Body* host = self.Host();
    if (!host) return false;
    // A pair can have several contacts, one for each pair of fixtures, and a single one with an
    // admitted normal is enough.
    for (const b2ContactEdge* edge = host->GetContactList(); edge; edge = edge->next) {
        const b2Contact& c = *edge->contact;
        if (!c.IsTouching() || (c.GetFixtureA()->IsSensor() || c.GetFixtureB()->IsSensor()) ||
            Other(c, self) != &other)
            continue;
        b2WorldManifold world;
        c.GetWorldManifold(&world);
        const bool selfIsA = Physics2DWorld::DataOf(c.GetFixtureA()) == &self;
        if (!filter.IsFilteringNormalAngle(selfIsA ? -FromB2(world.normal) : FromB2(world.normal)))
            return true;
    }
    return false;
}

// The count is passed in and out, and entries already in the output are searched for duplicates,
// so calls for several colliders can add to one list.
void TouchingOf(const Collider2DData& self, const ContactFilter2D& filter,
                std::span<Ref<Collider2D>> out, size_t& n) {
    World2D().Contacts().ForEachTouching(&self, [&](const Collider2DData& other) {
        // This return leaves only the callback, not the walk, so the test for a full output has to
        // run for every remaining collider.
        if (n >= out.size() || !filter.Admits(*other.collider)) return;
        // The touching record gives only the other collider, so a filter on the normal angle has
        // to look the normals up in Box2D's contacts.
        if (filter.useNormalAngle && !HasContactNormal(self, other, filter)) return;
        for (size_t i = 0; i < n; ++i)
            if (out[i].Raw() == other.collider) return;
        out[n++] = Ref<Collider2D>(other.collider);
    });
}

}  // namespace detail

Collider2D::Collider2D() : _data(std::make_unique<detail::Collider2DData>(*this)) {}

Collider2D::~Collider2D() {
    // Ignored pairs are kept by instance ID, so they are removed with the collider; the flag
    // spares colliders that never had any from touching the world's settings.
    if (_data->hasIgnores) World2D().Settings().ignoredPairs.Forget(GetInstanceID());
}

void Collider2D::SetIsTrigger(bool isTrigger) {
    if (_isTrigger == isTrigger) return;
    _isTrigger = isTrigger;
    InvalidateShape();
}

void Collider2D::SetOffset(const Vector2& offset) {
    _offset = offset;
    InvalidateShape();
}

void Collider2D::SetDensity(float density) {
    // A NaN density becomes 0 as well, since std::max keeps its first argument when the comparison
    // fails.
    _density = std::max(0.0f, density);
    InvalidateShape();
}

void Collider2D::SetSharedMaterial(const Ref<PhysicsMaterial2D>& material) {
    _material = material;
    InvalidateShape();
}

float Collider2D::Friction() const {
    const PhysicsMaterial2D* m = _material.Get();
    return m ? m->Friction() : kDefaultFriction;
}

float Collider2D::Bounciness() const {
    const PhysicsMaterial2D* m = _material.Get();
    return m ? m->Bounciness() : 0.0f;
}

Ref<Rigidbody2D> Collider2D::AttachedRigidbody() const {
    if (!_data->live) return {};
    // The attached body may still be about to change, so the update has to come before it is read.
    World2D().Update();
    return _data->body ? Ref<Rigidbody2D>(_data->body->rigidbody) : Ref<Rigidbody2D>();
}

engine::Bounds Collider2D::Bounds() const {
    engine::Bounds bounds;
    if (!_data->live) return bounds;
    World2D().Update();
    const b2Body* host = _data->Host();
    if (!host || _data->fixtures.empty()) return bounds;
    b2AABB box;
    // The box starts inside out, so the first Combine takes over the first part exactly.
    box.lowerBound.Set(b2_maxFloat, b2_maxFloat);
    box.upperBound.Set(-b2_maxFloat, -b2_maxFloat);
    for (const b2Fixture* f : _data->fixtures) {
        for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
            b2AABB part;
            f->GetShape()->ComputeAABB(&part, host->GetTransform(), child);
            const float skin = Skin(*f->GetShape());
            // ComputeAABB includes the shape's radius, so the skin is taken off each side: with a
            // skin of 0.01, -0.51 to 0.51 becomes -0.5 to 0.5.
            part.lowerBound += b2Vec2(skin, skin);
            part.upperBound -= b2Vec2(skin, skin);
            box.Combine(part);
        }
    }
    const float z = _data->Depth();
    // Both corners share the same z, so the bounds are flat.
    bounds.SetMinMax({box.lowerBound.x, box.lowerBound.y, z},
                     {box.upperBound.x, box.upperBound.y, z});
    return bounds;
}

int32_t Collider2D::ShapeCount() const {
    if (_data->live) World2D().Update();
    return static_cast<int32_t>(_data->fixtures.size());
}

bool Collider2D::IsTouching(const Ref<Collider2D>& other) const {
    bool touching = false;
    const Collider2D* target = other.Get();
    World2D().Contacts().ForEachTouching(_data.get(), [&](const detail::Collider2DData& c) {
        // The walk cannot be stopped early, so the result is gathered with "or". A none argument
        // matches no collider and gives false.
        touching = touching || c.collider == target;
    });
    return touching;
}

bool Collider2D::IsTouching(const ContactFilter2D& filter) const {
    // One slot is enough for a yes or no answer, as TouchingOf stores nothing more once it is
    // filled.
    Ref<Collider2D> one[1];
    size_t n = 0;
    detail::TouchingOf(*_data, filter, one, n);
    return n > 0;
}

bool Collider2D::IsTouchingLayers(int32_t layerMask) const {
    return IsTouching(ContactFilter2D::NoFilter().SetLayerMask(layerMask));
}

int32_t Collider2D::GetContacts(const ContactFilter2D& filter,
                                std::span<ContactPoint2D> out) const {
    return detail::ContactPointsOf(*_data, filter, out);
}

int32_t Collider2D::GetContacts(std::span<ContactPoint2D> out) const {
    return GetContacts(ContactFilter2D::NoFilter(), out);
}

int32_t Collider2D::GetContacts(const ContactFilter2D& filter,
                                std::span<Ref<Collider2D>> out) const {
    size_t n = 0;
    detail::TouchingOf(*_data, filter, out, n);
    return static_cast<int32_t>(n);
}

bool Collider2D::OverlapPoint(const Vector2& point) const {
    if (!_data->live) return false;
    World2D().Update();
    // Box2D's TestPoint is false for edges, which have no inside, so an edge collider contains no
    // point.
    for (const b2Fixture* f : _data->fixtures)
        if (f->TestPoint(detail::ToB2(point))) return true;
    return false;
}

Vector2 Collider2D::ClosestPoint(const Vector2& position) const {
    if (!_data->live) return position;
    World2D().Update();
    const b2Body* host = _data->Host();
    // A point inside the collider is its own closest point; the distance search below is only for
    // points outside.
    if (!host || OverlapPoint(position)) return position;
    b2CircleShape probe;
    // A circle of radius 0 stands for the point, because b2Distance measures between two shapes.
    probe.m_radius = 0;
    b2Transform at;
    at.Set(detail::ToB2(position), 0);
    float best = Mathf::Infinity;
    Vector2 closest = position;
    for (const b2Fixture* f : _data->fixtures) {
        for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
            b2DistanceInput input;
            input.proxyA.Set(f->GetShape(), child);
            // With the skin removed and useRadii on, the distance ends on the collider's own
            // surface, including a circle's radius or rounded edges.
            input.proxyA.m_radius -= Skin(*f->GetShape());
            input.proxyB.Set(&probe, 0);
            input.transformA = host->GetTransform();
            input.transformB = at;
            input.useRadii = true;
            b2SimplexCache cache;
            // b2Distance reads the cache as a starting guess, so the count must be 0 or it would
            // use uninitialised indices.
            cache.count = 0;
            b2DistanceOutput output;
            b2Distance(&output, &cache, &input);
            // The nearest fixture wins and the first is kept on a tie; with no fixtures the given
            // position is returned.
            if (output.distance < best) {
                best = output.distance;
                closest = detail::FromB2(output.pointA);
            }
        }
    }
    return closest;
}

std::string Collider2D::ToString() const { return Name() + " (" + TypeName() + ")"; }

void Collider2D::OnAfterDeserialize() {
    SetDensity(_density);
    ApplyStoredShape();
    // Trigger flag, offset and material were written straight into their fields, so a rebuild is
    // requested here whatever ApplyStoredShape did.
    InvalidateShape();
}

void Collider2D::InvalidateShape() {
    // A collider that is not live only keeps its new values; there is nothing in the world to
    // mark.
    if (_data->live) World2D().ColliderChanged(*_data);
}

void Collider2D::EngineEnable() { World2D().Enter(*_data); }

void Collider2D::EngineDisable() { World2D().Leave(*_data); }

// ---------------------------------------------------------------------------------------------

void BoxCollider2D::SetSize(const Vector2& size) {
    // The sign is dropped, so (-2, 1) is the same box as (2, 1).
    _size = Abs(size);
    InvalidateShape();
}

void BoxCollider2D::SetEdgeRadius(float radius) {
    _edgeRadius = std::max(0.0f, radius);
    InvalidateShape();
}

void BoxCollider2D::ApplyStoredShape() {
    SetSize(_size);
    SetEdgeRadius(_edgeRadius);
}

void BoxCollider2D::BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const {
    // Size (2, 1) with scale (-3, 2) gives half extents (3, 1). Taking the absolute value keeps
    // the corners below counter-clockwise when the object is mirrored.
    const Vector2 half =
        Vector2::Max(Abs(Vector2::Scale(_size, scale)) * 0.5f, Vector2(kMinSize, kMinSize));
    // The offset keeps the sign of the scale, so a mirrored object has its box on the other side.
    const Vector2 c = Vector2::Scale(Offset(), scale);
    const Vector2 corners[4] = {{c.x - half.x, c.y - half.y},
                                {c.x + half.x, c.y - half.y},
                                {c.x + half.x, c.y + half.y},
                                {c.x - half.x, c.y + half.y}};
    out.AddConvex(corners, _edgeRadius * MaxComponent(scale));
}

void CircleCollider2D::SetRadius(float radius) {
    _radius = std::fabs(radius);
    InvalidateShape();
}

void CircleCollider2D::BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const {
    // A radius of 0.5 under scale (2, 3) becomes 1.5, and the shape stays round.
    out.AddCircle(Vector2::Scale(Offset(), scale),
                  std::max(kMinSize, _radius * MaxComponent(scale)));
}

void CapsuleCollider2D::SetSize(const Vector2& size) {
    _size = Abs(size);
    InvalidateShape();
}

void CapsuleCollider2D::SetDirection(CapsuleDirection2D direction) {
    _direction = direction;
    InvalidateShape();
}

void CapsuleCollider2D::BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const {
    const Vector2 size = Abs(Vector2::Scale(_size, scale));
    const bool vertical = _direction == CapsuleDirection2D::Vertical;
    // The width across the capsule sets the radius, and the rest of its length is the straight
    // part. A vertical size of (1, 3) gives radius 0.5 and half 1: the circles sit at -1 and 1 and
    // the whole is 3 long.
    const float radius = std::max(kMinSize, (vertical ? size.x : size.y) * 0.5f);
    const float half = std::max(0.0f, (vertical ? size.y : size.x) * 0.5f - radius);
    const Vector2 c = Vector2::Scale(Offset(), scale);
    const Vector2 axis = vertical ? Vector2(0, half) : Vector2(half, 0);
    // A capsule no longer than it is wide has no straight part. A vertical size of (2, 1) becomes
    // one circle of radius 1, so its height grows to 2.
    if (half <= 0) {
        out.AddCircle(c, radius);
        return;
    }
    const Vector2 across = vertical ? Vector2(radius, 0) : Vector2(0, radius);
    const Vector2 box[4] = {c - axis - across, c - axis + across, c + axis + across,
                            c + axis - across};
    // The box covers only the stretch between the two circle centres; the circles round off its
    // ends.
    out.AddConvex(box);
    out.AddCircle(c - axis, radius);
    out.AddCircle(c + axis, radius);
}

void PolygonCollider2D::SetPathCount(int32_t count) {
    if (count < 1) throw ArgumentException("A polygon collider needs at least one path.");
    _paths = _paths.Resized(count);
    InvalidateShape();
}

std::span<const Vector2> PolygonCollider2D::GetPath(int32_t index) const {
    if (index < 0 || index >= PathCount()) ThrowArgumentOutOfRange("index");
    const Array<Vector2>& path = _paths[index];
    // The span looks into the stored path and copies nothing, so it should be used before SetPath
    // or SetPathCount replaces that storage. A path without an array reads as empty.
    return {path.Data(), static_cast<size_t>(path.LengthOrZero())};
}

void PolygonCollider2D::SetPath(int32_t index, std::vector<Vector2> points) {
    // SetPath replaces a path but does not add one; the count has to be raised with SetPathCount
    // first.
    if (index < 0 || index >= PathCount()) ThrowArgumentOutOfRange("index");
    _paths[index] = Array<Vector2>(points.begin(), points.end());
    InvalidateShape();
}

int32_t PolygonCollider2D::GetTotalPointCount() const {
    int32_t total = 0;
    for (const auto& p : _paths) total += p.LengthOrZero();
    return total;
}

void PolygonCollider2D::ApplyStoredShape() {
    // Stored data bypasses SetPathCount, so its rule of at least one path is checked again here.
    if (PathCount() < 1) throw ArgumentException("A polygon collider needs at least one path.");
}

void PolygonCollider2D::BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const {
    std::vector<Vector2> scaled;
    for (const auto& path : _paths) {
        scaled.clear();
        // The offset is added before scaling, so it is scaled too: point (1, 0) with offset (1, 0)
        // and scale (2, 1) lands at (4, 0).
        for (const Vector2& p : path) scaled.push_back(Vector2::Scale(p + Offset(), scale));
        out.AddPolygon(scaled);
    }
}

bool EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
    // Too few points are refused with false and the old line stays in place, whereas stored data
    // with too few throws in ApplyStoredShape.
    if (points.size() < 2) return false;
    _points = Array<Vector2>(points.begin(), points.end());
    InvalidateShape();
    return true;
}

void EdgeCollider2D::ApplyStoredShape() {
    if (PointCount() < 2) throw ArgumentException("An edge collider needs at least two points.");
    SetEdgeRadius(_edgeRadius);
}

void EdgeCollider2D::SetEdgeRadius(float radius) {
    _edgeRadius = std::max(0.0f, radius);
    InvalidateShape();
}

void EdgeCollider2D::BuildShapes(const Vector2& scale, detail::ShapeList2D& out) const {
    const std::span<const Vector2> points = Points();
    // Neighbouring points are joined and the line stays open, so 4 points give 3 edges. Comparing
    // i + 1 avoids the wrap that size() - 1 would have on an empty list.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        out.AddEdge(Vector2::Scale(points[i] + Offset(), scale),
                    Vector2::Scale(points[i + 1] + Offset(), scale),
                    _edgeRadius * MaxComponent(scale));
    }
}

}  // namespace engine
