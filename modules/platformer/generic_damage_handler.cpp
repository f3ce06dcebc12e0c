/*
 * Turns a hit into lost health, then lost poise, and starts the death or hurt animation when one
 * of them gives way. HandleDamage leaves that animation in _animState; UpdateModule waits for it
 * to finish, then lets a survivor go or switches a dead character off.
 */
#include "modules/platformer/generic_damage_handler.h"

#include "modules/platformer/character2d.h"

REFLECT_DEFINE(GenericDamageHandler)

namespace {

constexpr float kKnockbackAirTime = 0.2f;

}  // namespace

bool GenericDamageHandler::HandleDamage(Character2D& character, Health& health, Poise& poise,
                                        Platformer::DamageData& damage) {
    // Has to come before health is lowered: after the subtraction even a first hit would no longer
    // find full health.
    if (health.Full()) poise.Reset();
    if (!health.Alive()) return false;
    health.SetCurrent(health.Current() - damage.damage);
    damageEffect.SpawnItem(character.PhysicalCenter());
    const engine::Ref<AAnimation> animation = character.Animation();
    if (!health.Alive()) {
        _animState = animation ? animation->PlayAnimation(dieAnimation, false, 0.0f) : nullptr;
        return true;
    }
    if (!poise.DecreasePoise(damage.damage * damage.poiseMultiplayer)) return false;
    _animState = animation ? animation->PlayAnimation(takeDamageAnimation, false, 0.0f) : nullptr;
    // A clip of 0.5 seconds with takeDamageAnimTime 0.25 plays at speed 2 and so ends after 0.25
    // seconds.
    if (_animState) _animState->SetSpeed(_animState->Duration() / takeDamageAnimTime);
    Knockback(character, damage.knockbackMultiplayer, damage.damagePosition);
    return true;
}

bool GenericDamageHandler::UpdateModule(Character2D& character, CharacterInput::Button button,
                                        Character2DState& state) {
    state.walkMode = WalkMode::NoMoveOrAnimate;
    const engine::Ref<AAnimation> animation = character.Animation();
    if (_animState && animation && animation->IsPlaying(_animState)) return true;
    _animState = nullptr;
    if (character.Alive()) return false;
    character.SetEnabled(false);
    return true;
}

void GenericDamageHandler::Knockback(Character2D& owner, float forceMultiplayer,
                                     const engine::Vector3& damagePosition) const {
    if (knockbackVelocity == 0.0f) return;
    owner.JumpStart(kKnockbackAirTime);
    float velocity = knockbackVelocity * forceMultiplayer;
    // With knockbackVelocity -4 and a factor of 1.5 the speed is -6; a hit from the left flips it
    // to 6, away from the hit.
    if (damagePosition.x - owner.Position().x < 0.0f) velocity = -velocity;
    owner.SetCurrentVelocity({velocity, 0.0f, 0.0f});
}
