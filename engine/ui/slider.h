// Slider: a value between a minimum and a maximum, set by pressing or dragging along its track
// (the handle's parent, else the fill's parent, else the slider itself). The fill and handle
// rectangles follow the value through their anchors.
#pragma once
#include "engine/core/delegate.h"
#include "engine/math/vector.h"
#include "engine/ui/selectable.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    /// Raised with the new value when the value changes with notification.
    Action<float> onValueChanged;

    Ref<RectTransform> FillRect() const { return _fillRect; }
    void SetFillRect(const Ref<RectTransform>& rect);
    Ref<RectTransform> HandleRect() const { return _handleRect; }
    void SetHandleRect(const Ref<RectTransform>& rect);
    Direction GetDirection() const { return _direction; }
    void SetDirection(Direction direction);
    /// Changing a bound clamps the value again (notifying when it moves).
    float MinValue() const { return _minValue; }
    void SetMinValue(float value);
    float MaxValue() const { return _maxValue; }
    void SetMaxValue(float value);
    /// Values are rounded to whole numbers.
    bool WholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool value);
    float Value() const;
    /// Clamps (and rounds) `value`; notifies when the value changes.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    /// The value as a fraction of the range (0 for an empty range).
    float NormalizedValue() const;
    void SetNormalizedValue(float value);

    void OnPointerDown(const PointerEvent& eventData) override;
    void OnDrag(const PointerEvent& eventData) override;
    void OnInitializePotentialDrag(const PointerEvent& eventData) override {
        eventData->useDragThreshold = false;
    }

private:
    void Set(float value, bool notify);
    float ClampValue(float value) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData, const Ref<Camera>& camera);
    bool MayDrag(const PointerEventData& eventData) const;
    int Axis() const {
        return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft ? 0 : 1;
    }
    bool ReverseValue() const {
        return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom;
    }
    RectTransform* ClickRect() const;

    Ref<RectTransform> _fillRect;
    Ref<RectTransform> _handleRect;
    Direction _direction = Direction::LeftToRight;
    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    bool _wholeNumbers = false;
    float _value = 0.0f;
    Vector2 _offset;

    REFLECT_DERIVED(Slider, Selectable, SERIALIZED(_fillRect), SERIALIZED(_handleRect),
                    SERIALIZED(_minValue), SERIALIZED(_maxValue), SERIALIZED(_wholeNumbers),
                    SERIALIZED(_value))
};

}  // namespace engine
