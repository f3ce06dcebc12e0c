// RemoteConfigComponent: brings one remote number into a level's logic connections. At start
// it reads the remote text of its key as a float (0 when absent or not a number); it sends the
// value on output 0 when input 1 arrives, and once on its own one physics step after the
// start when so configured.
#pragma once
#include <memory>
#include <string>

#include "engine/core/any.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/base_component.h"
#include "level/runtime/logic_connections.h"

class RemoteConfigComponent : public ComponentDefinition<RemoteConfigComponent> {
public:
    class Data : public BaseComponent {
    public:
        /// The remote key.
        std::string configName;
        /// Send the value once on its own after the start.
        bool autoTrigger = false;

        /// Reads the value; a remote value never fails the start.
        void Start(const InitArgs& initData) override;
        /// Input 1 sends the value on output 0 and answers none; any other input answers the
        /// value (a float) without sending.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        std::shared_ptr<LogicConnections> Connections() const override { return _connections; }
        void SetConnections(std::shared_ptr<LogicConnections> connections) override {
            _connections = std::move(connections);
        }
        /// The remote number.
        float Value() const { return _value; }

        LEVEL_COMPONENT(RemoteConfigComponent, BaseComponent, SERIALIZED(_connections), configName,
                        autoTrigger, PRIVATE(_value))

    private:
        void Send();
        void AutoTrigger(bool completed, engine::Any data);

        std::shared_ptr<LogicConnections> _connections = std::make_shared<LogicConnections>();
        std::shared_ptr<ComponentDictionary> _components;
        float _value = 0.0f;
    };
};
