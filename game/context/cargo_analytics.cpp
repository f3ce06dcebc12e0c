/*
 * Turns a game context into its typed analytics asset in two steps, a cast of the context and then
 * a typed lookup.
 */
#include "game/context/cargo_analytics.h"

#include "engine/base/errors.h"
#include "services/analytics/game_context_with_analytics.h"

REFLECT_DEFINE(CargoAnalytics)

engine::Ref<CargoAnalytics> CargoAnalytics::Get(AGameContext& context) {
    auto* analytics = dynamic_cast<GameContextWithAnalytics*>(&context);
    if (!analytics) throw engine::InvalidCastException("The game context has no analytics asset.");
    return analytics->GetAnalytics<CargoAnalytics>();
}
