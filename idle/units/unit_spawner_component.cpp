/*
 * Drives a unit from placement to its last upgrade. Start places it hidden and defers to
 * DelayedStart, which shows it through BecomeVisible either directly or as a callback on another
 * unit's RankState. Loading and upgrading both end in ApplyRank, which moves _rank, opens the
 * gates waiting on the ranks it passes, and swaps the active rank behaviour. The RankState objects
 * are shared between the gating and the gated unit, so setting one here is seen by both.
 */
#include "idle/units/unit_spawner_component.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "foundation/serialization/base_game_progress.h"
#include "foundation/serialization/game_progress_data.h"
#include "level/components/component_support.h"
#include "level/context/base_game_context.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"

LEVEL_COMPONENT_DEFINE(UnitSpawnerComponent)
REFLECT_DEFINE(UnitSpawnerComponent::RankData)
REFLECT_DEFINE(RankState)

namespace {

// Yields 0 when the player is not a shell player, or has no context or menu manager; the progress
// key then uses level 0.
int32_t UnitLevelIdOf(const engine::Ref<LevelPlayer>& player) {
    const engine::Ref<BaseLevelPlayer<>> shellPlayer = player.As<BaseLevelPlayer<>>();
    if (!shellPlayer || !shellPlayer->Context()) return 0;
    const auto& flow = shellPlayer->Context()->MenuManager();
    return flow ? flow->LastOpenedId().Value() : 0;
}

}  // namespace

engine::Ref<BaseLevelPlayer<>> UnitSpawnerComponent::Data::Player() const {
    return _player.As<BaseLevelPlayer<>>();
}

int32_t UnitSpawnerComponent::Data::RankCount() const {
    // Becomes 0 as soon as _unitObject tests false, so callers that stop at 0 ranks never touch
    // the raw _unit pointer.
    return _unit && _unitObject ? _unit->RankCount() : 0;
}

void UnitSpawnerComponent::Data::Start(const InitArgs& initData) {
    PrefabSpawnerComponent::Data::Start(initData);
    _player = initData.player;
    // Level id 3 and start index 12 give "unit_3-12".
    _uniqueId =
        "unit_" + std::to_string(UnitLevelIdOf(_player)) + "-" + std::to_string(initData.id);
    _instance->GetGameObject()->SetActive(false);
    _rank = -1;
    _components = initData.components;
    if (engine::Ref<IUnit> unit = _instance->GetComponent<IUnit>()) {
        _unit = unit.Get();
        _unitObject = unit.AsObject();
        _unit->SetSpawner(this);
    }
    for (int32_t i = 0; i < RankCount(); ++i)
        if (IUnitRank* rank = _unit->GetRank(i)) rank->Start(initData);
    AfterStart(this, initData, &Data::DelayedStart);
}

void UnitSpawnerComponent::Data::End() {
    PrefabSpawnerComponent::Data::End();
    // _lastRank is a raw pointer, so it is called only while the unit's object still tests true.
    if (_lastRank && _unitObject) _lastRank->OnRankDisable();
    _lastRank = nullptr;
}

engine::Any UnitSpawnerComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                    const engine::Any& input) {
    if (index == 0) return engine::Any("example output");
    if (index < c_rankInputOffset) return {};
    // Input 258 asks for rank 2, which is unlocked once _rank is 2 or more. The state is created
    // on the first request and reused afterwards, so later askers add their callbacks to the same
    // object.
    const int32_t r = index - c_rankInputOffset;
    if (ranks.IsNull() || r >= ranks.Length()) return {};
    std::shared_ptr<RankState>& state = ranks[r].MutableState();
    if (!state) state = std::make_shared<RankState>();
    state->unlocked = _rank >= r;
    return engine::Any(state);
}

void UnitSpawnerComponent::Data::DelayedStart(engine::Any, bool) {
    std::shared_ptr<RankState> gate;
    if (_connections && _components) {
        const engine::Any answer = _connections->InvokeSimple(this, 0, {}, *_components);
        (void)answer.TryGet(gate);
    }
    // Without a RankState in the answer, gate stays null and the unit shows at once.
    if (gate && !gate->unlocked) {
        // The gating unit's ApplyRank invokes this callback with its own animated flag, so a unit
        // revealed by a played upgrade also appears animated.
        gate->callback += BindComponent<engine::Action<bool>::Handler>(this, &Data::BecomeVisible);
        return;
    }
    BecomeVisible(false);
}

void UnitSpawnerComponent::Data::BecomeVisible(bool animated) {
    if (!_instance) return;
    SetIsVisible(true);
    if (RankCount() == 0) {
        engine::Debug::LogError("unit " + _uniqueId + " has no ranks to show.");
        return;
    }
    const int32_t rank = SavedRank();
    ApplyRank(rank == -1 ? 0 : rank, animated);
}

std::shared_ptr<BaseGameProgress> UnitSpawnerComponent::Data::Progress() const {
    const auto& context = _player ? _player->GameContext() : engine::Ref<BaseGameContext<>>();
    return context ? context->BaseGameProgressValue() : nullptr;
}

