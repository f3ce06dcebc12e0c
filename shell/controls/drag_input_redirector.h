// DragInputRedirector: hands a drag to another component when the drag starts in the chosen
// direction (horizontal when the first movement is wider than it is tall; ties count as
// vertical), switching a behaviour off for as long as the redirected drag lasts.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/event_handlers.h"

class DragInputRedirector : public engine::Behaviour,
                            public engine::IBeginDragHandler,
                            public engine::IDragHandler,
                            public engine::IEndDragHandler {
public:
    enum class RedirectCase { VerticalMove = 0, HorizontalMove = 1 };

    /// Receives the redirected drag events it handles.
    engine::Ref<engine::Component> targetComponent;
    /// Switched off while a redirected drag runs; may be none.
    engine::Ref<engine::Behaviour> componentToDisable;
    RedirectCase redirectCase = RedirectCase::VerticalMove;

    /// `targetComponent` as a T; false (with none) when it is not one.
    template <class T>
    [[nodiscard]] bool TryCastTarget(engine::Ref<T>& c) const {
        c = targetComponent.As<T>();
        return static_cast<bool>(c);
    }

    void OnBeginDrag(const engine::PointerEvent& eventData) override;
    void OnDrag(const engine::PointerEvent& eventData) override;
    void OnEndDrag(const engine::PointerEvent& eventData) override;

private:
    bool _redirectStarted = false;

    REFLECT_MEMBER_ENUM(RedirectCase, VerticalMove, HorizontalMove)
    REFLECT_DERIVED(DragInputRedirector, engine::Behaviour, targetComponent, componentToDisable,
                    redirectCase)
};
