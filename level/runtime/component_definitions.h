// The definition assets of the registered component types: one per definition class, made from
// the type registry on first use (and again once destroyed), so that no definition is authored
// by hand.
#pragma once
#include <string_view>

#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/component_definition.h"

class ComponentDefinitions {
public:
    /// The definition of the definition class `type`; ArgumentException when `type` is not a
    /// concrete definition class.
    static engine::Ref<ComponentDefinition<>> Get(const engine::Type& type);
    /// The definition registered under `name` (its class name, for example "PieceComponent");
    /// ArgumentException when no definition class has that name.
    static engine::Ref<ComponentDefinition<>> Find(std::string_view name);
    /// The definition of class D.
    template <class D>
    static engine::Ref<D> Get() {
        return Get(engine::TypeOf<D>()).template As<D>();
    }
};
