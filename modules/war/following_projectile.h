// FollowingProjectile: a homing shot. Fired at a target, it flies each physics step towards the
// centre of the target's collider at its speed and finishes once it arrives, once its life time
// is over, or once the target is gone, telling whoever fired it exactly once per shot.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_cache.h"
#include "modules/war/damage.h"

class FollowingProjectile : public engine::Behaviour {
public:
    /// Called when a shot ends, with the target it reached (none when it did not).
    using FinishFn =
        engine::Delegate<void(engine::Ref<FollowingProjectile>, engine::Ref<IDamagable>)>;

    float speed = 0.0f;
    engine::Ref<engine::Rigidbody> rb;
    /// Seconds of physics time after which a shot ends without a hit.
    float maxLifeTime = 100.0f;
    ReusableReference onHitEffect;

    /// Starts a shot at `target`. InvalidOperationException while a shot is in flight.
    void Fire(const engine::Ref<IDamagable>& target, FinishFn onFinish);
    /// Whether a shot is in flight.
    bool IsFlying() const { return _flying; }
    const engine::Ref<IDamagable>& Target() const { return _target; }

    /// One step of flight.
    void FixedUpdate() override;

private:
    /// Ends the shot; `reached` is taken by value, as the shot's own target is cleared first.
    void Finish(engine::Ref<IDamagable> reached);

    FinishFn _onFinish;
    engine::Ref<IDamagable> _target;
    bool _flying = false;
    float _fireTime = 0.0f;
    engine::Vector3 _relativeOffset;

    REFLECT_DERIVED(FollowingProjectile, engine::Behaviour, speed, rb, maxLifeTime, onHitEffect)
};
