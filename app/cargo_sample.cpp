#include "app/cargo_sample.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/sample_boot.h"
#include "engine/core/game_object.h"
#include "engine/core/text_format.h"
#include "engine/core/transform.h"
#include "game/cargo/box_drop_zone.h"
#include "game/cargo/cargo_man.h"
#include "game/rooms/room_script.h"

REFLECT_DEFINE(CargoHouseWatcher)

namespace {

/// The level players' rooms that carry a room behaviour.
template <class F>
void ForEachRoom(const LevelPlayer& player, F&& f) {
    auto rooms = player.AllComponentsOfType<RoomSpawnerComponent::Data>();
    while (rooms.MoveNext())
        if (rooms.Current()->Room()) f(*rooms.Current());
}

/// Boxes lying still within the area's floor, seen from above.
int32_t BoxesAtRest(const BoxDropZone& area) {
    const auto& floor = area.Floor();
    int32_t still = 0;
    for (const auto& box : area.Boxes()) {
        if (!box || !floor) continue;
        const engine::Vector3 local =
            floor->GetTransform()->InverseTransformPoint(box->GetTransform()->Position()) -
            floor->Center();
        const bool inside = std::abs(local.x) <= floor->Size().x * 0.5f &&
                            std::abs(local.z) <= floor->Size().z * 0.5f;
        const bool resting = box->Body() && box->Body()->Velocity().Magnitude() < 0.05f;
        still += inside && resting ? 1 : 0;
    }
    return still;
}

}  // namespace

void CargoHouseWatcher::Update() {
    for (const auto& man : engine::Object::FindObjectsOfType<CargoMan>()) {
        if (!_men.insert(man.Get()).second) continue;
        man->onBoxesDropped += [](engine::Ref<CargoMan> dropped) {
            Say(engine::Format("cargo man: trip {0} dropped {1} boxes", dropped->TripCount(),
                               dropped->LastLoad()));
        };
    }
    for (const auto& player : engine::Object::FindObjectsOfType<LevelPlayer>()) {
        ForEachRoom(*player, [&](const RoomSpawnerComponent::Data& room) {
            const auto& updater = room.Room()->upgradeModule->incomeUpdater;
            if (!updater || !updater->stack) return;
            const int32_t total = updater->stack->GetTotalMoney();
            const auto [seen, added] = _stacks.emplace(updater.Get(), total);
            int32_t& last = seen->second;
            if (added && total > 0)
                Say(engine::Format("room '{0}': {1} money kept on its stack", room.name, total));
            else if (total > last)
                Say(engine::Format("room '{0}': income of {1} paid, its stack holds {2}", room.name,
                                   total - last, total));
            last = total;
        });
    }
}

void WatchCargoHouses() {
    engine::GameObject::Create("cargo house watcher")->AddComponent<CargoHouseWatcher>();
}

void ReportCargoHouse(LevelPlayer& player) {
    const auto areas = BoxDropZone::Manager::Get(engine::Ref<LevelPlayer>(&player));
    for (const auto& area : areas->Areas()) {
        if (!area) continue;
        std::printf("box area '%s' (%s): %d boxes, %d at rest inside it\n",
                    area->GetGameObject()->Name().c_str(), CargoTypeName(area->cargoType),
                    area->BoxCount(), BoxesAtRest(*area));
    }
    ForEachRoom(player, [](const RoomSpawnerComponent::Data& room) {
        const auto& updater = room.Room()->upgradeModule->incomeUpdater;
        std::printf("room '%s': %s, %d money every %s s, %d on its stack\n", room.name.c_str(),
                    room.IsUnlocked() ? "unlocked" : "locked", updater ? updater->IncomeAmount : 0,
                    updater ? engine::Format("{0}", updater->IncomeCooldown()).c_str() : "-",
                    updater && updater->stack ? updater->stack->GetTotalMoney() : 0);
    });
}
