// OutCashPointScript: the behaviour of a house on the street, the unit of its spawner. Rank 0:
// for sale, its purchase pad shown; rank 1: bought, its entry opens the house's level; rank 2:
// bought and finished, with the next house pointed out once. A finished house pays, every
// `cashCooldown` seconds of game time, what its rooms earned over that time inside the house.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_item.h"
#include "foundation/relays/contact_relays.h"
#include "game/house/house_progress.h"
#include "game/rooms/income_updater.h"
#include "game/street/out_cash_point_component.h"
#include "idle/units/unit_spawner_component.h"
#include "idle/upgraders/on_stand_continuous_unit_upgrader.h"
#include "level/runtime/level_set.h"

class OutCashPointScript : public engine::Behaviour, public IUnit, public TriggerListener {
public:
    /// How close the player comes to the next house before the guide arrow stops.
    static constexpr float kNextHouseStopDistance = 5.0f;

    /// Pays the idle cash into its money stack.
    engine::Ref<IncomeUpdater> incomeUpdater;
    /// The purchase pad.
    engine::Ref<OnStandContinuousUnitUpgrader> buyHomeUpgrader;
    engine::Ref<AReusableItem> tutorialArrowParticle;
    engine::Ref<AReusableItem> boughtHomeParticle;
    /// The house level this house opens.
    ALevelSet::ID LevelId;
    /// The trigger that takes the player into a bought house.
    engine::Ref<engine::Collider> homeEntry;
    /// Where the character stands when it comes out of this house, in the house's space.
    engine::Vector3 spawnPoint;
    /// Seconds between idle-cash payments.
    float cashCooldown = 2.0f;
    engine::Ref<HouseProgress> progress;

    /// The spawn point in world space.
    engine::Vector3 WorldSpawntPoint() const;
    /// The house's record; none before its component started it.
    OutCashPointComponent::Data* HouseData() const { return _data; }
    /// The rank given last; -1 before the first.
    int32_t Level() const { return _level; }

    /// Sets the house up for `data`: routes the entry's trigger notifications here, and starts
    /// the idle cash of a finished house (else hides its income).
    void Initialize(OutCashPointComponent::Data* data);

    // IUnit: three ranks without default costs; the prices come from the ranks' cost overrides.
    UnitSpawnerComponent::Data* Spawner() const override { return _spawner; }
    void SetSpawner(UnitSpawnerComponent::Data* spawner) override { _spawner = spawner; }
    /// Keeps the rank and acts on it at the next physics step.
    void SetLevel(int32_t level, bool initial) override;
    int32_t RankCount() const override { return 3; }
    std::shared_ptr<ItemCluster> GetDefaultCost(int32_t) override { return nullptr; }
    IUnitRank* GetRank(int32_t) override { return nullptr; }
    UpgradeStyle UpgradeStyleWhenMaxed() const override { return UpgradeStyle::Stop; }

    /// A character entering a bought house's entry asks the street to open the house.
    void OnTriggerEnter(const engine::Ref<TriggerCallbacks>& sender,
                        const engine::Ref<engine::Collider>& collider) override;
    void OnTriggerExit(const engine::Ref<TriggerCallbacks>& sender,
                       const engine::Ref<engine::Collider>& collider) override {}
    using engine::Behaviour::OnTriggerEnter;
    using engine::Behaviour::OnTriggerExit;

private:
    void ApplyLevel(engine::Any data, bool completed);
    void StartIncome();

    UnitSpawnerComponent::Data* _spawner = nullptr;
    OutCashPointComponent::Data* _data = nullptr;
    int32_t _level = -1;
    bool _levelJustOpened = false;

    REFLECT_DERIVED(OutCashPointScript, engine::Behaviour, incomeUpdater, buyHomeUpgrader,
                    tutorialArrowParticle, boughtHomeParticle, LevelId, homeEntry, spawnPoint,
                    cashCooldown, progress)
};
