/*
 * Runs the spawner's own start first, then queues a routine on the player's fixed routine manager,
 * whose finish callback raises the stepped flag; without a player the flag stays false.
 */
#include "debug/capture/cpi_animations_and_behaviours_component.h"

LEVEL_COMPONENT_DEFINE(CpiAnimationsAndBehavioursComponent)

void CpiAnimationsAndBehavioursComponent::Data::Start(const InitArgs& initData) {
    PrefabSpawnerComponent::Data::Start(initData);
    _player = initData.player;
    _components = initData.components;
    if (_player)
        _player->FixedRoutineManager().DoAction(
            BindComponent<RoutineManager::RoutineFinish>(this, &Data::AfterFirstStep));
}

void CpiAnimationsAndBehavioursComponent::Data::AfterFirstStep(bool, engine::Any) {
    _stepped = true;
}
