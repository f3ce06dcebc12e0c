/*
 * Applies the chance effects of a hit. A group passes one shared damage record through its entries
 * in order, and each effect edits that record, acts on the target at once, or does both. Order
 * matters: a push after a knockback zeroes the knockback factor, and a knockback after a push
 * multiplies that zero. An entry's values must hold as many numbers as its effect reads: two for
 * the slow, one for the others here.
 */
#include "modules/platformer/character_effects.h"

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "modules/platformer/character2d.h"
#include "modules/platformer/side2d_move.h"

REFLECT_DEFINE(CharacterEffect)
REFLECT_DEFINE(CharacterEffectGroup)
REFLECT_DEFINE(ACharacterEffect)
REFLECT_DEFINE(CriticEffect)
REFLECT_DEFINE(KnockbackEffect)
REFLECT_DEFINE(PushEffect)
REFLECT_DEFINE(SlowEffect)
REFLECT_DEFINE(ColorEffect)

namespace {

constexpr float kPushAirTime = 0.2f;

}  // namespace

void CharacterEffectGroup::ApplyEffect(Character2D& thisCharacter, Character2D& target,
                                       Platformer::DamageData& damageData) {
    for (CharacterEffect& entry : effects) {
        const float draw = engine::Random::Value();
        // The comparison is inclusive, so a probability of 1 passes on any draw up to 1; 0.25
        // passes on draws of 0.25 and below.
        if (entry.probability >= draw && entry.effect)
            entry.effect->ApplyEffect(thisCharacter, entry, target, damageData);
    }
}

void CriticEffect::ApplyEffect(Character2D& thisCharacter, CharacterEffect& effect,
                               Character2D& target, Platformer::DamageData& damageData) {
    // Scaled before the visual is spawned, so the critical damage stands even when no item comes
    // back.
    damageData.damage *= effect.values[0];
    const engine::Vector3 from = thisCharacter.Bounds().center;
    const engine::Vector3 to = target.Bounds().center;
    const engine::Ref<AReusableItem> shown = effect.visualEffect.SpawnItem((from + to) * 0.5f);
    if (!shown) return;
    // The direction becomes a turn about z: a target one unit right and one unit up gives 45
    // degrees.
    const float angle = engine::Mathf::Atan2(to.y - from.y, to.x - from.x) * engine::Mathf::Rad2Deg;
    shown->GetTransform()->SetRotation(engine::Quaternion::Euler(0.0f, 0.0f, angle));
}

void KnockbackEffect::ApplyEffect(Character2D& thisCharacter, CharacterEffect& effect,
                                  Character2D& target, Platformer::DamageData& damageData) {
    // An infinite poise amount leaves nothing of a finite poise in Poise::DecreasePoise, which
    // then reports a break.
    damageData.poiseMultiplayer = engine::Mathf::Infinity;
    damageData.knockbackMultiplayer *= effect.values[0];
}

void PushEffect::ApplyEffect(Character2D& thisCharacter, CharacterEffect& effect,
                             Character2D& target, Platformer::DamageData& damageData) {
    damageData.poiseMultiplayer = engine::Mathf::Infinity;
    damageData.knockbackMultiplayer = 0.0f;
    float power = effect.values[0];
    // As momentum, a power of 10 moves a mass of 2 at speed 5; as speed, mass plays no part.
    if (mode == Mode::PowerAsMomentum) power /= target.Mass();
    target.SetCurrentVelocity((target.PhysicalCenter() - damageData.damagePosition).Normalized() *
                              power);
    target.JumpStart(kPushAirTime);
}

void SlowEffect::ApplyEffect(Character2D& thisCharacter, CharacterEffect& effect,
                             Character2D& target, Platformer::DamageData& damageData) {
    // The effect passes itself as the description, whose FindMethods names the property to scale.
    // Values {3, 0.5} mean half speed for three seconds.
    target.AddPropertyModifier(*this, Modifier{effect.values[0], effect.values[1]});
}

engine::Array<Property> SlowEffect::FindMethods(const engine::Ref<engine::Component>& target) {
    const engine::Ref<Side2DMove> move = target->GetComponentInChildren<Side2DMove>();
    if (!move) return {};
    return {Property(move, "walkSpeed")};
}
