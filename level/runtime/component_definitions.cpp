/*
 * Makes definition assets from the type registry on demand and keeps one per type in a
 * process-wide map; lookup by name resolves the type first and then takes the same path.
 */
#include "level/runtime/component_definitions.h"

#include <string>
#include <unordered_map>

#include "engine/base/errors.h"

engine::Ref<ComponentDefinition<>> ComponentDefinitions::Get(const engine::Type& type) {
    static std::unordered_map<const engine::Type*, engine::Ref<ComponentDefinition<>>> made;
    // A refused type leaves an empty entry behind, so asking again repeats the checks and throws
    // again.
    engine::Ref<ComponentDefinition<>>& definition = made[&type];
    if (definition) return definition;
    if (type.Kind() != engine::TypeKind::EngineObject ||
        !type.IsSubclassOf(engine::TypeOf<ComponentDefinition<>>()) || !type.CanCreate())
        throw engine::ArgumentException("'" + type.Name() + "' is not a component definition.");
    engine::Ref<engine::Object> object;
    (void)type.CreateInstance().TryGet(object);  // a creatable engine-object type makes one
    definition = object.As<ComponentDefinition<>>();
    // The asset carries its class name, the same name that Find looks up.
    definition->SetName(type.Name());
    return definition;
}

engine::Ref<ComponentDefinition<>> ComponentDefinitions::Find(std::string_view name) {
    const engine::Type* type = engine::Type::Find(name);
    if (!type)
        throw engine::ArgumentException("No component definition is registered as '" +
                                        std::string(name) + "'.");
    return Get(*type);
}
