// The runner's shell sample: level components that stand in for the player (one plays a level
// on a clock, one shows a screen of the screen flow), a main-menu button that opens a further
// shop screen of the flow, the journal of the screen flow of a shell scene (its steps, its
// levels and what they store), and the start of a level through that flow.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/any.h"
#include "engine/core/behaviour.h"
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
        /// The ticks start with the first input instead of with the level.
        bool startOnInput = false;

        void Start(const InitArgs& initData) override;
        /// Starts the ticks when they wait for an input.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        std::shared_ptr<LogicConnections> Connections() const override { return _connections; }
        void SetConnections(std::shared_ptr<LogicConnections> connections) override {
            _connections = std::move(connections);
        }

        LEVEL_COMPONENT(SampleTickComponent, BaseComponent, interval, ticks, startOnInput,
                        SERIALIZED(_connections), PRIVATE(_components))

    private:
        void Tick(bool completed, engine::Any data);
        void Schedule();

        engine::Ref<LevelPlayer> _player;
        std::shared_ptr<ComponentDictionary> _components;
        std::shared_ptr<LogicConnections> _connections = std::make_shared<LogicConnections>();
        int32_t _fired = 0;
        bool _started = false;
    };
};

class SampleShowMenuComponent : public ComponentDefinition<SampleShowMenuComponent> {
public:
    class Data : public BaseComponent {
    public:
        /// The screen flow's extra menu shown by the first input.
        int32_t menuIndex = 0;

        void Start(const InitArgs& initData) override;
        /// Shows the menu on top once the flow is idle; later inputs do nothing.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(SampleShowMenuComponent, BaseComponent, menuIndex)

    private:
        engine::Ref<LevelPlayer> _player;
        bool _shown = false;
    };
};

/// Says on the console what the screen flow of the loaded scene's shell game context does once
/// its game has started: its steps, the levels it plays and the results it stores. Nothing when
/// the scene has no shell game context.
void WatchShellFlow();

/// Says on the console what the intro video of the loaded scene's intro does: its preparation,
/// its end and its errors. Nothing when the scene has no intro.
void WatchIntro();

/// Plays the level asset `key` of the loaded scene's shell game context through its screen flow
/// once the flow is idle; a level asset the catalogue does not list is played on its own at
/// once. False, with the reason on standard error, when the scene has no shell game context or
/// `key` names no level.
bool StartShellLevel(const std::string& key);
