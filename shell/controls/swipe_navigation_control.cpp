/*
 * Turns the held pointer's motion into a smoothed two-axis input once per frame. Update polls the
 * position that PointerControl keeps, picks a target for each axis and moves _input part of the
 * way towards it. It relies on _previousPressed, which the base class refreshes in LateUpdate, to
 * recognise the first frame of a press.
 */
#include "shell/controls/swipe_navigation_control.h"

#include "engine/core/time.h"
#include "engine/ui/rect_transform_utility.h"
#include "foundation/relays/math_extensions.h"

REFLECT_DEFINE(SwipeNavigationControl)

namespace {

constexpr float kInputRate = 0.2f;

/// The target on one axis: the edge input beyond the area, else the movement's share.
float Target(float inArea, float min, float max, float moved, float edgeInput, float sensitivity) {
    if (inArea < min) return -edgeInput;
    if (inArea > max) return edgeInput;
    return moved * sensitivity;
}

}  // namespace

void SwipeNavigationControl::Awake() {
    // The base version has to run first, because it finds _canvas.
    PointerControl::Awake();
    if (_canvas && !_canvas->WorldCamera()) _canvas->SetWorldCamera(engine::Camera::Main());
}

void SwipeNavigationControl::Update() {
    if (!Pressed()) {
        _input = engine::Vector2::Zero;
        return;
    }
    const engine::Vector2 p = PointerPosition();
    // Starts a new press with no movement, instead of measuring from where the last one ended.
    if (!_previousPressed) _lastPointer = p;
    const engine::Rect area = swipeArea->GetRect();
    // The position is converted a second time because the area's rectangle is in the area's own
    // local space, while p is in the control's.
    const engine::Vector2 a = engine::RectTransformUtility::ScreenPointToCanvasLocal(
        *swipeArea, *_canvasTr, ScreenPosition());
    const engine::Vector2 moved = p - _lastPointer;
    // The axes are independent: with edgeInput 5 and sensitivity 0.1, a pointer left of the area
    // that moved 20 up within its height gives (-5, 2).
    const engine::Vector2 target{
        Target(a.x, area.XMin(), area.XMax(), moved.x, edgeInput, sensitivity),
        Target(a.y, area.YMin(), area.YMax(), moved.y, edgeInput, sensitivity)};
    _lastPointer = p;
    _input += (target - _input) *
              MathExtensions::CalculateLerpAmount(kInputRate, engine::Time::DeltaTime());
}
