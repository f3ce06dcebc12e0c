/*
 * Brings a placed room to life: the unit starts first, then its RoomScript is looked up, and the
 * prices, module size and panels are set before the script is initialised and the room registered
 * with the level's manager. Afterwards income updates and cash queries are forwarded to the
 * script, and cargo questions to the data manager.
 */
#include "game/rooms/room_spawner_component.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/cargo/cargo_item.h"
#include "game/cargo/cargo_level.h"
#include "game/finance/level_finance_multiplayer.h"
#include "game/rooms/room_manager.h"
#include "game/rooms/room_script.h"

LEVEL_COMPONENT_DEFINE(RoomSpawnerComponent)
REFLECT_DEFINE(RoomSpawnerComponent::ItemPath)

void RoomSpawnerComponent::Data::Start(const InitArgs& initData) {
    UnitSpawnerComponent::Data::Start(initData);
    _roomScript = _instance ? _instance->GetComponent<RoomScript>() : nullptr;
    if (!_roomScript) return;  // a bare unit: not scaled, not registered, no income
    const auto& multipliers = LevelFinanceMultiplayer::Get(*initData.player);
    // Without finance multipliers the factor 1 leaves both the unlock and the upgrade prices as
    // authored.
    const float m = multipliers ? multipliers->GetCurrent() : 1.0f;
    ScaleUnlockPrice(m);
    if (_roomScript->sizeModule) _roomScript->sizeModule->SetSize(size);
    for (const auto& root : {_roomScript->roomUnlockRoot, _roomScript->roomUpgradeRoot})
        if (root) root->SetLocalPosition(costLocation);
    const engine::Quaternion turn =
        reverseTexts ? engine::Quaternion::LookRotation(engine::Vector3::Forward,
                                                        engine::Vector3(0.0f, -1.0f, 0.0f))
                     : engine::Quaternion::Identity;
    for (int32_t i = 0; i < _roomScript->panelRoots.LengthOrZero(); ++i)
        if (_roomScript->panelRoots[i]) _roomScript->panelRoots[i]->SetLocalRotation(turn);
    // Upgrade prices get the multiplier unrounded, unlike the unlock price: at m = 2.5 and an own
    // factor of 1, upgrades receive 2.5 while the unlock price triples.
    _roomScript->Initialize(name, upgradeCostMultiplayer * m);
    RoomManager::Get(initData.player)
        ->AddRoom(initData.id, std::static_pointer_cast<Data>(shared_from_this()));
}

bool RoomSpawnerComponent::Data::CanTakeCargo(const engine::Ref<CargoItem>& cargo) const {
    return _dataManager && _dataManager->CanTakeCargo(cargo);
}

void RoomSpawnerComponent::Data::UpdateIncome(int32_t income) {
    if (_roomScript) _roomScript->UpdateIncome(income);
}

void RoomSpawnerComponent::Data::GetCashState(int32_t& totalCash, float& cashPerSecond) const {
    totalCash = 0;
    cashPerSecond = 0.0f;
    if (_roomScript) _roomScript->GetCashState(totalCash, cashPerSecond);
}

// Overwrites the counts in place, so a second call would scale the already scaled price again.
void RoomSpawnerComponent::Data::ScaleUnlockPrice(float m) {
    if (ranks.LengthOrZero() < 2 || !ranks[1].costOverride) return;
    ItemCluster& cost = *ranks[1].costOverride;
    // Halves go to the even neighbour (the default rounding mode); the factor and the counts
    // are held at the int range.
    const double d = std::clamp(std::nearbyint(static_cast<double>(m) - 1.0), -1e10, 1e10);
    // For m = 2.5, 1.5 rounds to 2 and a count of 100 becomes 300; m = 3.5 gives 2.5, which also
    // rounds to 2.
    for (int32_t i = 0; i < (cost.items.IsNull() ? 0 : cost.items.Count()); ++i)
        cost.items[i].count =
            CargoLevel::RoundMoney(static_cast<double>(cost.items[i].count) * (1.0 + d));
}
