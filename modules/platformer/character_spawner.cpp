/*
 * Resets a character right after the base spawner places it; the base call must come first, and
 * without an instance or a Character2D on it nothing is reset.
 */
#include "modules/platformer/character_spawner.h"

#include "level/runtime/level.h"
#include "modules/platformer/character2d.h"

LEVEL_COMPONENT_DEFINE(Character2DSpawnerComponent)

void Character2DSpawnerComponent::Data::Start(const InitArgs& initData) {
    PrefabSpawnerComponent::Data::Start(initData);
    if (!_instance) return;
    const engine::Ref<Character2D> character = _instance->GetComponent<Character2D>();
    if (!character) return;
    const engine::Ref<Level>& level = initData.player->level;
    character->Reset(level ? level->GameSetup() : GameSetup::DefaultSetup(), team);
}
