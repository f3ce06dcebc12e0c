/*
 * Answers contact, touch and cast queries about a body's surroundings through one contact filter,
 * which Rebuild derives from the authored angles and masks. The queries reuse that filter, so each
 * one that depends on the normal-angle flags sets them through UpdateFilter before reading, and
 * the flags stay as the last query left them. OverlapBoundsWithOffset is the exception: it takes
 * the flags as it finds them. Contact searches copy their result out of the contact list before
 * returning.
 */
#include "modules/platformer/surface_filter.h"

#include <array>
#include <span>

#include "engine/math/mathf.h"
#include "foundation/relays/contact_point2d_list.h"

REFLECT_DEFINE(SurfaceFilter)

namespace {

// The one-hit buffer of the filters' casts.
std::array<engine::RaycastHit2D, 1> s_singleResult;

}  // namespace

SurfaceFilter::SurfaceFilter() { Rebuild(); }

void SurfaceFilter::OnAfterDeserialize() { Rebuild(); }

// Must run again whenever an authored value changes, since the queries read only the derived ones.
// It replaces the whole filter, which also resets the flags set by UpdateFilter.
void SurfaceFilter::Rebuild() {
    // The sine of the angle plus 90 degrees is the cosine of the slope: a limit of 45 gives about
    // 0.707, the upward part of the normal on the steepest ground.
    _minGroundY = engine::Mathf::Sin((maxSlopeAngle + 90.0f) * engine::Mathf::Deg2Rad);
    _maxWallX = engine::Mathf::Cos(minWallAngle * engine::Mathf::Deg2Rad);
    _filter = engine::ContactFilter2D();
    _filter.useTriggers = false;
    _filter.SetLayerMask(solidSurfaceMask | semiSolidSurfaceMask);
    // Normal angles are measured from the positive x axis, so straight up is 90 and a slope limit
    // of 45 accepts 45 to 135.
    _filter.SetNormalAngle(90.0f - maxSlopeAngle, 90.0f + maxSlopeAngle);
    _filter.useNormalAngle = true;
}

engine::Ref<SurfaceFilter> SurfaceFilter::Default() {
    static engine::Ref<SurfaceFilter> shared;
    // Everyone who calls this shares one object, including its filter flags.
    if (!shared) shared = engine::Object::Create<SurfaceFilter>();
    return shared;
}

void SurfaceFilter::UpdateFilter(bool useNormal, bool useOutsideOfNormal) {
    _filter.useNormalAngle = useNormal;
    _filter.useOutsideNormalAngle = useOutsideOfNormal;
}

engine::Ref<engine::Rigidbody2D> SurfaceFilter::FindGround(
    const engine::Ref<engine::Rigidbody2D>& body, engine::Vector2& normal) {
    UpdateFilter(true, false);
    const ContactPoint2DList contacts(body, _filter);
    if (contacts.Count() == 0) {
        normal = engine::Vector2::Zero;
        return {};
    }
    normal = contacts[0].normal;
    return contacts[0].rigidbody;
}

template <class Accept>
engine::Ref<engine::Rigidbody2D> SurfaceFilter::Highest(
    const engine::Ref<engine::Rigidbody2D>& body, engine::Vector2& point, engine::Vector2& normal,
    Accept&& accept) {
    // The outside flag inverts the angle range, so the list holds just the contacts whose normals
    // are not ground.
    UpdateFilter(true, true);
    const ContactPoint2DList contacts(body, _filter);
    point = normal = engine::Vector2::Zero;
    engine::Ref<engine::Rigidbody2D> found;
    bool any = false;
    for (int32_t i = 0; i < contacts.Count(); ++i) {
        const engine::ContactPoint2D& contact = contacts[i];
        // The any flag lets the first accepted contact in whatever its height; compared with the
        // initial zero point alone, a contact at y -3 would be dropped. On equal heights the
        // earlier contact stays.
        if (!accept(contact.normal) || (any && contact.point.y <= point.y)) continue;
        any = true;
        point = contact.point;
        normal = contact.normal;
        found = contact.rigidbody;
    }
    return found;
}

engine::Ref<engine::Rigidbody2D> SurfaceFilter::FindCeiling(
    const engine::Ref<engine::Rigidbody2D>& body, engine::Vector2& point, engine::Vector2& normal) {
    return Highest(body, point, normal, [](const engine::Vector2&) { return true; });
}

engine::Ref<engine::Rigidbody2D> SurfaceFilter::FindWallTop(
    const engine::Ref<engine::Rigidbody2D>& body, engine::Vector2& point, engine::Vector2& normal) {
    return Highest(body, point, normal,
                   [this](const engine::Vector2& n) { return IsWallNormal(n); });
}

engine::Ref<engine::Rigidbody2D> SurfaceFilter::FindGroundOnDirection(
    const engine::Ref<engine::Rigidbody2D>& body, const engine::Vector2& direction,
    engine::Vector2& point, engine::Vector2& normal) {
    // The angle test is off, so floors, walls and ceilings all compete.
    UpdateFilter(false, false);
    const ContactPoint2DList contacts(body, _filter);
    point = normal = engine::Vector2::Zero;
    engine::Ref<engine::Rigidbody2D> found;
    float best = engine::Mathf::Infinity;
    for (int32_t i = 0; i < contacts.Count(); ++i) {
        const engine::ContactPoint2D& contact = contacts[i];
        // The lowest dot product wins: for direction (1, 0) a wall with normal (-1, 0) scores -1
        // and beats a floor with normal (0, 1), which scores 0. As best starts at infinity, a lone
        // contact is returned even if its normal points along the direction.
        const float dot = engine::Vector2::Dot(contact.normal, direction);
        if (dot >= best) continue;
        best = dot;
        point = contact.point;
        normal = contact.normal;
        found = contact.rigidbody;
    }
    return found;
}

bool SurfaceFilter::IsTouchingGround(const engine::Ref<engine::Rigidbody2D>& body) {
    // An earlier query may have left the angle test on, which would hide some of the contacts.
    UpdateFilter(false, false);
    return body->IsTouching(_filter);
}

bool SurfaceFilter::IsTouchingLayers(const engine::Ref<engine::Rigidbody2D>& body,
                                     int32_t layerMask) {
    const int32_t own = _filter.layerMask;
    UpdateFilter(false, false);
    _filter.layerMask = layerMask;
    const bool touching = body->IsTouching(_filter);
    // The filter outlives this call, so its own mask must be back before the next query.
    _filter.layerMask = own;
    return touching;
}

engine::RaycastHit2D SurfaceFilter::CircleCast(const engine::Vector2& origin,
                                               const engine::Vector2& direction, float radius,
                                               float distance) {
    UpdateFilter(false, false);
    // The buffer is shared by all filters, so the old hit is cleared first and the new one is
    // returned as a copy. A miss gives a default hit.
    s_singleResult[0] = {};
    const int32_t count = engine::Physics2D::CircleCast(origin, radius, direction, _filter,
                                                        std::span(s_singleResult), distance);
    return count > 0 ? s_singleResult[0] : engine::RaycastHit2D();
}

Collider2dList SurfaceFilter::OverlapBoundsWithOffset(
    const engine::Ref<engine::Collider2D>& collider, const engine::Vector2& offset) const {
    return Collider2dList::OverlapBoundsWithOffset(collider, _filter, offset);
}
