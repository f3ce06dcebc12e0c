/*
 * Connects a scene component to a Box2D body through a shared Body2DData record, which enters the
 * 2D world on enable and leaves it on disable. Property setters store their value and, while the
 * record is live, tell the world that the body changed. Calls that need the Box2D body fetch it
 * through B2(), which has the world apply pending changes first. Without such a body, reads fall
 * back to stored values or the owner's transform, velocity writes are kept as pending, and forces
 * are dropped.
 */
#include "engine/physics2d/rigidbody2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/detail/world2d.h"

REFLECT_DEFINE(engine::Rigidbody2D)

namespace engine {

namespace {

using detail::World2D;

// NaN fails the comparison too, so it becomes 0 just as a negative value does.
float NonNegative(float value) { return value > 0.0f ? value : 0.0f; }

/// The Box2D body with every pending change applied, or null while the body takes no part.
b2Body* B2(const detail::Body2DData& data) {
    // Update has to come before data.body is read, so callers fetch the pointer anew on each call
    // instead of keeping it.
    if (data.live) World2D().Update();
    return data.body;
}

}  // namespace

Rigidbody2D::Rigidbody2D() : _data(std::make_unique<detail::Body2DData>(*this)) {}

// Defined here, where Body2DData is a complete type, because unique_ptr needs that to delete it.
Rigidbody2D::~Rigidbody2D() = default;

void Rigidbody2D::EngineEnable() { World2D().Enter(*_data); }

void Rigidbody2D::EngineDisable() { World2D().Leave(*_data); }

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (_bodyType == type) return;
    _bodyType = type;
    if (_data->live) World2D().BodyChanged(*_data);
}

