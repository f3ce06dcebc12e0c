// Hit effects: authored assets that change a hit before it lands (a critical factor, a
// knockback, a push, a slow), grouped with chances. An attack applies its group to the hit's
// record in order, so later effects see what earlier ones made of it.
#pragma once
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_cache.h"
#include "modules/platformer/character_types.h"
#include "modules/platformer/property_modifiers.h"

class Character2D;
class ACharacterEffect;

/// One effect of a group with its parameters and its chance.
struct CharacterEffect {
    engine::Array<float> values;
    /// 0 to 1.
    float probability = 1.0f;
    engine::Ref<ACharacterEffect> effect;
    ReusableReference visualEffect;

    REFLECT_STRUCT(CharacterEffect, values, probability, effect, visualEffect)
};

struct CharacterEffectGroup {
    engine::Array<CharacterEffect> effects;

    /// Each entry in order, when a uniform draw in [0, 1] is at most its probability.
    void ApplyEffect(Character2D& thisCharacter, Character2D& target,
                     Platformer::DamageData& damageData);

    REFLECT_STRUCT(CharacterEffectGroup, effects)
};

/// What an effect does to a hit of `thisCharacter` on `target`.
class ACharacterEffect : public engine::Object {
public:
    virtual void ApplyEffect(Character2D& thisCharacter, CharacterEffect& effect,
                             Character2D& target, Platformer::DamageData& damageData) = 0;

    REFLECT_DERIVED(ACharacterEffect, engine::Object)
};

/// Damage times values[0]; shows the visual effect between the two, facing the target.
class CriticEffect : public ACharacterEffect {
public:
    void ApplyEffect(Character2D& thisCharacter, CharacterEffect& effect, Character2D& target,
                     Platformer::DamageData& damageData) override;

    REFLECT_DERIVED(CriticEffect, ACharacterEffect)
};

/// The hit always breaks poise; its knockback times values[0].
class KnockbackEffect : public ACharacterEffect {
public:
    void ApplyEffect(Character2D& thisCharacter, CharacterEffect& effect, Character2D& target,
                     Platformer::DamageData& damageData) override;

    REFLECT_DERIVED(KnockbackEffect, ACharacterEffect)
};

/// The hit always breaks poise and knocks back nothing; instead the target flies away from the
/// hit at power values[0] (a speed, or a momentum shared by its mass) and leaves the ground.
class PushEffect : public ACharacterEffect {
public:
    enum class Mode : int32_t { PowerAsMomentum = 0, PowerAsSpeed = 1 };

    Mode mode = Mode::PowerAsMomentum;

    void ApplyEffect(Character2D& thisCharacter, CharacterEffect& effect, Character2D& target,
                     Platformer::DamageData& damageData) override;

    REFLECT_DERIVED(PushEffect, ACharacterEffect, mode)
    REFLECT_MEMBER_ENUM(Mode, PowerAsMomentum, PowerAsSpeed)
};

/// Scales the target's walk speed by values[1] for values[0] seconds.
class SlowEffect : public ACharacterEffect, public IModifierDescription {
public:
    void ApplyEffect(Character2D& thisCharacter, CharacterEffect& effect, Character2D& target,
                     Platformer::DamageData& damageData) override;
    /// The walk speed of the first walking module in the target's object or below it; none
    /// without one.
    engine::Array<Property> FindMethods(const engine::Ref<engine::Component>& target) override;

    REFLECT_DERIVED(SlowEffect, ACharacterEffect)
};

/// A placeholder: it changes nothing and scales no value.
class ColorEffect : public ACharacterEffect, public IModifierDescription {
public:
    void ApplyEffect(Character2D& thisCharacter, CharacterEffect& effect, Character2D& target,
                     Platformer::DamageData& damageData) override {}
    /// Empty.
    engine::Array<Property> FindMethods(const engine::Ref<engine::Component>& target) override {
        return {};
    }

    REFLECT_DERIVED(ColorEffect, ACharacterEffect)
};
