// The level component that brings a platformer character in: it places the character's template
// as the generic spawner does, then resets the character under the level's game setup in its
// authored team.
#pragma once
#include <cstdint>

#include "level/runtime/prefab_spawner_component.h"

class Character2DSpawnerComponent : public ComponentDefinition<Character2DSpawnerComponent> {
public:
    class Data : public PrefabSpawnerComponent::Data {
    public:
        int32_t team = 0;

        /// Places the template; the Character2D on its root then starts a life in `team`.
        void Start(const InitArgs& initData) override;

        LEVEL_COMPONENT(Character2DSpawnerComponent, PrefabSpawnerComponent::Data, team)
    };
};