void Rigidbody2D::SetIsKinematic(bool isKinematic) {
    // False gives Dynamic whatever type the body had before.
    SetBodyType(isKinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

void Rigidbody2D::SetSimulated(bool simulated) {
    if (_simulated == simulated) return;
    _simulated = simulated;
    if (_data->live) World2D().BodyChanged(*_data);
}

// Box2D reports zero mass for bodies that aren't dynamic, so those return the stored value
// instead.
float Rigidbody2D::Mass() const {
    const b2Body* b = B2(*_data);
    return b && b->GetType() == b2_dynamicBody ? b->GetMass() : _mass;
}

void Rigidbody2D::SetMass(float mass) {
    // std::clamp would let NaN through, so it is rejected first. Other values are pulled into
    // range: 0 becomes 0.0001.
    if (std::isnan(mass)) throw ArgumentException("The mass of a body must be a number.");
    _mass = std::clamp(mass, 1e-4f, 1e6f);
    if (_data->live) World2D().BodyChanged(*_data);
}

void Rigidbody2D::SetUseAutoMass(bool useAutoMass) {
    _useAutoMass = useAutoMass;
    if (_data->live) World2D().BodyChanged(*_data);
}

void Rigidbody2D::SetGravityScale(float scale) {
    _gravityScale = scale;
    if (_data->live) World2D().BodyChanged(*_data);
}

void Rigidbody2D::SetDrag(float drag) {
    _drag = NonNegative(drag);
    if (_data->live) World2D().BodyChanged(*_data);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    _angularDrag = NonNegative(drag);
    if (_data->live) World2D().BodyChanged(*_data);
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints) {
    _constraints = constraints;
    if (_data->live) World2D().BodyChanged(*_data);
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
    _collisionDetectionMode = mode;
    if (_data->live) World2D().BodyChanged(*_data);
}

void Rigidbody2D::SetSleepMode(RigidbodySleepMode2D mode) {
    _sleepMode = mode;
    if (_data->live) World2D().BodyChanged(*_data);
}

// Loaded fields bypass the setters, so those with a limited range are passed through them again. A
// NaN mass therefore throws here, before the drags are handled.
void Rigidbody2D::OnAfterDeserialize() {
    SetMass(_mass);
    SetDrag(_drag);
    SetAngularDrag(_angularDrag);
    if (_data->live) World2D().BodyChanged(*_data);
}

Vector2 Rigidbody2D::Velocity() const {
    const b2Body* b = B2(*_data);
    return b ? detail::FromB2(b->GetLinearVelocity()) : _data->velocity;
}

void Rigidbody2D::SetVelocity(const Vector2& velocity) {
    if (b2Body* b = B2(*_data)) {
        b->SetLinearVelocity(detail::ToB2(velocity));
        // Setting a zero velocity leaves a sleeping body asleep.
        if (velocity.SqrMagnitude() > 0) b->SetAwake(true);
    } else {
        _data->velocity = velocity;
        // Marks the stored velocity as set by a caller while there was no Box2D body; until there
        // is one, Velocity() returns it.
        _data->pendingVelocity = true;
    }
}

float Rigidbody2D::AngularVelocity() const {
    const b2Body* b = B2(*_data);
    // Box2D works in radians per second, while the stored fallback is already in degrees and needs
    // no conversion.
    return b ? b->GetAngularVelocity() * Mathf::Rad2Deg : _data->angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (b2Body* b = B2(*_data)) {
        b->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
        if (degreesPerSecond != 0) b->SetAwake(true);
    } else {
        _data->angularVelocity = degreesPerSecond;
        _data->pendingVelocity = true;
    }
}

float Rigidbody2D::Inertia() const {
    const b2Body* b = B2(*_data);
    // Box2D gives the inertia about the body's origin; subtracting mass times the squared distance
    // to the centre of mass moves it to that centre. With inertia 20, mass 2 and centre (3, 0),
    // the result is 20 - 2 * 9 = 2.
    return b ? b->GetInertia() - b->GetMass() * b2Dot(b->GetLocalCenter(), b->GetLocalCenter())
             : _data->inertia;
}

void Rigidbody2D::SetInertia(float inertia) {
    // Set even when the value is 0, so an explicit zero differs from never having been set.
    _data->inertiaSet = true;
    _data->inertia = NonNegative(inertia);
    if (_data->live) World2D().BodyChanged(*_data);
}

Vector2 Rigidbody2D::CenterOfMass() const {
    const b2Body* b = B2(*_data);
    return b ? detail::FromB2(b->GetLocalCenter()) : Vector2::Zero;
}

Vector2 Rigidbody2D::WorldCenterOfMass() const {
    const b2Body* b = B2(*_data);
    return b ? detail::FromB2(b->GetWorldCenter()) : Position();
}

Vector2 Rigidbody2D::Position() const {
    if (const b2Body* b = B2(*_data)) return detail::FromB2(b->GetPosition());
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    return t ? Vector2(t->Position()) : Vector2::Zero;
}

void Rigidbody2D::SetPosition(const Vector2& position) {
    Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    if (!t) return;
    // Keeps the transform's z, which the 2D position doesn't carry.
    t->SetPosition({position.x, position.y, t->Position().z});
    if (_data->live) World2D().Teleport(*_data);
}

float Rigidbody2D::Rotation() const {
    if (const b2Body* b = B2(*_data)) return b->GetAngle() * Mathf::Rad2Deg;
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    return t ? detail::AngleOf(t->Rotation()) * Mathf::Rad2Deg : 0.0f;
}

void Rigidbody2D::SetRotation(float degrees) {
    Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    if (!t) return;
    // Replaces the whole rotation, so any tilt about x or y is lost.
    t->SetRotation(Quaternion::Euler(0.0f, 0.0f, degrees));
    if (_data->live) World2D().Teleport(*_data);
}

// Only records a target and moves nothing yet, unlike SetPosition, which writes the transform at
// once. A later call replaces the target, and a call while the body isn't live is dropped.
void Rigidbody2D::MovePosition(const Vector2& position) {
    if (!_data->live) return;
    _data->movePosition = true;
    _data->moveTo = position;
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!_data->live) return;
    _data->moveRotation = true;
    _data->moveAngle = degrees;
}

// An impulse changes the velocity at once, by force / mass: (6, 0) on mass 2 adds (3, 0). A plain
// force builds up in Box2D until the next step. Both wake the body.
void Rigidbody2D::AddForce(const Vector2& force, ForceMode2D mode) {
    b2Body* b = B2(*_data);
    if (!b || b->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Impulse) {
        b->ApplyLinearImpulseToCenter(detail::ToB2(force), true);
    } else {
        b->ApplyForceToCenter(detail::ToB2(force), true);
    }
}

void Rigidbody2D::AddRelativeForce(const Vector2& force, ForceMode2D mode) {
    // Turns the force from the body's axes into world axes: on a body rotated by 90 degrees, (1,
    // 0) pushes along (0, 1).
    AddForce(GetRelativeVector(force), mode);
}

// The position is in world space. Off the centre of mass the push also spins the body: force (0,
// 10) applied 2 units to the right gives a torque of 20.
void Rigidbody2D::AddForceAtPosition(const Vector2& force, const Vector2& position,
                                     ForceMode2D mode) {
    b2Body* b = B2(*_data);
    if (!b || b->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Impulse) {
        b->ApplyLinearImpulse(detail::ToB2(force), detail::ToB2(position), true);
    } else {
        b->ApplyForce(detail::ToB2(force), detail::ToB2(position), true);
    }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    b2Body* b = B2(*_data);
    if (!b || b->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Impulse) {
        b->ApplyAngularImpulse(torque, true);
    } else {
        b->ApplyTorque(torque, true);
    }
}

Vector2 Rigidbody2D::GetPoint(const Vector2& worldPoint) const {
    const b2Body* b = B2(*_data);
    // Without a Box2D body only the offset is removed; rotation is ignored.
    return b ? detail::FromB2(b->GetLocalPoint(detail::ToB2(worldPoint))) : worldPoint - Position();
}

// Inverse of GetPoint. For a body at (5, 0) rotated by 90 degrees, local (1, 0) maps to (5, 1);
// without a Box2D body the same call gives (6, 0).
Vector2 Rigidbody2D::GetRelativePoint(const Vector2& localPoint) const {
    const b2Body* b = B2(*_data);
    return b ? detail::FromB2(b->GetWorldPoint(detail::ToB2(localPoint))) : localPoint + Position();
}

Vector2 Rigidbody2D::GetVector(const Vector2& worldVector) const {
    const b2Body* b = B2(*_data);
    return b ? detail::FromB2(b->GetLocalVector(detail::ToB2(worldVector))) : worldVector;
}

Vector2 Rigidbody2D::GetRelativeVector(const Vector2& localVector) const {
    const b2Body* b = B2(*_data);
    return b ? detail::FromB2(b->GetWorldVector(detail::ToB2(localVector))) : localVector;
}

// Adds the spin's share to the linear velocity: at 2 radians per second, a point 3 units right of
// the centre of mass gains (0, 6). The fallback leaves that share out.
Vector2 Rigidbody2D::GetPointVelocity(const Vector2& worldPoint) const {
    const b2Body* b = B2(*_data);
    return b ? detail::FromB2(b->GetLinearVelocityFromWorldPoint(detail::ToB2(worldPoint)))
             : Velocity();
}

bool Rigidbody2D::IsSleeping() const {
    const b2Body* b = B2(*_data);
    return b && !b->IsAwake();
}

void Rigidbody2D::Sleep() {
    // Box2D also clears the velocities and accumulated forces when it puts a body to sleep.
    if (b2Body* b = B2(*_data)) b->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
    if (b2Body* b = B2(*_data)) b->SetAwake(true);
}

bool Rigidbody2D::IsTouching(const Ref<Collider2D>& collider) const {
    // Called only for its side effect: pending changes are applied before the collider list is
    // walked.
    B2(*_data);
    for (const detail::Collider2DData* c : _data->colliders)
        if (c->collider->IsTouching(collider)) return true;
    return false;
}

bool Rigidbody2D::IsTouching(const ContactFilter2D& filter) const {
    B2(*_data);
    for (const detail::Collider2DData* c : _data->colliders)
        if (c->collider->IsTouching(filter)) return true;
    return false;
}

bool Rigidbody2D::IsTouchingLayers(int32_t layerMask) const {
    return IsTouching(ContactFilter2D::NoFilter().SetLayerMask(layerMask));
}

int32_t Rigidbody2D::GetContacts(const ContactFilter2D& filter,
                                 std::span<ContactPoint2D> out) const {
    B2(*_data);
    size_t n = 0;
    // Each collider writes after the entries of those before it: with 10 slots and 4 filled by the
    // first, the second gets the last 6. This relies on the returned count never exceeding the
    // span passed in.
    for (const detail::Collider2DData* c : _data->colliders)
        n += static_cast<size_t>(detail::ContactPointsOf(*c, filter, out.subspan(n)));
    return static_cast<int32_t>(n);
}

int32_t Rigidbody2D::GetContacts(std::span<ContactPoint2D> out) const {
    return GetContacts(ContactFilter2D::NoFilter(), out);
}

int32_t Rigidbody2D::GetContacts(const ContactFilter2D& filter,
                                 std::span<Ref<Collider2D>> out) const {
    B2(*_data);
    size_t n = 0;
    // Here the whole buffer and the running count are passed, not the remaining slice.
    for (const detail::Collider2DData* c : _data->colliders) detail::TouchingOf(*c, filter, out, n);
    return static_cast<int32_t>(n);
}

int32_t Rigidbody2D::GetAttachedColliders(std::span<Ref<Collider2D>> out) const {
    B2(*_data);
    // A short buffer truncates the list without an error: 5 colliders into 3 slots returns 3.
    // AttachedColliderCount() gives the size needed.
    const size_t n = std::min(out.size(), _data->colliders.size());
    for (size_t i = 0; i < n; ++i) out[i] = Ref<Collider2D>(_data->colliders[i]->collider);
    return static_cast<int32_t>(n);
}

int32_t Rigidbody2D::AttachedColliderCount() const {
    B2(*_data);
    return static_cast<int32_t>(_data->colliders.size());
}

bool Rigidbody2D::OverlapPoint(const Vector2& point) const {
    B2(*_data);
    for (const detail::Collider2DData* c : _data->colliders)
        if (c->collider->OverlapPoint(point)) return true;
    return false;
}

}  // namespace engine
