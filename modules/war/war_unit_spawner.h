// WarUnitSpawnerComponent: places a war unit's template as the generic spawner does and puts the
// unit into its authored team.
#pragma once
#include <cstdint>

#include "level/runtime/prefab_spawner_component.h"

class WarUnitSpawnerComponent : public ComponentDefinition<WarUnitSpawnerComponent> {
public:
    class Data : public PrefabSpawnerComponent::Data {
    public:
        int32_t team = 0;

        /// Places the template, then sets the team of the War::Character on its root.
        void Start(const InitArgs& initData) override;

        LEVEL_COMPONENT(WarUnitSpawnerComponent, PrefabSpawnerComponent::Data, team)
    };
};
