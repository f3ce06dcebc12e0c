// SwipeNavigationControl: a swipe pad whose Input follows the held pointer's movement each
// frame (scaled by `sensitivity`), or pushes at `edgeInput` while the pointer is beyond an edge
// of `swipeArea`, smoothed frame-rate independently; it drops to zero at once on release.
#pragma once
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/rect_transform.h"
#include "shell/controls/pointer_control.h"

class SwipeNavigationControl : public PointerControl {
public:
    /// The input on an axis while the pointer is beyond that axis's edge of the area.
    float edgeInput = 5.0f;
    /// Input per unit of pointer movement in one frame.
    float sensitivity = 0.1f;
    /// The area whose edges push; set in the template.
    engine::Ref<engine::RectTransform> swipeArea;

    const engine::Vector2& Input() const { return _input; }

    void Awake() override;
    void Update() override;

private:
    engine::Vector2 _lastPointer;
    engine::Vector2 _input;

    REFLECT_DERIVED(SwipeNavigationControl, PointerControl, edgeInput, sensitivity, swipeArea)
};
