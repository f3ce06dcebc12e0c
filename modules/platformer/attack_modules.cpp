/*
 * Drives three kinds of attack through one cycle: TryEnable starts a timeline, UpdateModule
 * advances it and returns false once the attack is over, and Interrupted cleans up when it is cut
 * short. Melee and dash attacks switch their hit collider on as division 1 begins; what enters it
 * comes back through a relay, is filtered by HitEnemy and is turned into damage. The range attack
 * launches a projectile at that moment instead. UpdateModule uses the timeline without checking
 * it, so it relies on an earlier TryEnable having succeeded.
 */
#include "modules/platformer/attack_modules.h"

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics2d/physics2d.h"
#include "modules/platformer/character2d.h"
#include "modules/platformer/projectiles.h"

REFLECT_DEFINE(AAttackModule)
REFLECT_DEFINE(MeleeAttack::AttackSetup)
REFLECT_DEFINE(MeleeAttack)
REFLECT_DEFINE(DashAttack)
REFLECT_DEFINE(RangeAttack)

namespace {

// Switches the attack trigger off and has a relay on its object report its entries to `module`.
template <class Module>
void ListenToAttackTrigger(const engine::Ref<engine::Collider2D>& trigger, Module& module) {
    // An attack may have no collider: its timeline still plays, but it reports no hits.
    if (!trigger) return;
    trigger->SetEnabled(false);
    const auto relay = trigger->GetGameObject()->AddComponent<Trigger2DCallbacks>();
    relay->listener = std::dynamic_pointer_cast<Trigger2DListener>(module.shared_from_this());
}

// The enemy character whose solid collider entered the live `trigger` through `sender`; none
// for anything else.
engine::Ref<Character2D> HitEnemy(const engine::Ref<Character2D>& attacker,
                                  const engine::Ref<engine::Collider2D>& trigger,
                                  const engine::Ref<Trigger2DCallbacks>& sender,
                                  const engine::Ref<engine::Collider2D>& collider) {
    // One melee module listens to the relays of all its attacks, so comparing the objects drops
    // entries that come from a collider other than the current attack's. The attacker is empty
    // until an attack has started, and such entries are dropped too.
    if (!attacker || !trigger || !trigger->IsLive() || !collider || collider->IsTrigger() ||
        !(sender->GetGameObject() == trigger->GetGameObject()))
        return {};
    const engine::Ref<Character2D> target = Character2D::FromCollider(collider);
    return target && attacker->IsEnemy(*target) ? target : engine::Ref<Character2D>();
}

}  // namespace

void MeleeAttack::Awake() {
    for (const AttackSetup& attack : attacks) ListenToAttackTrigger(attack.trigger, *this);
}

bool MeleeAttack::TryEnable(Character2D& character, CharacterInput::Button button,
                            int32_t actionIndex) {
    if (attacks.LengthOrZero() == 0) return false;
    // The whole combo is checked here because UpdateModule moves on to the next attack without
    // testing its timeline again.
    for (const AttackSetup& attack : attacks)
        if (!attack.times) return false;
    // With comboResetTime 0.3 and the last attack ended at 2.0, an activation at 2.2 continues the
    // combo and one at 2.4 starts again at attack 0.
    if (engine::Time::FixedTime() > _lastAttackEnd + comboResetTime) _currentAttack = 0;
    // Starting at -1 makes the first press seen by UpdateModule bring the count only to 0, so
    // chaining takes one more press than that.
    _pressCount = -1;
    StartCurrentAttack(character);
    return true;
}

void MeleeAttack::StartCurrentAttack(Character2D& character) {
    attacks[_currentAttack].times->Start(enableWalkAnimation ? 1 : 0, character.Animation(),
                                         _updater);
    // Saved before the multiplier is applied, so restoreSpeedRate later gives back a share of the
    // velocity the character came in with.
    _startSpeed = character.CurrentVelocity();
    if (startSpeedMultiplayer != 1.0f)
        character.SetCurrentVelocity(_startSpeed * startSpeedMultiplayer);
    _character = engine::Ref<Character2D>(&character);
    _moveInput = character.Input().MoveInput * startSpeedMultiplayer;
}

