// The standard damage handler of platformer characters: a hit lowers health and shows the hit
// effect; a hit that breaks poise plays the hurt animation and knocks the character back, one
// that kills plays the death animation. While either plays the handler is the character's
// state and its modules neither move nor animate; after a death it switches the character off.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/vector.h"
#include "foundation/pools/reusable_cache.h"
#include "level/animation/animation.h"
#include "modules/platformer/character_modules.h"

class GenericDamageHandler : public DamageHandlerState {
public:
    /// Spawned at the character's centre at each hit.
    ReusableReference damageEffect;
    int32_t takeDamageAnimation = 0;
    /// Seconds the hurt animation is stretched to.
    float takeDamageAnimTime = 0.25f;
    int32_t dieAnimation = 0;
    /// The speed of a knockback; its sign decides whether a hit pushes toward the hit or away.
    float knockbackVelocity = 0.0f;

    /// Full health refills the poise first; a hit on the dead changes nothing (false).
    bool HandleDamage(Character2D& character, Health& health, Poise& poise,
                      Platformer::DamageData& damage) override;
    /// Holds while the hurt or death animation plays; then ends, or after a death switches the
    /// character off and stays.
    bool UpdateModule(Character2D& character, CharacterInput::Button button,
                      Character2DState& state) override;
    /// Sets the owner's velocity to the knockback speed times `forceMultiplayer`, horizontal,
    /// negated for a hit from its left, and pauses its walking; nothing at speed 0.
    void Knockback(Character2D& owner, float forceMultiplayer,
                   const engine::Vector3& damagePosition) const;

    REFLECT_DERIVED(GenericDamageHandler, DamageHandlerState, damageEffect, takeDamageAnimation,
                    takeDamageAnimTime, dieAnimation, knockbackVelocity)

private:
    std::shared_ptr<AnimationState> _animState;
};