// With 3 ranks, a saved 5 becomes 2. The result -1 is kept here, and BecomeVisible turns it into
// rank 0.
int32_t UnitSpawnerComponent::Data::SavedRank() const {
    const auto progress = Progress();
    const int32_t saved = progress ? progress->GetInt(_uniqueId, defaultRank) : defaultRank;
    // Saved or edited data may name a rank the unit no longer has.
    return std::clamp(saved, -1, RankCount() - 1);
}

bool UnitSpawnerComponent::Data::IsVisible() const {
    return _instance && _instance->GetGameObject()->ActiveSelf();
}

void UnitSpawnerComponent::Data::SetIsVisible(bool visible) {
    if (IsVisible() != visible) _instance->GetGameObject()->SetActive(visible);
}

bool UnitSpawnerComponent::Data::CanBeUpgraded() const {
    if (!_unit || RankCount() == 0) return false;
    if (_unit->UpgradeStyleWhenMaxed() != IUnit::UpgradeStyle::Stop) return true;
    // A Stop unit with 3 ranks can be upgraded from rank 1 (2 < 3) but not from rank 2 (3 < 3
    // fails).
    return _rank + 1 < RankCount();
}

// From -1 every style gives 0. From rank 2 of 3, ApplyLastLevel stays at 2, Loop returns to 0 and
// Stop gives 3, which is not a rank; Upgrade avoids that result by asking CanBeUpgraded first.
int32_t UnitSpawnerComponent::Data::CalculateNextRank(int32_t rank) const {
    const int32_t count = RankCount();
    if (!_unit || count == 0) return rank;
    switch (_unit->UpgradeStyleWhenMaxed()) {
        case IUnit::UpgradeStyle::ApplyLastLevel:
            return std::min(rank + 1, count - 1);
        case IUnit::UpgradeStyle::Loop:
            return (rank + 1) % count;
        case IUnit::UpgradeStyle::Stop:
            break;
    }
    return rank + 1;
}

std::shared_ptr<ItemCluster> UnitSpawnerComponent::Data::GetUpgradeCost() const {
    const int32_t next = CalculateNextRank(_rank);
    // The bounds test is needed because ranks is authored separately from the unit's own ranks and
    // may be shorter, and because next can lie past the end for a Stop unit.
    if (!ranks.IsNull() && next >= 0 && next < ranks.Length()) {
        const auto& override = ranks[next].costOverride;
        if (override && override->set) return override;
    }
    return RankCount() > 0 ? _unit->GetDefaultCost(next) : nullptr;
}

void UnitSpawnerComponent::Data::Upgrade() {
    if (!CanBeUpgraded()) return;
    const int32_t next = CalculateNextRank(_rank);
    // An ApplyLastLevel unit at its last rank gets the same rank back: nothing is saved, but
    // ApplyRank still shows the rank again.
    if (next != _rank) {
        const auto progress = Progress();
        if (progress) {
            progress->SetInt(_uniqueId, next);
            if (GameProgressData<>* file = _player->GameContext()->BaseGameProgress())
                file->SaveValue(file->ValueUnsafe());
        }
    }
    ApplyRank(next, true);
}

void UnitSpawnerComponent::Data::ApplyRank(int32_t value, bool animated) {
    const int32_t count = RankCount();
    if (count == 0) return;
    value = std::clamp(value, 0, count - 1);
    // Walks the ranks up to `value`, unlocking every state asked for on the way. A walk takes at
    // most one round of the ranks.
    for (int32_t steps = 0; steps <= count; ++steps) {
        // Loading rank 2 from -1 visits 0, 1 and 2, so gates on the lower ranks open too. The walk
        // follows the unit's style, so a Loop unit going from its last rank to 0 visits only 0.
        _rank = CalculateNextRank(_rank);
        if (!ranks.IsNull() && _rank >= 0 && _rank < ranks.Length()) {
            RankData& data = ranks[_rank];
            const std::shared_ptr<RankState> state = data.State();
            // A null state means that no component has asked for this rank. One already unlocked
            // is skipped, so its callbacks and output do not fire again.
            if (state && !state->unlocked) {
                state->unlocked = true;
                // The callback is taken out and cleared before it runs, so a handler added to this
                // state during the call is not wiped afterwards.
                const engine::Action<bool> callback = std::move(state->callback);
                state->callback.Clear();
                callback.Invoke(animated);
                if (data.hasOutput && _connections && _components)
                    (void)_connections->InvokeSimple(this, c_rankOutputOffset + _rank, {},
                                                     *_components);
            }
        }
        if (_rank == value) break;
    }
    _rank = value;
    _unit->SetLevel(value, !animated);
    // The old behaviour is disabled before the new one is enabled. When both are the same object,
    // as on a repeated last rank, it therefore ends up enabled.
    if (_lastRank) _lastRank->OnRankDisable();
    _lastRank = _unit->GetRank(value);
    if (_lastRank) _lastRank->OnRankEnable(_unit, value);
}

bool UnitUtils::CanBeUpgraded(const IUnit* unit) {
    // A unit that no spawner has claimed through SetSpawner has a null spawner and counts as not
    // upgradable.
    return unit && unit->Spawner() && unit->Spawner()->CanBeUpgraded();
}
