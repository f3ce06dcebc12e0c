/*
 * Sizes a rectangle from its own layout elements, one axis per call, by asking LayoutUtility for
 * the size and recording the driven axis in the tracker.
 */
#include "engine/ui/layout_element.h"

#include "engine/ui/rect_transform.h"

namespace engine {

void ContentSizeFitter::Fit(int axis, FitMode mode) {
    RectTransform* rect = RectTransformRaw();
    if (!rect || mode == FitMode::Unconstrained) return;
    _tracker.Add(
        this, Ref<RectTransform>(rect),
        axis == 0 ? DrivenTransformProperties::SizeDeltaX : DrivenTransformProperties::SizeDeltaY);
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                                : LayoutUtility::GetPreferredSize(*rect, axis);
    rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

void ContentSizeFitter::SetLayoutHorizontal() {
    _tracker.Clear();
    Fit(0, _horizontal);
}

// Does not clear the tracker, which would drop the width entry made by the horizontal call before
// it.
void ContentSizeFitter::SetLayoutVertical() { Fit(1, _vertical); }

}  // namespace engine
