/*
 * Start stores one remote number, and both Send and HandleInput then work from that stored copy,
 * so a remote change is not seen before Start runs again. Start also keeps the component
 * dictionary that Send needs, so a send requested earlier does nothing.
 */
#include "services/analytics/remote_config_component.h"

#include <exception>

#include "engine/core/text_parse.h"
#include "engine/sdk/services.h"

LEVEL_COMPONENT_DEFINE(RemoteConfigComponent)

void RemoteConfigComponent::Data::Start(const InitArgs& initData) {
    _components = initData.components;
    try {
        // Zeroed before the lookup, so an absent key or an exception leaves 0 and not the number
        // of an earlier start.
        _value = 0.0f;
        std::string text;
        if (engine::sdk::Services::RemoteConfig().TryGetString(configName, text) &&
            !engine::TryParseFloat(text, _value))
            _value = 0.0f;
    } catch (const std::exception&) {
        // The remote value never keeps the level from starting.
    }
    if (!autoTrigger || !initData.player) return;
    // The weak binding keeps a pending action from holding this component alive.
    initData.player->FixedRoutineManager().DoAction(RoutineManager::RoutineFinish::BindWeak(
        std::static_pointer_cast<Data>(shared_from_this()), &Data::AutoTrigger));
}

void RemoteConfigComponent::Data::AutoTrigger(bool completed, engine::Any data) {
    if (completed) Send();
}

void RemoteConfigComponent::Data::Send() {
    if (_connections && _components)
        _connections->InvokeSimple(this, 0, engine::Any(_value), *_components);
}

engine::Any RemoteConfigComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                     const engine::Any& input) {
    if (index == 1) {
        Send();
        return {};
    }
    return engine::Any(_value);
}
