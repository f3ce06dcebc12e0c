// The runner's shell sample: a level component that plays a level on a clock (it stands in for
// the player's taps), and the start of one level with the scene's shell game context, whose win
// is merged into the progress and saved.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/any.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/base_component.h"
#include "level/runtime/logic_connections.h"

class SampleTickComponent : public ComponentDefinition<SampleTickComponent> {
public:
    class Data : public BaseComponent {
    public:
        /// Seconds of level time between two ticks.
        float interval = 0.5f;
        /// Ticks that fire output 0 with 1; the tick after them fires output 1 with 1 and is the
        /// last.
        int32_t ticks = 3;

        void Start(const InitArgs& initData) override;
        std::shared_ptr<LogicConnections> Connections() const override { return _connections; }
        void SetConnections(std::shared_ptr<LogicConnections> connections) override {
            _connections = std::move(connections);
        }

        LEVEL_COMPONENT(SampleTickComponent, BaseComponent, interval, ticks,
                        SERIALIZED(_connections), PRIVATE(_components))

    private:
        void Tick(bool completed, engine::Any data);
        void Schedule();

        engine::Ref<LevelPlayer> _player;
        std::shared_ptr<ComponentDictionary> _components;
        std::shared_ptr<LogicConnections> _connections = std::make_shared<LogicConnections>();
        int32_t _fired = 0;
    };
};

/// Plays the level asset `key` with the loaded scene's shell game context once its game has
/// started, saying what the level does; a win is merged into the progress under the level's
/// identifier in the context's catalogue, the next level to play advanced and the progress
/// saved. False, with the reason on standard error, when the scene has no shell game context
/// or `key` names no level.
bool StartShellLevel(const std::string& key);
