#include "game/rooms/room_spawner_component.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/cargo/cargo_item.h"
#include "game/rooms/room_manager.h"

LEVEL_COMPONENT_DEFINE(RoomSpawnerComponent)
REFLECT_DEFINE(RoomSpawnerComponent::ItemPath)

void RoomSpawnerComponent::Data::Start(const InitArgs& initData) {
    UnitSpawnerComponent::Data::Start(initData);
    RoomManager::Get(initData.player)
        ->AddRoom(initData.id, std::static_pointer_cast<Data>(shared_from_this()));
}

bool RoomSpawnerComponent::Data::CanTakeCargo(const engine::Ref<CargoItem>& cargo) const {
    return _dataManager && _dataManager->CanTakeCargo(cargo);
}

void RoomSpawnerComponent::Data::UpdateIncome(int32_t income) {}

void RoomSpawnerComponent::Data::GetCashState(int32_t& totalCash, float& cashPerSecond) const {
    totalCash = 0;
    cashPerSecond = 0.0f;
}

void RoomSpawnerComponent::Data::ScaleUnlockPrice(float m) {
    if (ranks.LengthOrZero() < 2 || !ranks[1].costOverride) return;
    ItemCluster& cost = *ranks[1].costOverride;
    // Halves go to the even neighbour (the default rounding mode); the factor and the counts
    // are held at the int range.
    const double d = std::clamp(std::nearbyint(static_cast<double>(m) - 1.0), -1e10, 1e10);
    for (int32_t i = 0; i < (cost.items.IsNull() ? 0 : cost.items.Count()); ++i) {
        const double scaled = static_cast<double>(cost.items[i].count) * (1.0 + d);
        cost.items[i].count = static_cast<int32_t>(
            std::clamp(scaled, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
    }
}
