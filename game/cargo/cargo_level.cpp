/*
 * Helpers that lead from a level player to its context, saved progress and level name, plus the
 * rounding of money. Where a context is absent they give an empty result, "0" or do nothing, while
 * ShellPlayer and Fail report trouble by throwing.
 */
#include "game/cargo/cargo_level.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/errors.h"
#include "services/analytics/game_context_with_analytics.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"

namespace CargoLevel {

engine::Ref<BaseLevelPlayer<>> ShellPlayer(const engine::Ref<LevelPlayer>& player) {
    if (!player) engine::ThrowNullReference();
    auto shell = player.As<BaseLevelPlayer<>>();
    if (!shell) throw engine::InvalidCastException("A house level needs a shell level player.");
    return shell;
}

engine::Ref<AGameContext> Context(const LevelPlayer& player) {
    return player.GameContext().As<AGameContext>();
}

std::string Id(const LevelPlayer& player) {
    const auto context = Context(player);
    return context ? GameContextWithAnalytics::LastOpenedId(*context).ToString() : "0";
}

std::shared_ptr<BaseGameProgress> Progress(const LevelPlayer& player) {
    const auto& context = player.GameContext();
    // No cast to AGameContext is made here, so a context of another type still gives its progress.
    return context ? context->BaseGameProgressValue() : nullptr;
}

void Save(const LevelPlayer& player) {
    if (const auto context = Context(player)) context->SaveProgress();
}

int32_t RoundMoney(double value) {
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = std::nearbyint(value);
    // Not-a-number has to leave before the cast, which is undefined for it. Clamping is done as
    // double for the same reason: 3e9 becomes 2147483647 instead of overflowing.
    if (std::isnan(rounded)) return 0;
    return static_cast<int32_t>(
        std::clamp(rounded, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

void Fail(const LevelPlayer& player, const std::string& component, int32_t key,
          const std::string& problem) {
    const std::string level = player.level ? player.level->Name() : std::string("?");
    throw engine::InvalidOperationException("Level '" + level + "': " + component + " " +
                                            std::to_string(key) + ": " + problem);
}

}  // namespace CargoLevel