bool MeleeAttack::UpdateModule(Character2D& character, CharacterInput::Button button,
                               Character2DState& state) {
    if (button.IsPressed()) ++_pressCount;
    state.walkMode = enableWalkAnimation ? WalkMode::Normal : WalkMode::NoAnimation;
    // The decayed copy replaces the player's input each step: with a decay of 0.1, an input of 1
    // becomes 0.9, then 0.81. Steering and jumping are therefore locked out during the attack,
    // while a decay of 0 leaves both free.
    if (moveInputDecay != 0.0f) {
        _moveInput *= 1.0f - moveInputDecay;
        character.Input().MoveInput = _moveInput;
        character.Input().Jump.SetValue(false);
    }
    bool changed = false;
    if (attacks[_currentAttack].times->Update(character.Animation(), _updater, changed)) {
        // Adds only the difference to the character's own gravity. With a character scale of 3 and
        // gravityScale 0.5 the extra force is -2.5 times gravity, which nets 0.5. A value of 1
        // means no correction, whatever the character's scale is.
        if (gravityScale != 1.0f)
            character.AddForce(engine::Physics2D::Gravity() *
                               ((gravityScale - character.GravityScale()) * character.Mass()));
        if (changed) {
            character.WakeRigidbody();
            SetTrigger(_updater.currentIndex == 1);
        }
        return true;
    }
    if (restoreSpeedRate != 0.0f)
        character.SetCurrentVelocity(character.CurrentVelocity() + _startSpeed * restoreSpeedRate);
    // Must come before the index moves on, since SetTrigger acts on the current attack; afterwards
    // the finished attack's collider would stay enabled.
    SetTrigger(false);
    _lastAttackEnd = engine::Time::FixedTime();
    // Each chained attack spends one press. With a count of 2 as the first of three attacks ends,
    // the second starts with 1 left and the third with 0.
    if (++_currentAttack < attacks.LengthOrZero() && _pressCount > 0) {
        --_pressCount;
        StartCurrentAttack(character);
        return true;
    }
    // With no press waiting the index stays on the next attack, so a new activation inside the
    // combo window resumes there; past the last attack it wraps to 0.
    if (_currentAttack >= attacks.LengthOrZero()) _currentAttack = 0;
    return false;
}

void MeleeAttack::SetTrigger(bool enabled) {
    if (_currentAttack < attacks.LengthOrZero() && attacks[_currentAttack].trigger)
        attacks[_currentAttack].trigger->SetEnabled(enabled);
}

// The combo index and _lastAttackEnd are kept, so the combo window still runs from the last attack
// that played to its end.
void MeleeAttack::Interrupted(Character2D& character) { SetTrigger(false); }

// Assumes one hit per attack: damage 4 with three attacks lasting 2 seconds in total gives 12 / 2
// = 6.
float MeleeAttack::DPS() const {
    float total = 0.0f;
    for (const AttackSetup& attack : attacks)
        total += attack.times ? attack.times->TotalTime() : 0.0f;
    return damage * static_cast<float>(attacks.LengthOrZero()) / total;
}

void MeleeAttack::OnTriggerEnter2D(const engine::Ref<Trigger2DCallbacks>& sender,
                                   const engine::Ref<engine::Collider2D>& collider) {
    if (_currentAttack >= attacks.LengthOrZero()) return;
    AttackSetup& attack = attacks[_currentAttack];
    const engine::Ref<Character2D> target = HitEnemy(_character, attack.trigger, sender, collider);
    if (!target) return;
    Platformer::DamageData data(damage, _character->PhysicalCenter());
    // The effect runs before the hit is delivered, so its changes to the record count.
    attack.characterEffect.ApplyEffect(*_character, *target, data);
    _character->Attack(*target, data);
}

void DashAttack::Awake() { ListenToAttackTrigger(trigger, *this); }

bool DashAttack::TryEnable(Character2D& character, CharacterInput::Button button,
                           int32_t actionIndex) {
    if (!sequence) return false;
    sequence->Start(0, character.Animation(), _updater);
    _character = engine::Ref<Character2D>(&character);
    return true;
}

