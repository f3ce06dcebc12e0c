// Small layout helpers of the menus: a size fitter that never shrinks below a minimum (an
// absolute size and a share of the parent), a scaler that fits a rectangle into its parent or
// makes it cover the parent keeping its aspect, a graphic that draws nothing (an invisible
// pointer target), and the conversion of a screen point into a transform's local plane.
#pragma once
#include <cstdint>

#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {
class RectTransform;
class Transform;
}  // namespace engine

/// Sizes its own rectangle, per axis, to the larger of its preferred size, the minimum size and
/// the minimum share of the parent's size.
class ContentSizeFitterPlus : public engine::UIBehaviour, public engine::ILayoutSelfController {
public:
    enum class FitMode { Unconstrained = 0, PreferredSize = 1 };

    const engine::Vector2& MinSize() const { return _minSize; }
    /// Changing a minimum by less than 1e-5 changes nothing.
    void SetMinSize(const engine::Vector2& size);
    const engine::Vector2& MinSizeRatio() const { return _minSizeRatio; }
    void SetMinSizeRatio(const engine::Vector2& ratio);
    FitMode HorizontalFitMode() const { return _horizontalFitMode; }
    void SetHorizontalFitMode(FitMode mode);
    FitMode VerticalFitMode() const { return _verticalFitMode; }
    void SetVerticalFitMode(FitMode mode);
    /// The rectangle values this fitter drives.
    const engine::DrivenRectTransformTracker& Tracker() const { return _tracker; }

    /// The horizontal pass (it starts the tracking afresh), then the vertical one.
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnRectTransformDimensionsChange() override;

private:
    void FitAlongAxis(int axis);
    /// Asks for a layout pass while the fitter is active.
    void SetDirty();

    engine::Vector2 _minSize;
    engine::Vector2 _minSizeRatio;
    FitMode _horizontalFitMode = FitMode::Unconstrained;
    FitMode _verticalFitMode = FitMode::Unconstrained;
    engine::DrivenRectTransformTracker _tracker;

    REFLECT_MEMBER_ENUM(FitMode, Unconstrained, PreferredSize)
    REFLECT_DERIVED(ContentSizeFitterPlus, engine::UIBehaviour, SERIALIZED(_minSize),
                    SERIALIZED(_minSizeRatio), SERIALIZED(_horizontalFitMode),
                    SERIALIZED(_verticalFitMode))
};

/// Centres its rectangle in the parent and scales it uniformly to fit inside the parent or to
/// cover it, keeping its own size.
class UIAspectScaler : public engine::UIBehaviour {
public:
    enum class AspectMode { None = 0, FitInParent = 1, EnvelopeParent = 2 };

    AspectMode aspectMode() const { return _aspectMode; }
    void SetAspectMode(AspectMode mode);
    const engine::DrivenRectTransformTracker& Tracker() const { return _tracker; }

    void OnEnable() override;

protected:
    void OnRectTransformDimensionsChange() override;

private:
    void UpdateRect();

    AspectMode _aspectMode = AspectMode::None;
    engine::DrivenRectTransformTracker _tracker;
    bool _updating = false;

    REFLECT_MEMBER_ENUM(AspectMode, None, FitInParent, EnvelopeParent)
    REFLECT_DERIVED(UIAspectScaler, engine::UIBehaviour, SERIALIZED(_aspectMode))
};

/// A graphic that produces no geometry: a pointer target that shows nothing.
class NonDrawingGraphic : public engine::Graphic {
public:
    void SetVerticesDirty() override {}
    void SetMaterialDirty() override {}
    void Rebuild() override {}

    REFLECT_DERIVED(NonDrawingGraphic, engine::Graphic)
};

class UIExtensions {
public:
    /// Screen point `p` (pixels) as a point of `transform`'s local plane, through the canvas
    /// rectangle `canvasTransform`: the screen is mapped linearly onto the canvas rectangle.
    static engine::Vector2 ToLocal(const engine::Transform& transform,
                                   const engine::RectTransform& canvasTransform,
                                   const engine::Vector2& p);
};
