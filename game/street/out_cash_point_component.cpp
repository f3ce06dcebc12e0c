/*
 * Starts the street's houses and gathers them in a shared manager. A house settles its price and
 * finished state, registers, and then initialises its script, which relies on both its level and
 * that state. Two actions queued on the fixed action manager follow: a finished house fires its
 * output, and the manager, made when first asked for, writes the multipliers of the houses
 * registered by then.
 */
#include "game/street/out_cash_point_component.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "game/cargo/cargo_level.h"
#include "game/context/cargo_analytics.h"
#include "game/finance/level_finance_multiplayer.h"
#include "game/house/house_progress.h"
#include "game/street/out_cash_point_script.h"
#include "level/components/component_support.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"

LEVEL_COMPONENT_DEFINE(OutCashPointComponent)

// ---- house ------------------------------------------------------------------------------------

void OutCashPointComponent::Data::Start(const InitArgs& initData) {
    UnitSpawnerComponent::Data::Start(initData);
    _components = initData.components;
    _script = _instance ? _instance->GetComponent<OutCashPointScript>() : nullptr;
    // A missing script ends the start with an exception, so the lines below use _script without
    // testing it.
    if (!_script)
        CargoLevel::Fail(*initData.player, "OutCashPointComponent", initData.componentId,
                         "the house template has no OutCashPointScript");
    // Must be set before Initialize, which may look up the house's income by this identifier.
    _script->LevelId = levelID;
    const auto player = Player();
    const engine::Ref<AGameContext> context = player ? player->Context() : nullptr;
    if (context) {
        ApplyRemotePrice(CargoAnalytics::Get(*context)->homeUnlockCosts.Value());
        // Read once per start; the script and FireWhenFinished both use this stored answer. It
        // must be known before Initialize, which decides on it whether income runs.
        _isFinished = HouseProgress::IsFinished(*context, levelID);
    }
    Manager::Get(initData.player)->Register(std::static_pointer_cast<Data>(shared_from_this()));
    _script->Initialize(this);
    // Deferred, since the components linked to the output may not have started yet.
    initData.player->FixedActionManager().DoTimedAction(
        0.0f, nullptr, BindComponent<ActionManager::ActionComplete>(this, &Data::FireWhenFinished));
}

void OutCashPointComponent::Data::ApplyRemotePrice(const engine::List<int32_t>& remoteCosts) {
    const int32_t level = levelID.Level();
    // A list too short for this house leaves its authored price in force.
    if (remoteCosts.IsNull() || level < 0 || level >= remoteCosts.Count()) return;
    if (ranks.LengthOrZero() < 2 || !ranks[1].costOverride) return;
    engine::List<ItemCluster::ItemContent>& items = ranks[1].costOverride->items;
    if (items.IsNull() || items.Count() == 0) return;
    // The currency is copied before its entry is removed. With prices [A 100, B 5] and a remote
    // cost of 250, the list becomes [B 5, A 250].
    const int32_t currency = items[0].id;
    items.RemoveAt(0);
    items.Add(ItemCluster::ItemContent(currency, remoteCosts[level]));
}

void OutCashPointComponent::Data::FireWhenFinished(engine::Any, bool completed) {
    if (completed && _isFinished)
        (void)FireOutput(Connections(), this, c_finishedOutput, {}, _components);
}

// ---- manager ----------------------------------------------------------------------------------

std::shared_ptr<OutCashPointComponent::Manager> OutCashPointComponent::Manager::Get(
    const engine::Ref<LevelPlayer>& player) {
    return CargoLevel::SharedExtra<Manager>(player, c_key, [&player] {
        auto manager = std::make_shared<Manager>();
        manager->_player = player;
        // The weak binding means the pending action does not keep the manager alive by itself.
        player->FixedActionManager().DoTimedAction(
            0.0f, nullptr,
            ActionManager::ActionComplete::BindWeak(manager, &Manager::DelayedStart));
        return manager;
    });
}

void OutCashPointComponent::Manager::Register(const std::shared_ptr<Data>& data) {
    if (!data) engine::ThrowNullReference();
    const int32_t id = data->levelID.Value();
    // Checked before adding, so the house registered first keeps its entry when a duplicate
    // throws.
    if (_points.ContainsKey(id))
        throw engine::InvalidOperationException("Two houses of the street open level " +
                                                data->levelID.ToString() + ".");
    _points.Add(id, data);
}

bool OutCashPointComponent::Manager::TryGetPoint(ALevelSet::ID id,
                                                 std::shared_ptr<Data>& data) const {
    return _points.TryGetValue(id.Value(), data);
}

engine::Array<float> OutCashPointComponent::Manager::BuildMultiplayers() const {
    // The array is indexed by house level number; a street whose numbers are not exactly
    // 0..n-1 gets an array long enough for its highest number, the gaps counting 1.
    int32_t length = _points.Count();
    // Houses with levels 0, 1 and 4 start from a count of 3, and level 4 raises the length to 5;
    // entries 2 and 3 then keep the value 1.
    for (const auto& point : _points) length = std::max(length, point.value->levelID.Level() + 1);
    engine::Array<float> values(length);
    for (int32_t i = 0; i < length; ++i) values[i] = 1.0f;
    for (const auto& point : _points) {
        const int32_t level = point.value->levelID.Level();
        // A negative level would index before the start of the array.
        if (level < 0) {
            engine::Debug::LogWarning("The house opening level " + point.value->levelID.ToString() +
                                      " has no level number; its multiplier is left out.");
            continue;
        }
        values[level] = point.value->levelFinanceMultiplayer;
    }
    return values;
}

void OutCashPointComponent::Manager::DelayedStart(engine::Any, bool completed) {
    if (!completed || !_player) return;
    // With a game context of another type there are no finance multipliers to write, so the step
    // ends quietly.
    const auto* context = dynamic_cast<const AGameContext*>(_player->GameContext().Get());
    if (!context) return;
    if (const auto& multipliers = LevelFinanceMultiplayer::Get(*context))
        multipliers->SetMultiplayers(BuildMultiplayers());
}
