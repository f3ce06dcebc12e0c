// Automatic layout. Layout elements report minimum, preferred and flexible sizes; layout
// controllers (groups for their children, self-controllers for themselves) set rectangles.
// A rebuild runs, from the topmost group down: horizontal sizes computed children first, then
// set parents first, then the same vertically. Every enabled controller's tree is rebuilt once
// per frame before LateUpdate (and in the input phase before pointer events), deterministically.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class RectTransform;

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    /// Sizes; a negative value means "no opinion".
    virtual float MinWidth() const = 0;
    virtual float PreferredWidth() const = 0;
    virtual float FlexibleWidth() const = 0;
    virtual float MinHeight() const = 0;
    virtual float PreferredHeight() const = 0;
    virtual float FlexibleHeight() const = 0;
    /// Among the elements of one object, the highest priority decides.
    virtual int32_t LayoutPriority() const = 0;
};

/// An element that reports only preferred sizes: no minimum, no flexible size, priority 0.
class PreferredSizeLayoutElement : public ILayoutElement {
public:
    ~PreferredSizeLayoutElement() override;
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float MinWidth() const override { return 0.0f; }
    float FlexibleWidth() const override { return -1.0f; }
    float MinHeight() const override { return 0.0f; }
    float FlexibleHeight() const override { return -1.0f; }
    int32_t LayoutPriority() const override { return 0; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

/// Sets the rectangles of its object's children.
class ILayoutGroup : public virtual ILayoutController {};
/// Sets its own object's rectangle.
class ILayoutSelfController : public virtual ILayoutController {};

/// An element that layout groups leave out.
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool IgnoreLayout() const = 0;
};

/// Which rectangle values a controller owns (kept for tools; nothing is locked headless).
enum class DrivenTransformProperties : uint32_t {
    None = 0,
    AnchoredPositionX = 1u << 1,
    AnchoredPositionY = 1u << 2,
    AnchoredPositionZ = 1u << 3,
    Rotation = 1u << 4,
    ScaleX = 1u << 5,
    ScaleY = 1u << 6,
    ScaleZ = 1u << 7,
    AnchorMinX = 1u << 8,
    AnchorMinY = 1u << 9,
    AnchorMaxX = 1u << 10,
    AnchorMaxY = 1u << 11,
    SizeDeltaX = 1u << 12,
    SizeDeltaY = 1u << 13,
    PivotX = 1u << 14,
    PivotY = 1u << 15,
    AnchoredPosition = AnchoredPositionX | AnchoredPositionY,
    AnchoredPosition3D = AnchoredPosition | AnchoredPositionZ,
    Scale = ScaleX | ScaleY | ScaleZ,
    AnchorMin = AnchorMinX | AnchorMinY,
    AnchorMax = AnchorMaxX | AnchorMaxY,
    Anchors = AnchorMin | AnchorMax,
    SizeDelta = SizeDeltaX | SizeDeltaY,
    Pivot = PivotX | PivotY,
};

constexpr DrivenTransformProperties operator|(DrivenTransformProperties a,
                                              DrivenTransformProperties b) {
    return static_cast<DrivenTransformProperties>(static_cast<uint32_t>(a) |
                                                  static_cast<uint32_t>(b));
}
constexpr DrivenTransformProperties operator&(DrivenTransformProperties a,
                                              DrivenTransformProperties b) {
    return static_cast<DrivenTransformProperties>(static_cast<uint32_t>(a) &
                                                  static_cast<uint32_t>(b));
}

/// Records which rectangles a controller drives and which of their values.
class DrivenRectTransformTracker {
public:
    void Add(const Object* driver, const Ref<RectTransform>& rect,
             DrivenTransformProperties properties);
    void Clear() { _entries.clear(); }
    int32_t Count() const { return static_cast<int32_t>(_entries.size()); }
    /// The properties recorded for `rect` (None when it is not driven).
    DrivenTransformProperties PropertiesOf(const RectTransform& rect) const;

private:
    struct Entry {
        const Object* driver;
        Ref<RectTransform> rect;
        DrivenTransformProperties properties;
    };
    std::vector<Entry> _entries;
};

class LayoutUtility {
public:
    /// Sizes of `rect` along axis 0 (horizontal) or 1 (vertical) from its live layout
    /// elements; 0 (flexible: 0) when it has none. The preferred size is at least the minimum.
    static float GetMinSize(const RectTransform& rect, int axis);
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static float GetMinWidth(const RectTransform& rect) { return GetMinSize(rect, 0); }
    static float GetPreferredWidth(const RectTransform& rect) { return GetPreferredSize(rect, 0); }
    static float GetFlexibleWidth(const RectTransform& rect) { return GetFlexibleSize(rect, 0); }
    static float GetMinHeight(const RectTransform& rect) { return GetMinSize(rect, 1); }
    static float GetPreferredHeight(const RectTransform& rect) { return GetPreferredSize(rect, 1); }
    static float GetFlexibleHeight(const RectTransform& rect) { return GetFlexibleSize(rect, 1); }
};

class LayoutRebuilder {
public:
    /// Asks for the layout of `rect`'s topmost group to be rebuilt at the next layout pass.
    static void MarkLayoutForRebuild(const RectTransform& rect);
    /// Rebuilds the layout of `rect` and below now.
    static void ForceRebuildLayoutImmediate(const RectTransform& rect);
    /// The layout pass: rebuilds the tree of every enabled layout controller (a request for a
    /// pass from inside one is served by the running pass).
    static void RebuildAll();

    /// Controllers register while enabled (UIBehaviour does it for its subclasses).
    static void Register(ILayoutController* controller);
    static void Unregister(ILayoutController* controller);
};

}  // namespace engine
