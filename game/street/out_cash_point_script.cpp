/*
 * Runs a street house's behaviour according to its level and finished state. Initialize attaches
 * the data, routes the entry trigger here and starts the income of a finished house. SetLevel
 * records the level and defers its effects to ApplyLevel, which celebrates a purchase or upgrades
 * a finished house and points the player to the next one. The trigger handler passes a character
 * entering a bought house on to the street root.
 */
#include "game/street/out_cash_point_script.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "game/context/cargo_analytics.h"
#include "game/player/character_controller.h"
#include "game/street/game_component_neighbour.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"

REFLECT_DEFINE(OutCashPointScript)

namespace {

/// `seconds` of income at `cashPerSecond`, truncated toward zero and held at the int range.
int32_t StreetIncomeAmount(float cashPerSecond, float seconds) {
    // At 2.5 per second over 3 seconds, 7.5 becomes 7; a negative product ends as 0. NaN is caught
    // before the clamp, which would let it through to an undefined integer conversion.
    const double amount = std::trunc(static_cast<double>(cashPerSecond) * seconds);
    if (std::isnan(amount)) return 0;
    return static_cast<int32_t>(std::clamp(amount, 0.0, static_cast<double>(INT32_MAX)));
}

}  // namespace

engine::Vector3 OutCashPointScript::WorldSpawntPoint() const {
    return GetTransform()->TransformPoint(spawnPoint);
}

void OutCashPointScript::Initialize(OutCashPointComponent::Data* data) {
    _data = data;
    TriggerCallbacks::Route(homeEntry,
                            std::dynamic_pointer_cast<TriggerListener>(shared_from_this()));
    if (_data && _data->IsFinished())
        StartIncome();
    else if (incomeUpdater)
        incomeUpdater->GetGameObject()->SetActive(false);
}

// Needs _data to be set; Initialize checks that before calling.
void OutCashPointScript::StartIncome() {
    if (!incomeUpdater) return;
    const auto player = _data->Player();
    const engine::Ref<AGameContext> context = player ? player->Context() : nullptr;
    incomeUpdater->GetGameObject()->SetActive(true);
    incomeUpdater->SetEnabled(context, true);
    int32_t totalCash = 0;
    float cashPerSecond = 0.0f;
    // Without a context the rate stays 0, and so does the income amount.
    if (context) HouseProgress::GetCashProgress(*context, LevelId, totalCash, cashPerSecond);
    incomeUpdater->SetIncomeCooldown(cashCooldown);
    incomeUpdater->IncomeAmount = StreetIncomeAmount(cashPerSecond, cashCooldown);
    // The unit's identifier plus this suffix names the stack's saved state; changing either would
    // separate the stack from money saved earlier.
    if (incomeUpdater->stack && context)
        (void)incomeUpdater->stack->TrySetPersistent(context, _data->UniqueId() + "Upg");
}

void OutCashPointScript::SetLevel(int32_t level, bool initial) {
    // The fields change at once, while the effects wait. A pending action reads these fields when
    // it runs, so after two quick calls both actions see the later level.
    _level = level;
    _levelJustOpened = initial;
    const auto player = _data ? _data->LevelPlayerRef() : nullptr;
    if (!player) return;
    const engine::Ref<OutCashPointScript> self(this);
    player->FixedActionManager().DoTimedAction(0.0f, nullptr,
                                               [self](engine::Any data, bool completed) {
                                                   // The house object may be gone by the time the
                                                   // action runs.
                                                   if (self)
                                                       self->ApplyLevel(std::move(data), completed);
                                               });
}

void OutCashPointScript::ApplyLevel(engine::Any, bool completed) {
    if (!completed || !_data) return;
    const bool finished = _data->IsFinished();
    // Level 1 reached after the initial set is a fresh purchase. On the initial set, a finished
    // house still at level 1 is upgraded instead.
    if (_level == 1 && !_levelJustOpened) {
        if (boughtHomeParticle) (void)boughtHomeParticle->Play();
        const auto player = _data->Player();
        if (const engine::Ref<AGameContext> context = player ? player->Context() : nullptr)
            CargoAnalytics::Get(*context)->playerBoughtHouse.FireEvent({}, LevelId.Level());
    } else if (_level == 1 && finished) {
        _data->Upgrade();
        ALevelSet::ID next = LevelId;
        // Only the level number changes, for example from 3 to 4; the rest of the identifier is
        // kept. After the last house the lookup finds nothing and no arrow is set.
        next.SetItem(1, LevelId.Level() + 1);
        std::shared_ptr<OutCashPointComponent::Data> nextHouse;
        const auto& player = _data->LevelPlayerRef();
        const auto street = GameComponentNeighbour::Get(player);
        if (street && OutCashPointComponent::Manager::Get(player)->TryGetPoint(next, nextHouse) &&
            nextHouse && nextHouse->Script())
            street->TakeCharacterToNextHouse(nextHouse->Script()->GetTransform()->Position(),
                                             kNextHouseStopDistance);
    }
    // Asks the data for its rank instead of using _level, because the upgrade above may have
    // raised it.
    if (_data->Rank() > 0) {
        if (!finished && tutorialArrowParticle) (void)tutorialArrowParticle->Play();
        if (buyHomeUpgrader) buyHomeUpgrader->GetGameObject()->SetActive(false);
    }
}

void OutCashPointScript::OnTriggerEnter(const engine::Ref<TriggerCallbacks>&,
                                        const engine::Ref<engine::Collider>& collider) {
    // At level 0 the house is still for sale and cannot be entered.
    if (_level <= 0 || !_data) return;
    engine::Ref<CharacterController> character;
    if (!CharacterController::TryGet(collider, character)) return;
    if (const auto street = GameComponentNeighbour::Get(_data->LevelPlayerRef()))
        street->CharacterTriesToEnterHome(LevelId, character);
}
