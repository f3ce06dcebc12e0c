// LayoutElement overrides the layout sizes of its object (values below 0 are left to the other
// elements); ContentSizeFitter sizes its own rectangle to its minimum or preferred size.
#pragma once
#include <cstdint>

#include "engine/ui/layout.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

// Holds fixed sizes that LayoutProperty reads during a pass. The setters only store their value
// and request no rebuild, so a change shows when sizes are next read.
class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer {
public:
    /// Layout groups leave the object out.
    bool IgnoreLayout() const override { return _ignoreLayout; }
    void SetIgnoreLayout(bool value) { _ignoreLayout = value; }
    void SetMinWidth(float v) { _minWidth = v; }
    void SetMinHeight(float v) { _minHeight = v; }
    void SetPreferredWidth(float v) { _preferredWidth = v; }
    void SetPreferredHeight(float v) { _preferredHeight = v; }
    void SetFlexibleWidth(float v) { _flexibleWidth = v; }
    void SetFlexibleHeight(float v) { _flexibleHeight = v; }
    void SetLayoutPriority(int32_t priority) { _priority = priority; }

    // Nothing to calculate, as the sizes are plain fields.
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float MinWidth() const override { return _minWidth; }
    float PreferredWidth() const override { return _preferredWidth; }
    float FlexibleWidth() const override { return _flexibleWidth; }
    float MinHeight() const override { return _minHeight; }
    float PreferredHeight() const override { return _preferredHeight; }
    float FlexibleHeight() const override { return _flexibleHeight; }
    /// 1 by default, above the other elements.
    int32_t LayoutPriority() const override { return _priority; }

private:
    bool _ignoreLayout = false;
    // -1 passes the question on to other elements, whereas 0 is a real answer: at priority 1, a
    // minimum of 0 overrides a minimum of 40 at priority 0.
    float _minWidth = -1, _minHeight = -1, _preferredWidth = -1, _preferredHeight = -1;
    float _flexibleWidth = -1, _flexibleHeight = -1;
    int32_t _priority = 1;
};

// Being a self-controller, it runs before the groups on the same object, which then see the fitted
// size.
class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
public:
    // Unconstrained leaves the axis alone and out of the tracker.
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode HorizontalFit() const { return _horizontal; }
    void SetHorizontalFit(FitMode mode) { _horizontal = mode; }
    FitMode VerticalFit() const { return _vertical; }
    void SetVerticalFit(FitMode mode) { _vertical = mode; }

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    // The axis is 0 for width and 1 for height, and is cast directly to RectTransform::Axis.
    void Fit(int axis, FitMode mode);

    FitMode _horizontal = FitMode::Unconstrained;
    FitMode _vertical = FitMode::Unconstrained;
    // Restarted by SetLayoutHorizontal and extended by SetLayoutVertical, so the horizontal call
    // has to come first.
    DrivenRectTransformTracker _tracker;
};

}  // namespace engine
