/*
 * Sizes or scales rectangles in answer to layout passes and dimension changes, and converts screen
 * points to local ones. The fitter's setters only mark the rectangle for rebuild; the new size is
 * worked out later, in the horizontal and then the vertical pass. The scaler has no such delay and
 * recomputes at once. Both record the values they drive in a tracker, which is cleared before it
 * is filled again.
 */
#include "shell/menus/ui_layout.h"

#include <algorithm>

#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"

REFLECT_DEFINE(ContentSizeFitterPlus)
REFLECT_DEFINE(UIAspectScaler)
REFLECT_DEFINE(NonDrawingGraphic)

namespace {

/// The single-precision square of 1e-5: a smaller change of a minimum is no change.
constexpr float kMinimumChange = 1e-10f;

float Along(const engine::Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

void ContentSizeFitterPlus::SetMinSize(const engine::Vector2& size) {
    // The comparison is with the last accepted size, so small steps are not lost for good: they
    // take effect once together they reach 1e-5.
    if ((size - _minSize).SqrMagnitude() < kMinimumChange) return;
    _minSize = size;
    SetDirty();
}

void ContentSizeFitterPlus::SetMinSizeRatio(const engine::Vector2& ratio) {
    if ((ratio - _minSizeRatio).SqrMagnitude() < kMinimumChange) return;
    _minSizeRatio = ratio;
    SetDirty();
}

void ContentSizeFitterPlus::SetHorizontalFitMode(FitMode mode) {
    if (mode == _horizontalFitMode) return;
    _horizontalFitMode = mode;
    SetDirty();
}

void ContentSizeFitterPlus::SetVerticalFitMode(FitMode mode) {
    if (mode == _verticalFitMode) return;
    _verticalFitMode = mode;
    SetDirty();
}

void ContentSizeFitterPlus::SetLayoutHorizontal() {
    // Cleared in this pass only. The vertical pass adds to the same tracker, and clearing there
    // would drop the horizontal entry.
    _tracker.Clear();
    FitAlongAxis(0);
}

void ContentSizeFitterPlus::SetLayoutVertical() { FitAlongAxis(1); }

void ContentSizeFitterPlus::FitAlongAxis(int axis) {
    engine::RectTransform* rect = RectTransformRaw();
    if (!rect) return;
    const engine::Ref<engine::RectTransform> handle(rect);
    const FitMode mode = axis == 0 ? _horizontalFitMode : _verticalFitMode;
    if (mode == FitMode::Unconstrained) {
        // The rectangle is still registered, but with no driven property, and its size on this
        // axis is left alone.
        _tracker.Add(this, handle, engine::DrivenTransformProperties::None);
        return;
    }
    _tracker.Add(this, handle,
                 axis == 0 ? engine::DrivenTransformProperties::SizeDeltaX
                           : engine::DrivenTransformProperties::SizeDeltaY);
    // The largest of the three wins: a preferred 80, a minimum of 100 and a ratio of 0.5 in a
    // parent 300 wide give max(80, 100, 150) = 150.
    const float size =
        std::max({engine::LayoutUtility::GetPreferredSize(*rect, axis), Along(_minSize, axis),
                  Along(_minSizeRatio, axis) * Along(rect->ParentRect().Size(), axis)});
    rect->SetSizeWithCurrentAnchors(static_cast<engine::RectTransform::Axis>(axis), size);
}

void ContentSizeFitterPlus::SetDirty() {
    if (!IsActive()) return;
    if (engine::RectTransform* rect = RectTransformRaw())
        engine::LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

void ContentSizeFitterPlus::OnEnable() { SetDirty(); }

void ContentSizeFitterPlus::OnDisable() {
    _tracker.Clear();
    // Asked for directly, since SetDirty does nothing when IsActive is false.
    if (engine::RectTransform* rect = RectTransformRaw())
        engine::LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

void ContentSizeFitterPlus::OnRectTransformDimensionsChange() { SetDirty(); }

void UIAspectScaler::SetAspectMode(AspectMode mode) {
    if (mode == _aspectMode) return;
    _aspectMode = mode;
    UpdateRect();
}

void UIAspectScaler::OnEnable() { UpdateRect(); }

void UIAspectScaler::OnRectTransformDimensionsChange() { UpdateRect(); }

// Centring the rectangle may change its dimensions, which calls back here: that call is served
// by the running one.
void UIAspectScaler::UpdateRect() {
    engine::RectTransform* rect = RectTransformRaw();
    if (!rect || _updating) return;
    _updating = true;
    // This runs for None too, so switching to None gives up the driven values. The anchors,
    // position and scale then stay as last set.
    _tracker.Clear();
    if (_aspectMode != AspectMode::None) {
        using engine::DrivenTransformProperties;
        _tracker.Add(this, engine::Ref<engine::RectTransform>(rect),
                     DrivenTransformProperties::AnchoredPosition |
                         DrivenTransformProperties::Anchors | DrivenTransformProperties::Scale);
        // Both anchors go to the parent's centre before the size is read below, because a
        // rectangle with stretched anchors takes its size from the parent.
        rect->SetAnchorMin(engine::Vector2(0.5f, 0.5f));
        rect->SetAnchorMax(engine::Vector2(0.5f, 0.5f));
        rect->SetAnchoredPosition(engine::Vector2::Zero);
        const engine::Vector2 own = rect->GetRect().Size();
        const engine::Vector2 parent = rect->ParentRect().Size();
        // A 200 by 100 rectangle in a 400 by 400 parent has ratios 2 and 4. FitInParent takes 2
        // and shows it at 400 by 200; EnvelopeParent takes 4 and shows it at 800 by 400.
        const float rx = parent.x / own.x;
        const float ry = parent.y / own.y;
        const float scale =
            _aspectMode == AspectMode::FitInParent ? std::min(rx, ry) : std::max(rx, ry);
        rect->SetLocalScale(engine::Vector3(scale, scale, scale));
    }
    _updating = false;
}

engine::Vector2 UIExtensions::ToLocal(const engine::Transform& transform,
                                      const engine::RectTransform& canvasTransform,
                                      const engine::Vector2& p) {
    const engine::Rect canvas = canvasTransform.GetRect();
    // With a canvas rectangle starting at x -400 and 800 wide, pixel 1200 of a 1600 pixel screen
    // becomes -400 + 0.75 * 800 = 200.
    const engine::Vector2 q(
        canvas.x + p.x / static_cast<float>(engine::Screen::Width()) * canvas.width,
        canvas.y + p.y / static_cast<float>(engine::Screen::Height()) * canvas.height);
    if (&transform == &canvasTransform) return q;
    // Other transforms are reached through world space, from the canvas plane at z 0; the
    // resulting local z is dropped.
    const engine::Vector3 world = canvasTransform.TransformPoint(engine::Vector3(q.x, q.y, 0.0f));
    const engine::Vector3 local = transform.InverseTransformPoint(world);
    return {local.x, local.y};
}
