// RectTransform: the Transform of user-interface objects. Its rectangle follows from the
// parent's rectangle through two anchors (fractions of the parent), a pivot (a fraction of its
// own rectangle) and the size difference from the anchored area. The local position is the
// stored truth: the anchored position is the pivot's offset from the anchor reference point
// (the anchors' box interpolated at the pivot), and changing a rectangle keeps the anchored
// positions of the children below it.
#pragma once
#include <array>
#include <string>

#include "engine/core/transform.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"

namespace engine {

class RectTransform : public Transform {
public:
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };

    /// Anchors as fractions of the parent's rectangle; (0.5, 0.5) both by default.
    const Vector2& AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(const Vector2& value);
    const Vector2& AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(const Vector2& value);
    /// The point the rectangle turns and scales about, as a fraction of it; (0.5, 0.5).
    const Vector2& Pivot() const { return _pivot; }
    void SetPivot(const Vector2& value);
    /// Size minus the size of the anchored area; (100, 100) by default.
    const Vector2& SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(const Vector2& value);
    /// The pivot relative to the anchor reference point.
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(const Vector2& value);
    Vector3 AnchoredPosition3D() const;
    void SetAnchoredPosition3D(const Vector3& value);
    /// Lower-left corner relative to the lower-left anchor; setting it keeps the other corner.
    Vector2 OffsetMin() const;
    void SetOffsetMin(const Vector2& value);
    /// Upper-right corner relative to the upper-right anchor; setting it keeps the other corner.
    Vector2 OffsetMax() const;
    void SetOffsetMax(const Vector2& value);

    /// The rectangle in local space: (-pivot × size, size).
    Rect GetRect() const;
    /// The parent's rectangle; zero when the parent is not a RectTransform (or there is none).
    Rect ParentRect() const;
    /// Corners in local space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    /// The same corners in world space.
    std::array<Vector3, 4> GetWorldCorners() const;

    /// Makes the size along `axis` equal `size` without moving the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    /// Anchors the rectangle to one parent edge, `inset` from it, with `size` along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

private:
    template <class F>
    void Change(F&& apply, const Vector2* newAnchoredPosition);
    Rect RectIn(const Rect& parentRect) const;
    Vector2 AnchorReference(const Rect& parentRect) const;
    void PlaceAt(const Vector2& anchoredPosition);
    static void NotifyDimensionsChanged(RectTransform& rect);

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100.0f, 100.0f};

    REFLECT_DERIVED(RectTransform, Transform, SERIALIZED(_anchorMin), SERIALIZED(_anchorMax),
                    SERIALIZED(_pivot), SERIALIZED(_sizeDelta))
};

/// A new active object carrying a RectTransform, under `parent` (local pose kept) when given.
Ref<RectTransform> CreateUIObject(const std::string& name, const Ref<Transform>& parent = nullptr);

}  // namespace engine
