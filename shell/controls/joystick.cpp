/*
 * Turns one pointer's press, drag and release into an axis and places the ring and knob to match.
 * OnPointerDown stores the pointer id and the origin, OnDrag derives the axis from the offset to
 * that origin, and OnPointerUp zeroes the axis and raises OnRelease. Positions are compared in the
 * joystick's own local space, which ToLocal reaches through the canvas, so a press without a
 * canvas throws. Awake must run before pointer events, because it stores the rectangle that
 * ToLocal dereferences.
 */
#include "shell/controls/joystick.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform_utility.h"

REFLECT_DEFINE(Joystick)

namespace {

engine::Ref<engine::RectTransform> RectOf(const engine::Canvas& canvas) {
    return canvas.GetGameObject()->GetComponent<engine::RectTransform>();
}

}  // namespace

void Joystick::Awake() {
    _rtr = GetRectTransform();
    UpdateVisibility();
}

engine::Ref<engine::Canvas> Joystick::Canvas() {
    // A miss is not remembered: while no canvas is found, each call searches again.
    if (_canvas) return _canvas;
    _canvas = engine::Ref<engine::Canvas>(engine::Canvas::NearestLive(GetTransform().Get()));
    if (_canvas && _canvas->Owner() == Owner() && !_canvas->WorldCamera())
        _canvas->SetWorldCamera(engine::Camera::Main());
    return _canvas;
}

engine::Vector2 Joystick::ToLocal(const engine::PointerEvent& eventData) {
    const engine::Ref<engine::Canvas> canvas = Canvas();
    if (!canvas) engine::ThrowNullReference();
    return engine::RectTransformUtility::ScreenPointToCanvasLocal(*_rtr, *RectOf(*canvas),
                                                                  eventData->position);
}

engine::Ray Joystick::WorldOriginRay() {
    const engine::Ref<engine::Canvas> canvas = Canvas();
    engine::Ref<engine::Camera> camera = canvas ? canvas->WorldCamera() : nullptr;
    if (!camera) camera = engine::Camera::Main();
    const engine::Vector3 p = _rtr->TransformPoint({_origin.x, _origin.y, 0.0f});
    if (!camera) return engine::Ray(p, {0.0f, 0.0f, -1.0f});
    const engine::Vector3 eye = camera->GetTransform()->Position();
    return engine::Ray(eye, p - eye);
}

void Joystick::SetVisualsEnabled(bool enabled) {
    if (enabled == _visualsEnabled) return;
    _visualsEnabled = enabled;
    UpdateVisibility();
}

engine::Vector3 Joystick::VisualCenter() const {
    const engine::Vector2 c = _origin + visualOffset;
    return {c.x, c.y, 0.0f};
}

void Joystick::OnPointerDown(const engine::PointerEvent& eventData) {
    if (_pressed) return;
    _pressed = true;
    _pointerId = eventData->pointerId;
    // Needs _pressed to be set already, since visuals that hide at rest are shown only during a
    // press. RefreshVisuals has to wait until the origin and axis below are reset, or it would
    // place them for the previous press.
    UpdateVisibility();
    _origin = ToLocal(eventData);
    _axis = engine::Vector2::Zero;
    RefreshVisuals();
    eventData->useDragThreshold = false;
}

void Joystick::OnDrag(const engine::PointerEvent& eventData) {
    if (!_pressed || eventData->pointerId != _pointerId) return;
    _isDragging = true;
    const engine::Vector2 pointer = ToLocal(eventData);
    const engine::Vector2 d = pointer - _origin;
    const float m = d.Magnitude();
    // A zero offset has no direction, and the division below would be by zero.
    if (m == 0.0f) return;
    const engine::Vector2 dir = d / m;
    // Puts the origin exactly followFingerRadius behind the finger on the same line. With a radius
    // of 150, a finger 200 to the right of an origin at x 0 moves the origin to x 50.
    if (m > followFingerRadius) _origin = pointer - dir * followFingerRadius;
    // The knob shows the axis of the previous drag event.
    RefreshVisuals();
    // Uses the distance measured before the origin moved. With radius 100, an offset of 50 gives
    // length 0.5 and an offset of 200 gives length 1.
    _axis = m > radius ? dir : dir * m / radius;
}

void Joystick::OnPointerUp(const engine::PointerEvent& eventData) {
    if (!_pressed || eventData->pointerId != _pointerId) return;
    _axis = engine::Vector2::Zero;
    _pressed = false;
    UpdateVisibility();
    const bool wasDragging = _isDragging;
    // Handlers run with Pressed already false and Axis zero, while IsDragging still holds its old
    // value until they return.
    OnRelease.Invoke(wasDragging);
    _isDragging = false;
}

void Joystick::RefreshVisuals() {
    const engine::Vector2 center = _origin + visualOffset;
    if (backgroundVisual) backgroundVisual->SetLocalPosition({center.x, center.y, 0.0f});
    if (thumbVisual) {
        // With radius 100, thumbMovementRate 0.5 and axis (1, 0), the knob sits 50 to the right of
        // the centre.
        const engine::Vector2 knob = center + _axis * (radius * thumbMovementRate);
        thumbVisual->SetLocalPosition({knob.x, knob.y, 0.0f});
    }
}

void Joystick::UpdateVisibility() {
    if (!visibleWhileResting) {
        ShowVisuals(_pressed && _visualsEnabled);
        return;
    }
    ShowVisuals(_visualsEnabled);
    if (!_visualsEnabled || !_pressed) {
        if (backgroundVisual) backgroundVisual->SetAnchoredPosition(visualsRestPosition);
        if (thumbVisual) thumbVisual->SetAnchoredPosition(visualsRestPosition);
    }
}

void Joystick::ShowVisuals(bool shown) {
    if (backgroundVisual) backgroundVisual->GetGameObject()->SetActive(shown);
    if (thumbVisual) thumbVisual->GetGameObject()->SetActive(shown);
}
