// The attacks of platformer characters: state modules fired from action buttons. Each plays a
// timeline of divisions on the character's animation; division 1 is the active window. A melee
// attack is a combo of hit triggers chained by further presses, a dash drives the body over a
// distance with a hit trigger, a range attack aims a pooled projectile at the input's target.
// Every hit builds a damage record, lets the attack's effect group change it and delivers it.
// Hits land only on colliders that are not triggers (a character's detection areas are
// triggers on its body). The timelines need the character's animation.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collider2d.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_cache.h"
#include "foundation/relays/contact_relays.h"
#include "level/animation/animation_splitters.h"
#include "modules/platformer/character_effects.h"
#include "modules/platformer/character_modules.h"
#include "modules/platformer/projectile_shoot_data.h"

/// What every attack offers besides its state.
class AAttackModule : public engine::Behaviour, public IStateModule {
public:
    /// Authored; no attack reads it.
    float damageMultiplayer = 1.0f;

    /// Damage per second of the whole timeline.
    virtual float DPS() const = 0;
    virtual int32_t DamageCount() const { return 1; }
    virtual float GetDamage(int32_t index) const = 0;
    virtual void SetDamage(int32_t index, float value) = 0;
    virtual int32_t ActionCount() const { return 1; }
    void Attached(Character2D& character) override {}
    void Deattached() override {}

    REFLECT_DERIVED(AAttackModule, engine::Behaviour, damageMultiplayer)
};

class MeleeAttack : public AAttackModule, public Trigger2DListener {
public:
    struct AttackSetup {
        /// Enabled in the attack's active window only.
        engine::Ref<engine::Collider2D> trigger;
        std::shared_ptr<AnimationSpliter> times = std::make_shared<AnimationSpliter>();
        CharacterEffectGroup characterEffect;

        REFLECT_STRUCT(MeleeAttack::AttackSetup, trigger, times, characterEffect)
    };

    float damage = 4.0f;
    engine::Array<AttackSetup> attacks;
    /// Plays on track 1 and lets the walk animation go on.
    bool enableWalkAnimation = false;
    /// The share of the move input lost each step while attacking (0: the input is left alone).
    float moveInputDecay = 0.1f;
    float gravityScale = 1.0f;
    float startSpeedMultiplayer = 1.0f;
    /// The share of the start velocity given back when an attack ends.
    float restoreSpeedRate = 0.0f;
    /// Seconds after an attack within which the next activation continues the combo.
    float comboResetTime = 0.3f;

    void Awake() override;
    /// Starts the current attack of the combo (attack 0 once the combo has lapsed).
    bool TryEnable(Character2D& character, CharacterInput::Button button,
                   int32_t actionIndex) override;
    /// Counts presses; an attack that ends goes on to the next one while presses are left.
    bool UpdateModule(Character2D& character, CharacterInput::Button button,
                      Character2DState& state) override;
    void Interrupted(Character2D& character) override;
    float DPS() const override;
    float GetDamage(int32_t index) const override { return damage; }
    void SetDamage(int32_t index, float value) override { damage = value; }
    int32_t CurrentAttack() const { return _currentAttack; }

    void OnTriggerEnter2D(const engine::Ref<Trigger2DCallbacks>& sender,
                          const engine::Ref<engine::Collider2D>& collider) override;
    void OnTriggerExit2D(const engine::Ref<Trigger2DCallbacks>& sender,
                         const engine::Ref<engine::Collider2D>& collider) override {}
    using engine::Behaviour::OnTriggerEnter2D;
    using engine::Behaviour::OnTriggerExit2D;

    REFLECT_DERIVED(MeleeAttack, AAttackModule, damage, attacks, enableWalkAnimation,
                    moveInputDecay, gravityScale, startSpeedMultiplayer, restoreSpeedRate,
                    comboResetTime)

private:
    void StartCurrentAttack(Character2D& character);
    void SetTrigger(bool enabled);

    engine::Vector3 _startSpeed;
    int32_t _currentAttack = 0;
    engine::Ref<Character2D> _character;
    engine::Vector2 _moveInput;
    AnimationSpliter::Updater _updater;
    int32_t _pressCount = 0;
    float _lastAttackEnd = 0.0f;
};

class DashAttack : public AAttackModule, public Trigger2DListener {
public:
    std::shared_ptr<AnimationSpliter> sequence = std::make_shared<AnimationSpliter>();
    float damage = 0.0f;
    /// A hit ends the dash's division at once.
    bool stopOnDamage = false;
    /// Covered in division 1, toward the facing.
    float distance = 0.0f;
    engine::Ref<engine::Collider2D> trigger;
    CharacterEffectGroup hitEffect;

    void Awake() override;
    bool TryEnable(Character2D& character, CharacterInput::Button button,
                   int32_t actionIndex) override;
    bool UpdateModule(Character2D& character, CharacterInput::Button button,
                      Character2DState& state) override;
    void Interrupted(Character2D& character) override;
    float DPS() const override { return damage / sequence->TotalTime(); }
    float GetDamage(int32_t index) const override { return damage; }
    void SetDamage(int32_t index, float value) override { damage = value; }

    void OnTriggerEnter2D(const engine::Ref<Trigger2DCallbacks>& sender,
                          const engine::Ref<engine::Collider2D>& collider) override;
    void OnTriggerExit2D(const engine::Ref<Trigger2DCallbacks>& sender,
                         const engine::Ref<engine::Collider2D>& collider) override {}
    using engine::Behaviour::OnTriggerEnter2D;
    using engine::Behaviour::OnTriggerExit2D;

    REFLECT_DERIVED(DashAttack, AAttackModule, sequence, damage, stopOnDamage, distance, trigger,
                    hitEffect)

private:
    AnimationSpliter::Updater _updater;
    engine::Ref<Character2D> _character;
};

class RangeAttack : public AAttackModule {
public:
    /// The projectile template (a Projectile).
    ReusableReference projectile;
    /// Where shots leave, in this module's space.
    engine::Vector2 shootOffset;
    std::shared_ptr<AnimationSpliter> times = std::make_shared<AnimationSpliter>();
    float damage = 0.0f;
    ProjectileShootData shootData;
    float gravity = -10.0f;
    /// Given to each projectile for its hits.
    CharacterEffectGroup attackEffect;

    /// Starts when a launch velocity toward the input's target exists. Without a target the
    /// solver is handed the point one above the shot (one below when facing left).
    bool TryEnable(Character2D& character, CharacterInput::Button button,
                   int32_t actionIndex) override;
    /// Shoots as division 1 begins, aiming again; a target out of reach by then cancels.
    bool UpdateModule(Character2D& character, CharacterInput::Button button,
                      Character2DState& state) override;
    void Interrupted(Character2D& character) override { _target = nullptr; }
    float DPS() const override { return damage / times->TotalTime(); }
    float GetDamage(int32_t index) const override { return damage; }
    void SetDamage(int32_t index, float value) override { damage = value; }
    /// Where shots leave, in the world.
    engine::Vector3 ShootPosition() const;

    REFLECT_DERIVED(RangeAttack, AAttackModule, projectile, shootOffset, times, damage, shootData,
                    gravity, attackEffect)

private:
    [[nodiscard]] bool TryVelocity(const Character2D& character, engine::Vector3& velocity) const;
    void Shoot(Character2D& character, const engine::Vector3& velocity);

    engine::Ref<Character2D> _target;
    AnimationSpliter::Updater _updater;
};
