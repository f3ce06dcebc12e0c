/*
 * Puts the cargo game's own choices in front of the shell's: both overrides do their work first
 * and call the base last.
 */
#include "game/context/cargo_game_context.h"

#include <utility>

#include "game/context/cargo_analytics.h"
#include "game/finance/level_finance_multiplayer.h"

REFLECT_DEFINE(CargoLevelSet)
REFLECT_DEFINE(CargoGameContext)

void CargoGameContext::Awake() {
    // A remote value of 2 gives index 1, the second alternative; 0 gives -1, and 9 with three
    // alternatives gives 8, and both leave _modifiedLevelSet untouched.
    const int32_t index = CargoAnalytics::Get(*this)->levelSetIndex.Value() - 1;
    if (index >= 0 && !alternativeLevelSets.IsNull() && index < alternativeLevelSets.Length())
        _modifiedLevelSet = alternativeLevelSets[index];
    GameContextWithAnalytics::Awake();
}

void CargoGameContext::StartGame(std::shared_ptr<AsyncOperationGroup> group) {
    std::shared_ptr<LevelFinanceMultiplayer> multiplayers;
    LevelFinanceMultiplayer::Create(*this, multiplayers);
    _levelMultiplayers = std::move(multiplayers);
    GameContextWithAnalytics::StartGame(std::move(group));
}
