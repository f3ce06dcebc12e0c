/*
 * Finds where targets stand and how far apart their colliders are.
 */
#include "modules/war/damage.h"

#include "engine/core/transform.h"

REFLECT_DEFINE(War::DamageData)

engine::Vector3 DamagableExtensions::GetPosition(const IDamagable& d) {
    return d.Collider()->GetTransform()->Position();
}

float DamagableExtensions::GetDistanceSquared(const IDamagable& a, const IDamagable& b) {
    const engine::Ref<engine::Collider> ca = a.Collider();
    const engine::Ref<engine::Collider> cb = b.Collider();
    // p is a's nearest point to b's position, q is b's nearest to p; a gap of 3 returns 9.
    const engine::Vector3 p = ca->ClosestPoint(cb->GetTransform()->Position());
    const engine::Vector3 q = cb->ClosestPoint(p);
    return (p - q).SqrMagnitude();
}
