/*
 * Lets the generic spawner place the instance first, then sets the team if it has a
 * War::Character.
 */
#include "modules/war/war_unit_spawner.h"

#include "modules/war/war_character.h"

LEVEL_COMPONENT_DEFINE(WarUnitSpawnerComponent)

void WarUnitSpawnerComponent::Data::Start(const InitArgs& initData) {
    PrefabSpawnerComponent::Data::Start(initData);
    if (!_instance) return;
    if (const auto unit = _instance->GetComponent<War::Character>()) unit->SetTeam(team);
}
