/*
 * Ties a component's enabled span to the layout system: enabling first secures a RectTransform,
 * then registers the component if it is also an ILayoutController, and disabling unregisters it.
 */
#include "engine/ui/ui_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

REFLECT_DEFINE(engine::UIBehaviour)

namespace engine {

RectTransform* UIBehaviour::RectTransformRaw() const {
    GameObject* go = Owner();
    if (!go) return nullptr;
    if (auto* rect = dynamic_cast<RectTransform*>(go->TransformRaw())) return rect;
    // This const call can thus change the object; later calls find the RectTransform by the cast
    // above.
    return go->AddComponent<RectTransform>().Get();
}

void UIBehaviour::EngineEnable() {
    RectTransformRaw();  // brings the RectTransform now rather than in the middle of a pass
    if (auto* controller = dynamic_cast<ILayoutController*>(this))
        LayoutRebuilder::Register(controller);
    Behaviour::EngineEnable();
}

void UIBehaviour::EngineDisable() {
    // The rebuilder was given a raw pointer, so registration needs this matching removal.
    if (auto* controller = dynamic_cast<ILayoutController*>(this))
        LayoutRebuilder::Unregister(controller);
    Behaviour::EngineDisable();
}

Ref<RectTransform> UIBehaviour::GetRectTransform() const {
    RectTransform* rect = RectTransformRaw();
    return rect ? Ref<RectTransform>(rect) : Ref<RectTransform>();
}

}  // namespace engine
