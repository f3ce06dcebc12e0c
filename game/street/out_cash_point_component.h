// The houses of the neighbourhood street. OutCashPointComponent places a house: an upgradable
// unit bound to one house level (rank 0 for sale, 1 bought, 2 bought and finished, the next house
// pointed out). Its purchase price may come from remote configuration; a house whose normal
// furniture is all placed counts as finished and fires output 2048 at the first physics step.
// Every house registers with the street's manager, which writes the houses' local economy
// multipliers, by house level number, into the game's finance multipliers.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/reflect/reflect.h"
#include "idle/units/unit_spawner_component.h"
#include "level/runtime/level_set.h"

class AGameContext;
class OutCashPointScript;

class OutCashPointComponent : public ComponentDefinition<OutCashPointComponent> {
public:
    /// Fired at the first physics step by a finished house.
    static constexpr int32_t c_finishedOutput = 2048;

    class Data : public UnitSpawnerComponent::Data {
    public:
        /// The house level this house opens.
        ALevelSet::ID levelID;
        /// The house's local economy multiplier.
        float levelFinanceMultiplayer = 1.0f;

        /// Runs the unit's start, prices the house from remote configuration, reads whether it
        /// is finished, registers it with the street's manager and sets its behaviour up.
        /// InvalidOperationException when the placed object has no OutCashPointScript or another
        /// house of the street opens the same level.
        void Start(const InitArgs& initData) override;

        /// The placed house behaviour; none before the start.
        const engine::Ref<OutCashPointScript>& Script() const { return _script; }
        /// Whether the house's saved normal-furniture progress is complete.
        bool IsFinished() const { return _isFinished; }
        /// Makes the purchase price of rank 1 (the first entry of its cost override) the entry of
        /// `remoteCosts` at the house's level number, moved to the end of the price list. Nothing
        /// when the list has no entry there or the rank has no price.
        void ApplyRemotePrice(const engine::List<int32_t>& remoteCosts);

        LEVEL_COMPONENT(OutCashPointComponent, UnitSpawnerComponent::Data, levelID,
                        levelFinanceMultiplayer)

    private:
        void FireWhenFinished(engine::Any data, bool completed);

        std::shared_ptr<ComponentDictionary> _components;
        engine::Ref<OutCashPointScript> _script;
        bool _isFinished = false;
    };

    /// The street's houses, kept in the level player's extras under c_key.
    class Manager {
    public:
        static constexpr const char* c_key = "ocsp_m";
        using PointMap = engine::Dictionary<int32_t, std::shared_ptr<Data>>;

        /// The manager of `player`, made on first use; it writes the multipliers at the first
        /// physics step after it was made.
        static std::shared_ptr<Manager> Get(const engine::Ref<LevelPlayer>& player);

        /// Lists `data` under its level's identifier; InvalidOperationException when a house
        /// already stands under it.
        void Register(const std::shared_ptr<Data>& data);
        /// The house opening level `id`; false when the street has none.
        [[nodiscard]] bool TryGetPoint(ALevelSet::ID id, std::shared_ptr<Data>& data) const;
        const PointMap& Points() const { return _points; }
        /// The local multipliers by house level number: as long as the house count, or longer
        /// when a level number lies past it; entries without a house are 1. A house whose level
        /// number is unset or negative has no entry.
        engine::Array<float> BuildMultiplayers() const;

    private:
        void DelayedStart(engine::Any data, bool completed);

        engine::Ref<LevelPlayer> _player;
        PointMap _points;
    };
};