bool DashAttack::UpdateModule(Character2D& character, CharacterInput::Button button,
                              Character2DState& state) {
    state.walkMode = WalkMode::NoAnimation;
    character.Input().MoveInput = engine::Vector2::Zero;
    bool changed = false;
    if (!sequence->Update(character.Animation(), _updater, changed)) {
        if (trigger) trigger->SetEnabled(false);
        return false;
    }
    const float vx = character.CurrentVelocity().x;
    if (changed) {
        if (trigger) trigger->SetEnabled(_updater.currentIndex == 1);
        // Leaving the active window, an impulse equal to the opposite momentum cancels the
        // horizontal speed, so the dash does not slide on.
        if (_updater.currentIndex == 2)
            character.AddForce({-vx * character.Mass(), 0.0f}, engine::ForceMode2D::Impulse);
    }
    if (_updater.currentIndex == 1) {
        // Distance 3 over 0.5 seconds needs speed 6. The impulse makes up only the gap to the
        // present velocity, so repeating it each step holds the speed instead of adding to it.
        const float speed = distance / sequence->divisions[1].duration;
        const float wanted = character.Direction() < 0.0f ? -speed : speed;
        character.AddForce({(wanted - vx) * character.Mass(), 0.0f}, engine::ForceMode2D::Impulse);
    }
    return true;
}

void DashAttack::Interrupted(Character2D& character) {
    if (trigger) trigger->SetEnabled(false);
}

void DashAttack::OnTriggerEnter2D(const engine::Ref<Trigger2DCallbacks>& sender,
                                  const engine::Ref<engine::Collider2D>& collider) {
    const engine::Ref<Character2D> target = HitEnemy(_character, trigger, sender, collider);
    if (!target) return;
    Platformer::DamageData data(damage, _character->Bounds().center);
    hitEffect.ApplyEffect(*_character, *target, data);
    // The damage goes straight to the target here, whereas MeleeAttack hands it to the attacker's
    // Attack.
    target->TakeDamage(data);
    if (stopOnDamage) _updater.FinishCurrentState();
}

engine::Vector3 RangeAttack::ShootPosition() const {
    return GetTransform()->TransformPoint(engine::Vector3(shootOffset));
}

bool RangeAttack::TryVelocity(const Character2D& character, engine::Vector3& velocity) const {
    const bool facingLeft = character.Direction() < 0.0f;
    // Without a target the solver gets the point just above the shot, or below it facing left:
    // a straight shot where the aim's angles allow one.
    const engine::Vector3 offset = _target ? _target->PhysicalCenter() - ShootPosition()
                                           : engine::Vector3(0.0f, facingLeft ? -1.0f : 1.0f, 0.0f);
    return shootData.TryCalculatingVelocity(velocity, gravity, offset, facingLeft, false);
}

bool RangeAttack::TryEnable(Character2D& character, CharacterInput::Button button,
                            int32_t actionIndex) {
    _target = character.Input().Target().As<Character2D>();
    engine::Vector3 velocity;
    // This velocity only proves that a shot is possible and is then discarded; UpdateModule solves
    // again when the projectile leaves, because target and shooter may have moved.
    if (!times || !TryVelocity(character, velocity)) return false;
    times->Start(0, character.Animation(), _updater);
    return true;
}

bool RangeAttack::UpdateModule(Character2D& character, CharacterInput::Button button,
                               Character2DState& state) {
    state.walkMode = WalkMode::NoAnimation;
    character.Input().MoveInput = engine::Vector2::Zero;
    bool changed = false;
    if (!times->Update(character.Animation(), _updater, changed)) {
        _target = nullptr;
        return false;
    }
    // The changed flag limits the attack to one shot, on the step that enters division 1.
    if (!changed || _updater.currentIndex != 1) return true;
    engine::Vector3 velocity;
    if (!TryVelocity(character, velocity)) {
        _target = nullptr;
        return false;
    }
    Shoot(character, velocity);
    return true;
}

void RangeAttack::Shoot(Character2D& character, const engine::Vector3& velocity) {
    const engine::Ref<Projectile> shot = projectile.SpawnItem(ShootPosition()).As<Projectile>();
    // If no Projectile comes back, nothing is fired, yet the timeline plays on to its end.
    if (!shot) return;
    shot->Initialize(engine::Ref<Character2D>(&character), velocity, gravity, damage);
    shot->damageEffect = attackEffect;
}
