#include "level/components/component_support.h"

std::string ComponentInput::Place(const BaseComponent& component, int32_t index) {
    return "(" + component.GetType().Name() + " input: " + std::to_string(index) +
           " pos:" + component.position.ToString() + ")";
}

std::string ComponentInput::Place(const BaseComponent& component) {
    return "(" + component.GetType().Name() + " pos:" + component.position.ToString() + ")";
}

void ComponentInput::Fail(const BaseComponent& component, int32_t index, const engine::Any& input) {
    if (input.IsNone())
        throw engine::NullReferenceException(
            "Object reference not set to an instance of an object. " + Place(component, index));
    throw engine::InvalidCastException("Specified cast is not valid. " + Place(component, index));
}

engine::Any FireOutput(const std::shared_ptr<LogicConnections>& connections,
                       ILogicComponent* sender, int32_t output, const engine::Any& value,
                       const std::shared_ptr<ComponentDictionary>& components) {
    if (!connections || !components) engine::ThrowNullReference();
    return connections->InvokeSimple(sender, output, value, *components);
}
