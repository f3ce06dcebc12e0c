/*
 * Flies one shot at a time, from Fire through repeated physics steps to Finish. Fire stores the
 * target and callback and enables the component; FixedUpdate steers the body or ends the flight;
 * Finish resets the state and reports.
 */
#include "modules/war/following_projectile.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "foundation/relays/physics_extensions.h"

REFLECT_DEFINE(FollowingProjectile)

void FollowingProjectile::Fire(const engine::Ref<IDamagable>& target, FinishFn onFinish) {
    if (_flying)
        throw engine::InvalidOperationException(
            "Cannot fire a " + engine::TypeOf<FollowingProjectile>().Name() +
            " which has already been fired before it finishes.");
    if (!target) engine::ThrowNullReference();
    _target = target;
    _onFinish = std::move(onFinish);
    // Kept in the target's local space, so each step's TransformPoint follows the target as it
    // moves and turns.
    _relativeOffset = PhysicsExtensions::GetLocalCenter(target->Collider());
    _flying = true;
    SetEnabled(true);
    _fireTime = engine::Time::FixedTime();
}

void FollowingProjectile::FixedUpdate() {
    if (!_flying) {
        SetEnabled(false);
        return;
    }
    if (!_target || !_target->Collider()) {
        // The target went away in flight: the shot ends without a hit.
        Finish({});
        return;
    }
    if (engine::Time::FixedTime() >= _fireTime + maxLifeTime) {
        Finish({});
        return;
    }
    const engine::Vector3 aim =
        _target->Collider()->GetTransform()->TransformPoint(_relativeOffset);
    const engine::Vector3 d = aim - rb->Position();
    const float step = speed * engine::Time::FixedDeltaTime();
    const float distance = d.Magnitude();
    // At speed 10 and a 0.02 s step, anything nearer than 0.2 counts as reached, which avoids
    // overshooting.
    if (distance < step) {
        rb->SetVelocity(engine::Vector3::Zero);
        Finish(_target);
        return;
    }
    rb->SetVelocity(d * (speed / distance));
}

void FollowingProjectile::Finish(engine::Ref<IDamagable> reached) {
    _flying = false;
    _target = nullptr;
    SetEnabled(false);
    // The callback is moved out and runs last, so it may fire this projectile again without its
    // new state being cleared.
    FinishFn callback = std::move(_onFinish);
    _onFinish = nullptr;
    if (callback) callback(engine::Ref<FollowingProjectile>(this), reached);
}
