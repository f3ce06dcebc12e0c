/*
 * Forwards one start call to several behaviours, checking each just before starting it.
 */
#include "level/runtime/component_extension_group.h"

REFLECT_DEFINE(ComponentExtensionGroup)

void ComponentExtensionGroup::Start(const BaseComponent::InitArgs& initData) {
    for (const engine::Ref<engine::Component>& component : componentExtensions) {
        engine::Component* listed = component.Get();
        if (!listed) engine::ThrowNullReference();
        // The interface is no base of engine::Component, so reaching it takes a run-time
        // cross-cast.
        auto* extension = dynamic_cast<IComponentExtension*>(listed);
        if (!extension) engine::detail::ThrowInvalidCast();
        extension->Start(initData);
    }
}
