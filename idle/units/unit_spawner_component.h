// Upgradable units. UnitSpawnerComponent places a unit's object template, keeps the unit's rank in
// the saved progress under a key of the level and the component, re-applies that rank when the
// level loads and raises it rank by rank on upgrades. The placed object implements IUnit (how many
// ranks, their default costs, how a rank is shown); per-rank behaviours implement IUnitRank. A
// unit can stay hidden until another unit reaches a rank, through logic links: input 256 + r of
// the gating unit answers the RankState of its rank r, which the gated unit pulls from output 0.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/array.h"
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/base_component.h"
#include "level/runtime/prefab_spawner_component.h"
#include "shell/economy/item_cluster.h"

template <class T>
class BaseLevelPlayer;
class BaseGameProgress;
class IUnitRank;

/// Whether a rank has been reached, and what to do once it is.
class RankState {
public:
    bool unlocked = false;
    /// Called once when the rank is reached (with whether the change is animated), then cleared.
    engine::Action<bool> callback;

    REFLECT(RankState, unlocked)
};

class UnitSpawnerComponent : public ComponentDefinition<UnitSpawnerComponent> {
public:
    static constexpr int32_t c_rankInputOffset = 256;
    static constexpr int32_t c_rankOutputOffset = 256;

    /// One rank of a unit as authored.
    struct RankData {
        /// Other units may ask for this rank's state.
        bool hasInput = false;
        /// Output 256 + rank fires when the rank is reached.
        bool hasOutput = false;
        /// Replaces the unit's default cost of the rank when its item set is set.
        std::shared_ptr<ItemCluster> costOverride;

        /// The rank's state; none until some component asked for it.
        const std::shared_ptr<RankState>& State() const { return _state; }
        std::shared_ptr<RankState>& MutableState() { return _state; }

        REFLECT_STRUCT(UnitSpawnerComponent::RankData, hasInput, hasOutput, costOverride)

    private:
        std::shared_ptr<RankState> _state;
    };

    class Data;
};

/// What a unit spawner places.
class IUnit {
public:
    /// What upgrading does at the last rank.
    enum class UpgradeStyle { Stop = 0, Loop = 1, ApplyLastLevel = 2 };

    virtual ~IUnit() = default;
    virtual UnitSpawnerComponent::Data* Spawner() const = 0;
    virtual void SetSpawner(UnitSpawnerComponent::Data* spawner) = 0;
    /// Shows rank `level`; `initial` while the level loads (no animation).
    virtual void SetLevel(int32_t level, bool initial) = 0;
    virtual int32_t RankCount() const = 0;
    virtual std::shared_ptr<ItemCluster> GetDefaultCost(int32_t index) = 0;
    /// The behaviour of rank `index`; none when the rank has none.
    virtual IUnitRank* GetRank(int32_t index) = 0;
    virtual UpgradeStyle UpgradeStyleWhenMaxed() const = 0;
};

REFLECT_ENUM(IUnit::UpgradeStyle, Stop, Loop, ApplyLastLevel)

/// A behaviour enabled while its rank is the unit's current one.
class IUnitRank {
public:
    virtual ~IUnitRank() = default;
    virtual void Start(const BaseComponent::InitArgs& initData) = 0;
    virtual void OnRankEnable(IUnit* unit, int32_t rank) = 0;
    virtual void OnRankDisable() = 0;
};

class UnitSpawnerComponent::Data : public PrefabSpawnerComponent::Data {
public:
    /// The rank used when nothing is saved; -1 stands for 0.
    int32_t defaultRank = -1;
    engine::Array<RankData> ranks = nullptr;

    std::shared_ptr<LogicConnections> Connections() const override { return _connections; }
    void SetConnections(std::shared_ptr<LogicConnections> connections) override {
        _connections = std::move(connections);
    }

    /// Places the unit hidden, keys its saved rank and shows it at the next physics step (or
    /// when the rank it waits for is reached).
    void Start(const InitArgs& initData) override;
    void End() override;
    /// Input 0: "example output"; 256 + r: the state of rank r (unlocked when Rank >= r); other
    /// inputs: none.
    engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                            const engine::Any& input) override;

    /// The level player when it is a shell level player; else none.
    engine::Ref<BaseLevelPlayer<void>> Player() const;
    const engine::Ref<LevelPlayer>& LevelPlayerRef() const { return _player; }
    int32_t Rank() const { return _rank; }
    /// The unit's rank count; 0 without a unit.
    int32_t RankCount() const;
    IUnit* UnitInstance() const { return _unit; }
    /// The unit's progress key: "unit_" + level id + "-" + start index. The start index is the
    /// component's place in the level's start order, so reordering a level's components moves
    /// its saved ranks.
    const std::string& UniqueId() const { return _uniqueId; }

    bool IsVisible() const;
    void SetIsVisible(bool visible);
    /// Whether another upgrade does something: always but for a Stop unit at its last rank.
    bool CanBeUpgraded() const;
    /// The rank after `rank` by the unit's style.
    int32_t CalculateNextRank(int32_t rank) const;
    /// The cost of the next rank: its override when set, else the unit's default.
    std::shared_ptr<ItemCluster> GetUpgradeCost() const;
    /// Steps to the next rank, saving it when it changed, and shows it animated. Nothing for a
    /// unit that cannot be upgraded.
    void Upgrade();

    LEVEL_COMPONENT(UnitSpawnerComponent, PrefabSpawnerComponent::Data, defaultRank, ranks,
                    SERIALIZED(_connections))

private:
    void DelayedStart(engine::Any data, bool complete);
    void BecomeVisible(bool animated);
    void ApplyRank(int32_t value, bool animated);
    /// The saved rank clamped to the unit's ranks.
    int32_t SavedRank() const;
    std::shared_ptr<BaseGameProgress> Progress() const;

    std::shared_ptr<LogicConnections> _connections = std::make_shared<LogicConnections>();
    engine::Ref<LevelPlayer> _player;
    std::shared_ptr<ComponentDictionary> _components;
    int32_t _rank = -1;
    IUnitRank* _lastRank = nullptr;
    IUnit* _unit = nullptr;
    engine::Ref<engine::Object> _unitObject;
    std::string _uniqueId;
};

namespace UnitUtils {
/// Whether the unit's spawner can upgrade it; false without a spawner.
bool CanBeUpgraded(const IUnit* unit);
}  // namespace UnitUtils
