/*
 * Passes a drag on in three steps. OnBeginDrag decides once whether the drag is redirected and
 * records that in _redirectStarted, and OnDrag and OnEndDrag do nothing unless that flag is set.
 */
#include "shell/controls/drag_input_redirector.h"

#include <cmath>

REFLECT_DEFINE(DragInputRedirector)

void DragInputRedirector::OnBeginDrag(const engine::PointerEvent& eventData) {
    const bool horizontal = std::abs(eventData->delta.x) > std::abs(eventData->delta.y);
    // With redirectCase VerticalMove, a first delta of (3, 8) goes on and (8, 3) returns here,
    // leaving componentToDisable untouched.
    if (horizontal != (redirectCase == RedirectCase::HorizontalMove)) return;
    if (componentToDisable) componentToDisable->SetEnabled(false);
    _redirectStarted = true;
    engine::Ref<engine::IBeginDragHandler> target;
    if (TryCastTarget(target)) target->OnBeginDrag(eventData);
}

void DragInputRedirector::OnDrag(const engine::PointerEvent& eventData) {
    if (!_redirectStarted) return;
    engine::Ref<engine::IDragHandler> target;
    if (TryCastTarget(target)) target->OnDrag(eventData);
}

void DragInputRedirector::OnEndDrag(const engine::PointerEvent& eventData) {
    if (!_redirectStarted) return;
    _redirectStarted = false;
    engine::Ref<engine::IEndDragHandler> target;
    if (TryCastTarget(target)) target->OnEndDrag(eventData);
    if (componentToDisable) componentToDisable->SetEnabled(true);
}
