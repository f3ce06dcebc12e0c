// The cargo game's root context: the analytics context that may play an alternative level set
// chosen by remote configuration and that makes the per-house finance multipliers once its
// start-up objects are made, before the menus start.
#pragma once
#include <memory>

#include "engine/core/array.h"
#include "engine/reflect/reflect.h"
#include "services/analytics/game_context_with_analytics.h"
#include "shell/context/level_set.h"

class LevelFinanceMultiplayer;

/// The level-set asset type of the houses.
class CargoLevelSet : public LevelSet {
    REFLECT_DERIVED(CargoLevelSet, LevelSet)
};

class CargoGameContext : public GameContextWithAnalytics {
public:
    /// Level sets that the remote `levelSetIndex` may select instead of `levelData`.
    engine::Array<engine::Ref<LevelSet>> alternativeLevelSets = nullptr;

    /// The finance multipliers; none until the game starts.
    const std::shared_ptr<LevelFinanceMultiplayer>& LevelMultiplayers() const {
        return _levelMultiplayers;
    }

    /// Picks the level set by `levelSetIndex` (1 or more: alternative index - 1 when there is
    /// one), then the analytics context's creation.
    void Awake() override;

protected:
    /// Makes the finance multipliers, then the shell's start of the game.
    void StartGame(std::shared_ptr<AsyncOperationGroup> group) override;

private:
    std::shared_ptr<LevelFinanceMultiplayer> _levelMultiplayers;

    REFLECT_DERIVED(CargoGameContext, GameContextWithAnalytics, alternativeLevelSets)
};
