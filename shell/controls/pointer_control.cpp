/*
 * Captures one pointer at a time and offers its positions and camera rays to derived controls.
 * OnPointerDown keeps the pointer's id and its event object, the position getters read that event
 * while it is held, and Forget copies the positions out before dropping it. Awake finds the canvas
 * and rectangles that the coordinate conversions need, so it has to run before them. LateUpdate
 * closes the frame for IsDown and IsUp.
 */
#include "shell/controls/pointer_control.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform_utility.h"

REFLECT_DEFINE(PointerControl)

void PointerControl::Awake() {
    _canvas = engine::Ref<engine::Canvas>(engine::Canvas::NearestLive(GetTransform().Get()));
    _tr = GetTransform();
    if (_canvas) _canvasTr = _canvas->GetGameObject()->GetComponent<engine::RectTransform>();
    if (visual) visual->GetGameObject()->SetActive(false);
}

// Stored after the frame's Update calls, so that code running in Update can still see a press or
// release as new through IsDown and IsUp.
void PointerControl::LateUpdate() { _previousPressed = Pressed(); }

bool PointerControl::Enabled() const { return group->Interactable(); }

// Dereferences group without a check, so the canvas group has to be assigned, unlike the optional
// visual.
void PointerControl::SetEnabled(bool enabled) {
    group->SetInteractable(enabled);
    group->SetBlocksRaycasts(enabled);
    if (!enabled) Release();
}

void PointerControl::Release() { Forget(); }

engine::Ref<engine::Camera> PointerControl::Camera() const {
    if (!_canvas) engine::ThrowNullReference();
    const engine::Ref<engine::Camera> camera = _canvas->WorldCamera();
    return camera ? camera : engine::Camera::Main();
}

engine::Ray PointerControl::PointerRay() const {
    const engine::Vector2 p = ScreenPosition();
    return Camera()->ScreenPointToRay({p.x, p.y, 0.0f});
}

engine::Ray PointerControl::PressPointerRay() const {
    const engine::Vector2 p = ScreenPressPosition();
    return Camera()->ScreenPointToRay({p.x, p.y, 0.0f});
}

bool PointerControl::VisualEnabled() const {
    return visual && visual->GetGameObject()->ActiveSelf();
}

void PointerControl::SetVisualEnabled(bool enabled) {
    if (visual) visual->GetGameObject()->SetActive(enabled);
}

void PointerControl::OnPointerDown(const engine::PointerEvent& eventData) {
    // A second finger cannot take over: the first id stays until Forget clears it.
    if (Pressed()) return;
    _pressedId = eventData->pointerId;
    _lastEvent = eventData;
    eventData->useDragThreshold = false;
    ShowVisual(eventData->position);
}

void PointerControl::OnDrag(const engine::PointerEvent& eventData) {
    // Also rejects drags that arrive after a Release from code, because _pressedId then holds
    // c_noPointerId. The position itself is not stored here, as ScreenPosition reads it from the
    // event kept at the press.
    if (eventData->pointerId != _pressedId) return;
    if (visual) {
        const engine::Vector2 local = ToLocal(eventData->position);
        visual->SetLocalPosition({local.x, local.y, 0.0f});
    }
}

void PointerControl::OnPointerUp(const engine::PointerEvent& eventData) {
    if (eventData->pointerId != _pressedId) return;
    Forget();
    if (visual) visual->GetGameObject()->SetActive(false);
}

void PointerControl::Forget() {
    // The positions must be copied before the event is dropped, since ScreenPosition and
    // ScreenPressPosition fall back on these copies. Without a held event the older copies stay,
    // so calling Release twice does not lose them.
    if (_lastEvent) {
        _lastPosition = _lastEvent->position;
        _lastPressPosition = _lastEvent->pressPosition;
    }
    _lastEvent = nullptr;
    _pressedId = c_noPointerId;
}

void PointerControl::ShowVisual(const engine::Vector2& screen) {
    if (!visual) return;
    const engine::Vector2 local = ToLocal(screen);
    // Placed before it is activated, so that it does not appear at the spot where the previous
    // press left it.
    visual->SetLocalPosition({local.x, local.y, 0.0f});
    visual->GetGameObject()->SetActive(true);
}

engine::Vector2 PointerControl::ToLocal(const engine::Vector2& screen) const {
    if (!_canvasTr) engine::ThrowNullReference();
    return engine::RectTransformUtility::ScreenPointToCanvasLocal(*_tr, *_canvasTr, screen);
}

engine::Vector2 PointerControl::ScreenPosition() const {
    return _lastEvent ? _lastEvent->position : _lastPosition;
}

engine::Vector2 PointerControl::ScreenPressPosition() const {
    return _lastEvent ? _lastEvent->pressPosition : _lastPressPosition;
}
