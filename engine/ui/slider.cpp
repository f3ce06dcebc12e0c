/*
 * Converts pointer positions into a value and the value into anchors. A press or drag goes through
 * UpdateDrag to a fraction of the track, then through SetNormalizedValue to Set, which limits the
 * value, stores it, refreshes the rectangles and notifies. Changes to the bounds or to rounding
 * send the current value through Set again.
 */
#include "engine/ui/slider.h"
#include "engine/core/game_object.h"

#include "engine/math/mathf.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

REFLECT_DEFINE(engine::Slider)

namespace engine {

float Slider::ClampValue(float value) const {
    float v = Mathf::Clamp(value, _minValue, _maxValue);
    if (_wholeNumbers) v = Mathf::Round(v);
    return v;
}

float Slider::Value() const { return _wholeNumbers ? Mathf::Round(_value) : _value; }

// The comparison uses the limited value, so setting 5 on a slider already at its maximum of 1 does
// nothing. The rectangles are updated before handlers run, so a handler sees them matching the new
// value.
void Slider::Set(float value, bool notify) {
    const float next = ClampValue(value);
    if (_value == next) return;
    _value = next;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(next);
}

float Slider::NormalizedValue() const {
    // An empty range has no meaningful fraction, so it reads as 0.
    if (Mathf::Approximately(_minValue, _maxValue)) return 0.0f;
    return Mathf::InverseLerp(_minValue, _maxValue, Value());
}

void Slider::SetNormalizedValue(float value) { SetValue(Mathf::Lerp(_minValue, _maxValue, value)); }

void Slider::SetMinValue(float value) {
    _minValue = value;
    Set(_value, true);
    // Set returns early when the value still fits, yet its fraction may have changed: a value of 5
    // goes from 0.5 to 0.25 when the maximum rises from 10 to 20. The other setters refresh for
    // the same reason.
    UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
    _maxValue = value;
    Set(_value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool value) {
    _wholeNumbers = value;
    Set(_value, true);
    UpdateVisuals();
}

void Slider::SetDirection(Direction direction) {
    _direction = direction;
    UpdateVisuals();
}

void Slider::SetFillRect(const Ref<RectTransform>& rect) {
    _fillRect = rect;
    UpdateVisuals();
}

void Slider::SetHandleRect(const Ref<RectTransform>& rect) {
    _handleRect = rect;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const int axis = Axis();
    const float n = NormalizedValue();
    if (RectTransform* fill = _fillRect.Get()) {
        Vector2 anchorMin = Vector2::Zero, anchorMax = Vector2::One;
        auto image = fill->GetComponent<Image>();
        // A filled image shows the fraction by itself and keeps its anchors at full size.
        // Otherwise the rectangle is resized: at 0.25 it spans 0 to 0.25, or 0.75 to 1 when
        // reversed.
        if (image && image->GetType() == Image::Type::Filled) {
            image->SetFillAmount(n);
        } else if (ReverseValue()) {
            anchorMin[axis] = 1.0f - n;
        } else {
            anchorMax[axis] = n;
        }
        fill->SetAnchorMin(anchorMin);
        fill->SetAnchorMax(anchorMax);
    }
    if (RectTransform* handle = _handleRect.Get()) {
        Vector2 anchorMin = Vector2::Zero, anchorMax = Vector2::One;
        // Equal anchors pin the handle to one point along the track, while it still stretches with
        // the parent across it.
        anchorMin[axis] = anchorMax[axis] = ReverseValue() ? 1.0f - n : n;
        handle->SetAnchorMin(anchorMin);
        handle->SetAnchorMax(anchorMax);
    }
}

RectTransform* Slider::ClickRect() const {
    if (_handleRect) {
        // The cast gives null for a parent that is not a RectTransform, and the search moves on to
        // the next candidate.
        if (auto* parent = dynamic_cast<RectTransform*>(_handleRect->ParentRaw())) return parent;
    }
    if (_fillRect) {
        if (auto* parent = dynamic_cast<RectTransform*>(_fillRect->ParentRaw())) return parent;
    }
    return RectTransformRaw();
}

bool Slider::MayDrag(const PointerEventData& eventData) const {
    return IsActive() && IsInteractable() &&
           eventData.button == PointerEventData::InputButton::Left;
}

void Slider::UpdateDrag(const PointerEventData& eventData, const Ref<Camera>& camera) {
    RectTransform* click = ClickRect();
    if (!click) return;
    const int axis = Axis();
    const Rect area = click->GetRect();
    // Keeps a zero or NaN size out of the division below.
    if (!(area.Size()[axis] > 0.0f)) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*click, eventData.position,
                                                                  camera, local))
        return;
    // Measures from the area's corner. In an area 200 wide starting at -100, a local x of -50
    // becomes 50, a fraction of 0.25, or 0.75 when reversed.
    local -= area.Position();
    const float v = Mathf::Clamp01((local - _offset)[axis] / area.Size()[axis]);
    SetNormalizedValue(ReverseValue() ? 1.0f - v : v);
}

void Slider::OnPointerDown(const PointerEvent& eventData) {
    if (!MayDrag(*eventData)) return;
    Selectable::OnPointerDown(eventData);
    // Cleared on each accepted press, or the grab point of an earlier one would shift this one.
    _offset = Vector2::Zero;
    const Ref<Camera> camera = eventData->PressEventCamera();
    // A press on the handle only remembers where it was grabbed, so the handle does not jump to
    // the pointer; a press elsewhere moves the value at once.
    if (_handleRect && RectTransformUtility::RectangleContainsScreenPoint(
                           *_handleRect, eventData->position, camera)) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(
                *_handleRect, eventData->position, camera, local))
            _offset = local;
    } else {
        UpdateDrag(*eventData, camera);
    }
}

void Slider::OnDrag(const PointerEvent& eventData) {
    // Checked on each event, so a slider that stops being interactable during a drag stops
    // following.
    if (!MayDrag(*eventData)) return;
    UpdateDrag(*eventData, eventData->PressEventCamera());
}

}  // namespace engine
