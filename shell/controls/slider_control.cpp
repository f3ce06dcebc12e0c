/*
 * Converts a held pointer's place on the track into a value and poses the animator from it.
 * Pointer events pass through ToLocal and ToRatio to UpdateProgress, which stores the value and
 * calls UpdateAnimation. Release resets the value to 0, which poses the state at its midpoint,
 * 0.5. The canvas is looked up on first use, and a pointer conversion without one throws.
 */
#include "shell/controls/slider_control.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/ui/rect_transform_utility.h"

REFLECT_DEFINE(SliderControl)

bool SliderControl::Enabled() const { return group->Interactable(); }

void SliderControl::SetEnabled(bool enabled) {
    group->SetInteractable(enabled);
    if (!enabled) Release();
}

void SliderControl::Release() {
    _pressedId = c_noPointerId;
    _value = 0.0f;
    UpdateAnimation();
}

engine::Ref<engine::Canvas> SliderControl::Canvas() {
    if (!_canvas)
        _canvas = engine::Ref<engine::Canvas>(engine::Canvas::NearestLive(GetTransform().Get()));
    return _canvas;
}

engine::Vector2 SliderControl::ToLocal(const engine::PointerEvent& data) {
    const engine::Ref<engine::Canvas> canvas = Canvas();
    if (!canvas) engine::ThrowNullReference();
    engine::Vector2 local;
    // A pointer whose ray misses the track's plane reads as the track's origin.
    (void)engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
        *limits, data->position, canvas->WorldCamera(), local);
    return local;
}

float SliderControl::ToRatio(const engine::PointerEvent& data, float offsetRatio) {
    const engine::Vector2 local = ToLocal(data);
    const engine::Rect rect = limits->GetRect();
    const bool horizontal = direction == Direction::Horizontal;
    // The rectangle's minimum is subtracted because local coordinates are measured from the pivot.
    // On a track 200 wide with XMin -100, a local x of 50 gives 150, which is 0.75 of the width.
    const float along = horizontal ? local.x - rect.XMin() : local.y - rect.YMin();
    const float size = horizontal ? rect.width : rect.height;
    return engine::Mathf::Clamp01(along / size - (offsetRatio - 0.5f));
}

void SliderControl::UpdateProgress(const engine::PointerEvent& data) {
    _value = (ToRatio(data, _startRatio) - 0.5f) * 2.0f;
    UpdateAnimation();
}

void SliderControl::UpdateRatio(float ratio) {
    _value = (ratio - 0.5f) * 2.0f;
    UpdateAnimation();
}

void SliderControl::OnPointerDown(const engine::PointerEvent& eventData) {
    if (Pressed()) return;
    _pressedId = eventData->pointerId;
    if (offsetRelativeToTouchDown) {
        // An offset of 0.5 cancels the shift in ToRatio, so this is the plain place on the track.
        // In this mode a press at 0.3 followed by a drag to 0.5 gives 0.5 - (0.3 - 0.5) = 0.7, and
        // so a value of 0.4.
        _startRatio = ToRatio(eventData, 0.5f);
    } else {
        UpdateProgress(eventData);
    }
}

void SliderControl::OnDrag(const engine::PointerEvent& eventData) {
    if (eventData->pointerId != _pressedId) return;
    UpdateProgress(eventData);
}

void SliderControl::OnPointerUp(const engine::PointerEvent& eventData) {
    if (eventData->pointerId != _pressedId) return;
    Release();
}

// Posing again each frame also picks up a value set through SetValue, which does not touch the
// animator itself.
void SliderControl::Update() { UpdateAnimation(); }

void SliderControl::UpdateAnimation() {
    if (!animator || !animator->IsInitialized()) return;
    animator->Play(dragProgressAnimation, 0, _value * 0.5f + 0.5f);
    // A step of zero time applies the state chosen by Play without advancing it.
    animator->Update(0.0f);
    animator->SetSpeed(0.0f);
}
