// The runner's view of a house of the cargo game: it says when the cargo man has thrown a load,
// when a room's income is paid and what the house director's camera and tutorials do, and at the
// end what each box area holds and how many of its boxes lie still inside it, what each room
// earns, where the director has the player and how far each guest has come.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>

#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/level_player.h"

class CargoHouseWatcher : public engine::Behaviour {
public:
    /// Listens to every cargo man that appeared and says each payment of a room.
    void Update() override;

private:
    std::set<const void*> _men;
    std::map<const void*, int32_t> _stacks;
    /// Per director: the last camera routine, arrow tutorial state and exit pointing said.
    std::map<const void*, std::array<int32_t, 3>> _directors;
    /// Per guest: the last state said.
    std::map<const void*, int32_t> _guests;

    REFLECT_DERIVED(CargoHouseWatcher, engine::Behaviour)
};

/// Makes the watcher of the houses played in this run.
void WatchCargoHouses();
/// Prints what the box areas and the rooms of the level on `player` hold and where its guests
/// are.
void ReportCargoHouse(LevelPlayer& player);
