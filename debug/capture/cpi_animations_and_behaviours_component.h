// The level component that places a capture scene's objects: the generic object-template
// spawner, which keeps the level's player and components for the capture behaviours and takes
// one physics step before anything else happens.
#pragma once
#include <memory>

#include "level/components/component_support.h"
#include "level/runtime/level_player.h"
#include "level/runtime/logic_connections.h"
#include "level/runtime/prefab_spawner_component.h"

class CpiAnimationsAndBehavioursComponent
    : public ComponentDefinition<CpiAnimationsAndBehavioursComponent> {
public:
    class Data : public PrefabSpawnerComponent::Data {
    public:
        std::shared_ptr<LogicConnections> connections = std::make_shared<LogicConnections>();

        /// Places the capture objects, keeps the player and components and waits one physics
        /// step.
        void Start(const InitArgs& initData) override;
        std::shared_ptr<LogicConnections> Connections() const override { return connections; }
        void SetConnections(std::shared_ptr<LogicConnections> value) override {
            connections = std::move(value);
        }
        const engine::Ref<LevelPlayer>& Player() const { return _player; }
        const std::shared_ptr<ComponentDictionary>& Components() const { return _components; }
        /// Whether the physics step after the start has passed.
        bool IsStepped() const { return _stepped; }

        LEVEL_COMPONENT(CpiAnimationsAndBehavioursComponent, PrefabSpawnerComponent::Data,
                        SERIALIZED(connections))

    private:
        void AfterFirstStep(bool complete, engine::Any data);

        std::shared_ptr<ComponentDictionary> _components;
        engine::Ref<LevelPlayer> _player;
        bool _stepped = false;
    };
};
