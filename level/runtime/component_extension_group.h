// Behaviours on object templates that level components place.
#pragma once
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/base_component.h"

/// Marks a behaviour class of object templates whose spawner reports no PrefabReference.
class HiddenOnEditorAttribute {
public:
    virtual ~HiddenOnEditorAttribute() = default;
};

/// Passes the start arguments on to several extensions of one template.
class ComponentExtensionGroup : public engine::Behaviour, public IComponentExtension {
public:
    /// Each must implement IComponentExtension.
    engine::Array<engine::Ref<engine::Component>> componentExtensions;

    /// Starts every listed extension in array order; InvalidCastException at an element that
    /// is not an extension (the elements before it were started), NullReferenceException at
    /// an empty one.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;

    REFLECT_DERIVED(ComponentExtensionGroup, engine::Behaviour, componentExtensions)
};
