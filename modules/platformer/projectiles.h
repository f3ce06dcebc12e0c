// Pooled 2D projectiles of range attacks. A projectile flies under its own gravity, turned
// along its flight; a solid collider it meets (an enemy of its shooter, or scenery) takes the
// hit and the projectile sticks to it, ending once its after-hit life has passed. A projectile
// stuck to an object that is destroyed comes off it first and goes back where it was spawned,
// so the pool never loses it. A bomb explodes on contact (or when its fuse runs out) and hits
// every enemy around.
#pragma once
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/collision2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_cache.h"
#include "foundation/pools/reusable_item.h"
#include "modules/platformer/character_effects.h"

class Character2D;

class Projectile : public AReusableItem {
public:
    /// Seconds of flight.
    float life = 5.0f;
    /// Seconds it stays after a hit.
    float afterHitLife = 3.0f;
    /// Applied to each hit it deals; set by the attack that shot it.
    CharacterEffectGroup damageEffect;

    /// Hidden until played.
    void Awake() override;
    /// Turns it along its flight; ends it once it is no longer active.
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(const engine::Ref<engine::Collider2D>& other) override {
        OnContact(other);
    }
    void OnCollisionEnter2D(const engine::Collision2D& collision) override {
        OnContact(collision.collider);
    }

    /// Launches it for `chr` with `velocity` (z ignored) under `gravity` with `damage` per hit.
    void Initialize(const engine::Ref<Character2D>& chr, const engine::Vector3& velocity,
                    float gravity, float damage);
    engine::Vector3 Velocity() const { return engine::Vector3(_rb->Velocity()); }
    /// Seconds since it was played or since it hit.
    float Age() const;
    void SetAge(float age);
    /// In flight within its life, or stuck within its after-hit life.
    bool IsActive() const override;
    /// Hides it and forgets the shooter and effects.
    void Stop() override;
    void StopImmediately() override { Stop(); }
    /// The object it sticks to; none in flight.
    engine::Ref<engine::GameObject> Host() const { return _host; }

    REFLECT_DERIVED(Projectile, AReusableItem, life, afterHitLife, SERIALIZED_PROTECTED(_rb))

protected:
    void OnPlay() override;
    /// A contact with a collider; what counts and what follows.
    virtual void OnContact(const engine::Ref<engine::Collider2D>& other);
    /// Its life in flight or after the hit has run out.
    virtual void Expire() { Stop(); }
    void TurnAlongFlight();

    engine::Ref<engine::Rigidbody2D> _rb;
    engine::Ref<Character2D> _character;
    float _damage = 0.0f;

private:
    void StickTo(const engine::Ref<engine::Collider2D>& other);
    void LeaveHost();
    void OnHostDestroying(const engine::Ref<engine::GameObject>& host);

    float _birth = 0.0f;
    engine::Vector3 _scale = engine::Vector3::One;
    /// Where it was spawned, to go back to when its host goes.
    engine::Ref<engine::Transform> _home;
    engine::Ref<engine::GameObject> _host;
};

class BombProjectile : public Projectile {
public:
    enum class Mode : int32_t {
        DontExplodeOnCharacter = 0,
        /// Any living character.
        ExplodeOnCharacter = 1,
        /// Only an enemy of the shooter.
        ExplodeOnEnemy = 2,
    };

    float effectRadius = 1.0f;
    Mode mode = Mode::DontExplodeOnCharacter;
    bool scaleEffectWithRadius = false;
    /// The explosion.
    ReusableReference effect;
    /// Authored; nothing reads it.
    bool timer = false;

    /// Damages every enemy of the shooter with a solid collider in the radius (once per
    /// collider), shows the explosion and ends the bomb.
    void Explode();

    REFLECT_DERIVED(BombProjectile, Projectile, effectRadius, mode, scaleEffectWithRadius, effect,
                    timer)
    REFLECT_MEMBER_ENUM(Mode, DontExplodeOnCharacter, ExplodeOnCharacter, ExplodeOnEnemy)

protected:
    /// An accepted contact stops it; it explodes at once, or after its fuse (the after-hit
    /// life) when that is not 0.
    void OnContact(const engine::Ref<engine::Collider2D>& other) override;
    /// Its flight or its fuse has run out.
    void Expire() override { Explode(); }
};
