// Authored state-module data: the decoy, whose module casts a copy of the character that fights
// on its own (under its control module) for a while, and the settings of a range attack.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_cache.h"
#include "level/animation/animation_splitters.h"
#include "modules/input/character_mappings.h"
#include "modules/platformer/character_effects.h"
#include "modules/platformer/character_modules.h"
#include "modules/platformer/projectile_shoot_data.h"

class DecoyModuleData : public StateModuleData {
public:
    /// The cast of one character: it keeps its copy of the character, made on the first cast.
    class Module : public engine::Object, public IStateModule {
    public:
        engine::Ref<CharacterMappings> mappings;
        engine::Ref<DecoyModuleData> data;

        /// The decoy's time since its last cast has passed.
        bool Expired() const;
        /// Casts when the last decoy expired and the mappings have the cast timeline.
        bool TryEnable(Character2D& character, CharacterInput::Button button,
                       int32_t actionIndex) override;
        /// The cast; the decoy appears as division 1 begins.
        bool UpdateModule(Character2D& character, CharacterInput::Button button,
                          Character2DState& state) override;
        void Interrupted(Character2D& character) override {}
        /// Destroys a decoy made for an earlier owner.
        void Attached(Character2D& character) override;
        void Deattached() override;
        int32_t ActionCount() const { return 1; }
        /// The copy; none before the first cast.
        const engine::Ref<Character2D>& Decoy() const { return _decoy; }

        REFLECT_DERIVED(DecoyModuleData::Module, engine::Object, mappings, data)

    private:
        void EnsureDecoy(Character2D& character);
        void Spawn(Character2D& character);
        void DestroyDecoy();

        std::shared_ptr<AnimationSpliter> _cast;
        int32_t _track = 0;
        AnimationSpliter::Updater _updater;
        engine::Ref<Character2D> _decoy;
        float _spawnTime = engine::Mathf::NegativeInfinity;
    };

    /// Seconds the decoy fights.
    float duration = 5.0f;
    /// The decoy's maximum health as a share of the caster's.
    float defansMultiplayer = 1.0f;
    /// The factor of every attack damage of the decoy.
    float attackMultiplayer = 1.0f;
    /// The decoy's control module switched on.
    int32_t aiControlModuleIndex = 0;
    /// The velocity the caster leaps away with (x toward its facing).
    engine::Vector2 spawnVelocity;
    AnimationSplitDurations castDurations;

    /// A new module for `character`.
    engine::Ref<IStateModule> GetModule(Character2D& character,
                                        const engine::Ref<CharacterMappings>& mappings) override;
    using StateModuleData::GetModule;
    const ReusableReference& SpawnEffect() const { return _spawnEffect; }

    REFLECT_DERIVED(DecoyModuleData, StateModuleData, duration, defansMultiplayer,
                    attackMultiplayer, aiControlModuleIndex, SERIALIZED(_spawnEffect),
                    spawnVelocity, castDurations)

private:
    friend class Module;
    /// Shown where the decoy appears and where it goes.
    ReusableReference _spawnEffect;
};

/// The settings of a range attack, as authored data; it makes no module.
class RangeModuleData : public StateModuleData {
public:
    int32_t rangeModule = 0;
    ReusableReference projectile;
    float damage = 0.0f;
    ProjectileShootData shootData;
    float gravity = -10.0f;
    CharacterEffectGroup attackEffect;

    /// None.
    engine::Ref<IStateModule> GetModule(Character2D& character,
                                        const engine::Ref<CharacterMappings>& mappings) override {
        return {};
    }
    using StateModuleData::GetModule;

    REFLECT_DERIVED(RangeModuleData, StateModuleData, rangeModule, projectile, damage, shootData,
                    gravity, attackEffect)
};
