// AnimationBasedUnit: a unit that shows each rank as a state of its animator: played from its
// start on an upgrade, jumped to its end pose while the level loads.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_item.h"
#include "idle/units/unit_spawner_component.h"

class AGameContext;

class AnimationBasedUnit : public engine::Behaviour, public IUnit {
public:
    /// One rank: its animator state, its cost and its optional rank behaviour.
    struct RankInfo {
        int32_t animationState = 0;
        std::shared_ptr<ItemCluster> cost;
        /// A component implementing IUnitRank; optional.
        engine::Ref<engine::Component> rankComponent;

        REFLECT_STRUCT(AnimationBasedUnit::RankInfo, animationState, cost, rankComponent)
    };
    /// A state waiting for the animator.
    struct AnimationBlock {
        int32_t state = 0;
        bool immediate = false;
    };

    engine::Ref<engine::Animator> animator;
    engine::Array<RankInfo> ranks = nullptr;
    engine::Ref<AReusableItem> upgradeEffect;
    UpgradeStyle upgradeStyle = UpgradeStyle::Stop;

    UnitSpawnerComponent::Data* Spawner() const override { return _spawner; }
    void SetSpawner(UnitSpawnerComponent::Data* spawner) override { _spawner = spawner; }
    /// Plays the rank's state now, or once the animator is ready.
    void SetLevel(int32_t level, bool initial) override;
    int32_t RankCount() const override { return ranks.IsNull() ? 0 : ranks.Length(); }
    std::shared_ptr<ItemCluster> GetDefaultCost(int32_t index) override;
    /// The rank's component as an IUnitRank; InvalidCastException for a component of another
    /// kind.
    IUnitRank* GetRank(int32_t index) override;
    UpgradeStyle UpgradeStyleWhenMaxed() const override { return upgradeStyle; }

    /// The spawner's shell level player; none without one.
    engine::Ref<BaseLevelPlayer<void>> Player() const;
    engine::Ref<AGameContext> Context() const;

    void Update() override;

private:
    void Apply(const AnimationBlock& block);

    UnitSpawnerComponent::Data* _spawner = nullptr;
    AnimationBlock _waitingState;

    REFLECT_DERIVED(AnimationBasedUnit, engine::Behaviour, animator, ranks, upgradeEffect,
                    upgradeStyle)
};
