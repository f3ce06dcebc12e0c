/*
 * Turns stored collider fields into Bullet shapes, and answers nearest-point queries with its own
 * geometry instead of asking Bullet. A setter stores its value and marks the shape stale through
 * InvalidateShape, which reaches the physics world only while the collider is live; otherwise just
 * the field changes. BuildShape and ClosestPointInShape both work in a frame that is rotated and
 * moved but not scaled, because the world scale is already folded into the sizes.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/detail/world.h"
#include "engine/physics/rigidbody.h"

REFLECT_DEFINE(engine::Collider)
REFLECT_DEFINE(engine::BoxCollider)
REFLECT_DEFINE(engine::SphereCollider)
REFLECT_DEFINE(engine::CapsuleCollider)

namespace engine {

namespace {

constexpr float kMinSize = 1e-4f;
constexpr btScalar kBoxMargin = 0.04f;

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

float MaxComponent(const Vector3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

/// The nearest point to `p` of the ball of `radius` around `center`; `p` inside.
Vector3 ClosestOnBall(const Vector3& p, const Vector3& center, float radius) {
    const Vector3 d = p - center;
    const float length = d.Magnitude();
    // Besides keeping inner points, this guards the division below: past it, length exceeds a
    // radius of zero or more. With radius 0.5 and distance 2, the offset shrinks by 0.25.
    if (length <= radius) return p;
    return center + d * (radius / length);
}

}  // namespace

// The state exists from construction on, so the other methods dereference _data without a null
// check, even before the collider enters the simulation.
Collider::Collider() : _data(std::make_unique<detail::ColliderData>(*this)) {}

Collider::~Collider() {
    if (_data->hasIgnores)
        detail::PhysicsWorld::Get().Settings().ignoredPairs.Forget(GetInstanceID());
}

void Collider::SetIsTrigger(bool isTrigger) {
    // A repeated value must stop here, since a role change makes the contact book forget this
    // collider's touching pairs.
    if (_isTrigger == isTrigger) return;
    _isTrigger = isTrigger;
    if (_data->live) detail::PhysicsWorld::Get().RoleChanged(*_data);
}

void Collider::SetSharedMaterial(const Ref<PhysicsMaterial>& material) { _material = material; }

Ref<Rigidbody> Collider::AttachedRigidbody() const {
    if (!_data->live) return {};
    detail::PhysicsWorld::Get().Update();
    return _data->body ? Ref<Rigidbody>(_data->body->rigidbody) : Ref<Rigidbody>();
}

engine::Bounds Collider::Bounds() const {
    engine::Bounds bounds;
    if (!_data->live) return bounds;
    detail::PhysicsWorld::Get().Update();
    // Even a live collider may have no shape after Update; the default box is the answer then.
    if (!_data->shape) return bounds;
    btVector3 min, max;
    _data->shape->getAabb(_data->WorldFrame(), min, max);
    bounds.SetMinMax(detail::FromBt(min), detail::FromBt(max));
    return bounds;
}

// Works from the transform alone, so it needs neither a live collider nor a world update. For a
// unit box centred at (1,0,0) on an unrotated object at (10,0,0) with scale 2, the origin is
// (12,0,0); the query (20,0,0) becomes local x 8, is clamped to 1 and returns as (13,0,0).
Vector3 Collider::ClosestPoint(const Vector3& position) const {
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    if (!t) return position;
    Vector3 p;
    Quaternion r;
    detail::ReadWorldPose(*t, p, r);
    const Vector3 scale = detail::ReadWorldScale(*t);
    const Vector3 origin = p + r * Vector3::Scale(scale, ShapeOffset());
    const Vector3 local = Quaternion::Inverse(r) * (position - origin);
    return origin + r * ClosestPointInShape(local, scale);
}

Vector3 Collider::ClosestPointOnBounds(const Vector3& position) const {
    return Bounds().ClosestPoint(position);
}

Vector3 Collider::ClosestPointInShape(const Vector3& point, const Vector3&) const { return point; }

std::string Collider::ToString() const { return Name() + " (" + TypeName() + ")"; }

void Collider::OnAfterDeserialize() {
    ApplyStoredShape();
    if (!_data->live) return;
    detail::PhysicsWorld& world = detail::PhysicsWorld::Get();
    world.ShapeChanged(*_data);
    // Deserialization writes _isTrigger without SetIsTrigger, so the role in force is compared
    // with the one the fields now imply. A collider with a controller counts as solid whatever its
    // trigger flag.
    if (_data->solid != (_data->controller || !_isTrigger)) world.RoleChanged(*_data);
}

void Collider::InvalidateShape() {
    if (_data->live) detail::PhysicsWorld::Get().ShapeChanged(*_data);
}

void Collider::EngineEnable() { detail::PhysicsWorld::Get().Enter(*_data); }

void Collider::EngineDisable() { detail::PhysicsWorld::Get().Leave(*_data); }

// ---------------------------------------------------------------------------------------------

void BoxCollider::SetCenter(const Vector3& center) {
    _center = center;
    InvalidateShape();
}

void BoxCollider::SetSize(const Vector3& size) {
    _size = Abs(size);
    InvalidateShape();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vector3& scale) const {
    // Taking the magnitude after scaling lets a mirrored scale work, and the minimum keeps a flat
    // box from having a zero extent.
    const Vector3 half = Vector3::Max(Abs(Vector3::Scale(_size, scale)) * 0.5f,
                                      Vector3(kMinSize, kMinSize, kMinSize));
    auto box = std::make_unique<btBoxShape>(detail::ToBt(half));
    // Bullet keeps the margin inside the box's extents, so it must stay below the thinnest half
    // extent: 0.5 gives 0.04, but 0.02 gives 0.01.
    box->setMargin(std::min(kBoxMargin, std::min({half.x, half.y, half.z}) * 0.5f));
    return box;
}

Vector3 BoxCollider::ClosestPointInShape(const Vector3& point, const Vector3& scale) const {
    const Vector3 half = Abs(Vector3::Scale(_size, scale)) * 0.5f;
    return Vector3::Min(Vector3::Max(point, -half), half);
}

void SphereCollider::SetCenter(const Vector3& center) {
    _center = center;
    InvalidateShape();
}

void SphereCollider::SetRadius(float radius) {
    _radius = std::fabs(radius);
    InvalidateShape();
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vector3& scale) const {
    // One factor for all axes keeps the ball round: radius 0.5 under scale (1,3,2) becomes 1.5.
    return std::make_unique<btSphereShape>(std::max(kMinSize, _radius * MaxComponent(scale)));
}

Vector3 SphereCollider::ClosestPointInShape(const Vector3& point, const Vector3& scale) const {
    return ClosestOnBall(point, Vector3::Zero, _radius * MaxComponent(scale));
}

void CapsuleCollider::SetCenter(const Vector3& center) {
    _center = center;
    InvalidateShape();
}

void CapsuleCollider::SetRadius(float radius) {
    _radius = std::fabs(radius);
    InvalidateShape();
}

void CapsuleCollider::SetHeight(float height) {
    _height = std::fabs(height);
    InvalidateShape();
}

void CapsuleCollider::SetDirection(int32_t direction) {
    // Checked before the store, so a refused value leaves the old axis in place. Dimensions and
    // ClosestPointInShape index vectors with _direction and rely on this range.
    if (direction < 0 || direction > 2)
        throw ArgumentException("The capsule direction must be 0, 1 or 2.");
    _direction = direction;
    InvalidateShape();
}

void CapsuleCollider::ApplyStoredShape() {
    SetRadius(_radius);
    SetHeight(_height);
    SetDirection(_direction);
}

// The larger cross-axis scale widens the radius, and the caps are then taken out of the scaled
// height. Radius 0.5, height 2, direction 1 and scale (1,2,3) give radius 1.5 and half segment 2 -
// 1.5 = 0.5; height 1 would clamp the segment to 0.
void CapsuleCollider::Dimensions(const Vector3& scale, float& radius, float& halfSegment) const {
    const Vector3 s = Abs(scale);
    const float along = s[_direction];
    const float across = std::max(s[(_direction + 1) % 3], s[(_direction + 2) % 3]);
    radius = std::max(kMinSize, _radius * across);
    halfSegment = std::max(0.0f, _height * along * 0.5f - radius);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vector3& scale) const {
    float radius = 0, half = 0;
    Dimensions(scale, radius, half);
    if (half <= 0) return std::make_unique<btSphereShape>(radius);
    switch (_direction) {
        case 0:
            // Bullet's capsule height is the distance between the cap centres, hence twice the
            // half segment rather than the total height.
            return std::make_unique<btCapsuleShapeX>(radius, 2 * half);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(radius, 2 * half);
        default:
            return std::make_unique<btCapsuleShape>(radius, 2 * half);
    }
}

Vector3 CapsuleCollider::ClosestPointInShape(const Vector3& point, const Vector3& scale) const {
    float radius = 0, half = 0;
    Dimensions(scale, radius, half);
    Vector3 axis;
    axis[_direction] = 1.0f;
    // Finds the nearest point on the core segment, then treats the capsule as a ball around it. A
    // zero half segment pins t to 0, which matches the sphere built for that case.
    const float t = std::clamp(Vector3::Dot(point, axis), -half, half);
    return ClosestOnBall(point, axis * t, radius);
}

}  // namespace engine
