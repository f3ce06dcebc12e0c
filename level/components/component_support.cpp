/*
 * Raises the exceptions for boxed values a component could not take as the wanted type, with a
 * message that locates the component, and sends values through a component's outputs. The header's
 * read templates end in Fail, which throws on both of its paths and so never returns to them; the
 * message is built only after a read has failed.
 */
#include "level/components/component_support.h"

namespace {

std::string PlaceOf(const BaseComponent& component, const char* kind, int32_t index) {
    return "(" + component.GetType().Name() + " " + kind + ": " + std::to_string(index) +
           " pos:" + component.position.ToString() + ")";
}

}  // namespace

std::string ComponentInput::Place(const BaseComponent& component, int32_t index) {
    return PlaceOf(component, "input", index);
}

std::string ComponentInput::Place(const BaseComponent& component) {
    return "(" + component.GetType().Name() + " pos:" + component.position.ToString() + ")";
}

void ComponentInput::Fail(const BaseComponent& component, const char* kind, int32_t index,
                          const engine::Any& value) {
    if (value.IsNone())
        throw engine::NullReferenceException(
            "Object reference not set to an instance of an object. " +
            PlaceOf(component, kind, index));
    throw engine::InvalidCastException("Specified cast is not valid. " +
                                       PlaceOf(component, kind, index));
}

engine::Any FireOutput(const std::shared_ptr<LogicConnections>& connections,
                       ILogicComponent* sender, int32_t output, const engine::Any& value,
                       const std::shared_ptr<ComponentDictionary>& components) {
    // The component table is handed on by reference, so both pointers are checked before either is
    // dereferenced.
    if (!connections || !components) engine::ThrowNullReference();
    return connections->InvokeSimple(sender, output, value, *components);
}
