// Component definitions and their registration.
//
// A level component type is a pair: a definition class (an asset that carries no settings and
// names the class its records are read as) and its nested Data class (a BaseComponent with the
// component's settings and run-time state). One block inside Data registers both:
//
//     class TimerComponent : public ComponentDefinition<TimerComponent> {
//     public:
//         class Data : public BaseComponent {
//         public:
//             float interval = 1.0f;
//             void Start(const InitArgs& initData) override;
//             LEVEL_COMPONENT(TimerComponent, BaseComponent, interval, SERIALIZED(_connections))
//         private:
//             std::shared_ptr<LogicConnections> _connections;
//         };
//     };
//
// LEVEL_COMPONENT(Definition, Base, fields...) stands in a public section of Data and takes the
// fields as REFLECT_DERIVED does; the data class registers as "Definition::Data" and the
// definition as "Definition", both known by name from start-up. It also makes the component
// report its own type and box itself as its own class (what a link into it answers by default).
// A definition that names the data class of another component says so and names itself:
//
//     class OtherTimer : public ComponentDefinition<OtherTimer, TimerComponent::Data> {
//     public:
//         COMPONENT_DEFINITION(OtherTimer)
//     };
//
// The component's source file makes the registrations: LEVEL_COMPONENT_DEFINE(TimerComponent),
// and REFLECT_DEFINE(OtherTimer) for a definition of the second kind.
#pragma once
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/any.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"

class BaseComponent;

template <class Definition = void, class DataClass = void>
class ComponentDefinition;

template <>
class ComponentDefinition<>;

template <>
struct engine::detail::TemplateName<ComponentDefinition<>> {
    static std::string Suffix() { return {}; }
};

/// The definition asset of some level component.
template <>
class ComponentDefinition<> : public engine::Object {
public:
    /// The run-time type of the component's data class.
    virtual const engine::Type& DataType() const = 0;

    REFLECT_DERIVED(ComponentDefinition, engine::Object)
};

namespace level_detail {

template <class Definition, class DataClass>
struct DefinedData {
    using Type = DataClass;
};
template <class Definition>
struct DefinedData<Definition, void> {
    using Type = typename Definition::Data;
};

template <class Definition, class DataClass>
constexpr const char* DefinitionName() {
    if constexpr (requires { Definition::EngineDefinitionName(); }) {
        return Definition::EngineDefinitionName();
    } else {
        using Data = typename DefinedData<Definition, DataClass>::Type;
        static_assert(std::is_same_v<typename Data::Definition, Definition>,
                      "a definition that names another component's Data class needs "
                      "COMPONENT_DEFINITION(Name), and every Data class its own LEVEL_COMPONENT");
        return Data::EngineDefinitionName();
    }
}

}  // namespace level_detail

/// The definition of the component whose data class is `DataClass` (by default the nested
/// `Definition::Data`). `Definition` is the concrete definition class itself, which adds
/// nothing; it registers as an engine-object type derived from ComponentDefinition<>.
template <class Definition, class DataClass>
class ComponentDefinition : public ComponentDefinition<> {
public:
    const engine::Type& DataType() const override {
        using Data = typename level_detail::DefinedData<Definition, DataClass>::Type;
        static_assert(std::is_base_of_v<BaseComponent, Data>,
                      "the data class of a component derives BaseComponent");
        return engine::TypeOf<Data>();
    }

    // The registration of `Definition`, found through this base.
    friend struct ::engine::detail::TypeAccess;
    friend constexpr ::engine::detail::ReflectInfo<Definition, ComponentDefinition<>, false, true>
    EngineReflectInfo(::engine::detail::Exact<Definition>*) {
        return {};
    }
    static constexpr const char* EngineReflectName() {
        return level_detail::DefinitionName<Definition, DataClass>();
    }
    template <class Builder>
    static void EngineReflectFields(Builder&) {}
    // Made by the data class's unit (LEVEL_COMPONENT_DEFINE); a definition naming another
    // component's data class declares its own (COMPONENT_DEFINITION).
    static const ::engine::Type& EngineReflectType() {
        return level_detail::DefinedData<Definition, DataClass>::Type::EngineDefinitionType();
    }
};

/// Registers a component's data class with its stored fields, and its definition class
/// `Definition`; placed in a public section of `Definition::Data`. The component's source file
/// makes both with LEVEL_COMPONENT_DEFINE(Definition).
#define LEVEL_COMPONENT(Definition_, Base_, ...)                                               \
    REFLECT_DERIVED(Definition_::Data, Base_ __VA_OPT__(, ) __VA_ARGS__)                       \
    using Definition = Definition_;                                                            \
    static constexpr const char* EngineDefinitionName() { return #Definition_; }               \
    ::engine::Any Boxed() override {                                                           \
        return ::engine::Any(std::static_pointer_cast<Definition_::Data>(shared_from_this())); \
    }                                                                                          \
    const ::engine::Type& GetType() const override { return EngineReflectType(); }             \
    static const ::engine::Type& EngineDefinitionType();

/// Makes the registration of a component's data class and definition and enlists both; once,
/// at namespace scope in the component's source file.
#define LEVEL_COMPONENT_DEFINE(...)                                   \
    REFLECT_DEFINE(__VA_ARGS__::Data)                                 \
    const ::engine::Type& __VA_ARGS__::Data::EngineDefinitionType() { \
        return ::engine::detail::BuildOnce<__VA_ARGS__>();            \
    }                                                                 \
    REFLECT_ENLIST(__VA_ARGS__)

/// Names a definition class whose data class belongs to another component; placed in a public
/// section of the definition. Its source file makes it with REFLECT_DEFINE(Definition).
#define COMPONENT_DEFINITION(Definition_)                                        \
    static constexpr const char* EngineDefinitionName() { return #Definition_; } \
    using EngineReflectSelf = Definition_;                                       \
    static const ::engine::Type& EngineReflectType();
