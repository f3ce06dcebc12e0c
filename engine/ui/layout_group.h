// Layout groups place the active children of their object (those that do not ignore layout),
// in sibling order, inside the padding: in a row, in a column, or in a grid of fixed cells.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/vector.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_behaviour.h"
#include "engine/ui/ui_types.h"

namespace engine {

class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup {
public:
    const RectOffset& Padding() const { return _padding; }
    void SetPadding(const RectOffset& padding) { _padding = padding; }
    TextAnchor ChildAlignment() const { return _childAlignment; }
    void SetChildAlignment(TextAnchor alignment) { _childAlignment = alignment; }

    void CalculateLayoutInputHorizontal() override;
    float MinWidth() const override { return _totalMin.x; }
    float PreferredWidth() const override { return _totalPreferred.x; }
    float FlexibleWidth() const override { return _totalFlexible.x; }
    float MinHeight() const override { return _totalMin.y; }
    float PreferredHeight() const override { return _totalPreferred.y; }
    float FlexibleHeight() const override { return _totalFlexible.y; }
    int32_t LayoutPriority() const override { return 0; }

protected:
    /// The children that take part, gathered by CalculateLayoutInputHorizontal.
    const std::vector<RectTransform*>& RectChildren() const { return _children; }
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    /// Where content of `requiredSpaceWithoutPadding` starts along `axis` for the alignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float GetAlignmentOnAxis(int axis) const;
    float PreferredAxis(int axis) const { return _totalPreferred[axis]; }
    /// Anchors `child` to the top-left along `axis`, at `position` from the padding's edge.
    void SetChildAlongAxis(RectTransform& child, int axis, float position);
    void SetChildAlongAxis(RectTransform& child, int axis, float position, float size);
    DrivenRectTransformTracker _tracker;

private:
    RectOffset _padding;
    TextAnchor _childAlignment = TextAnchor::UpperLeft;
    std::vector<RectTransform*> _children;
    Vector2 _totalMin, _totalPreferred, _totalFlexible;

    REFLECT_DERIVED(LayoutGroup, UIBehaviour, SERIALIZED(_padding), SERIALIZED(_childAlignment))
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float Spacing() const { return _spacing; }
    void SetSpacing(float spacing) { _spacing = spacing; }
    /// Children share the extra space (their flexible size is at least 1); true by default.
    bool ChildForceExpandWidth() const { return _forceExpandWidth; }
    void SetChildForceExpandWidth(bool value) { _forceExpandWidth = value; }
    bool ChildForceExpandHeight() const { return _forceExpandHeight; }
    void SetChildForceExpandHeight(bool value) { _forceExpandHeight = value; }
    /// The group sets the children's sizes (from their layout sizes); true by default.
    bool ChildControlWidth() const { return _controlWidth; }
    void SetChildControlWidth(bool value) { _controlWidth = value; }
    bool ChildControlHeight() const { return _controlHeight; }
    void SetChildControlHeight(bool value) { _controlHeight = value; }
    bool ReverseArrangement() const { return _reverse; }
    void SetReverseArrangement(bool value) { _reverse = value; }

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void ChildSizes(RectTransform& child, int axis, bool controlSize, bool forceExpand, float& min,
                    float& preferred, float& flexible) const;

    float _spacing = 0.0f;
    bool _forceExpandWidth = true;
    bool _forceExpandHeight = true;
    bool _controlWidth = true;
    bool _controlHeight = true;
    bool _reverse = false;

    REFLECT_DERIVED(HorizontalOrVerticalLayoutGroup, LayoutGroup, SERIALIZED(_spacing),
                    SERIALIZED(_forceExpandWidth), SERIALIZED(_forceExpandHeight),
                    SERIALIZED(_controlWidth), SERIALIZED(_controlHeight), SERIALIZED(_reverse))
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }

    REFLECT_DERIVED(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }

    REFLECT_DERIVED(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    /// The corner the first cell takes, and the axis cells fill first.
    Corner StartCorner() const { return _startCorner; }
    void SetStartCorner(Corner corner) { _startCorner = corner; }
    Axis StartAxis() const { return _startAxis; }
    void SetStartAxis(Axis axis) { _startAxis = axis; }
    /// Size of every cell; (100, 100) by default.
    const Vector2& CellSize() const { return _cellSize; }
    void SetCellSize(const Vector2& size) { _cellSize = size; }
    const Vector2& Spacing() const { return _spacing; }
    void SetSpacing(const Vector2& spacing) { _spacing = spacing; }
    Constraint GetConstraint() const { return _constraint; }
    void SetConstraint(Constraint constraint) { _constraint = constraint; }
    /// Columns or rows of a fixed constraint; at least 1.
    int32_t ConstraintCount() const { return _constraintCount; }
    void SetConstraintCount(int32_t count) { _constraintCount = count > 1 ? count : 1; }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

private:
    void SetCellsAlongAxis(int axis);
    /// Cells that fit along `axis` in `size` (at least 1).
    int32_t CellsThatFit(int axis, float size) const;

    Corner _startCorner = Corner::UpperLeft;
    Axis _startAxis = Axis::Horizontal;
    Vector2 _cellSize{100.0f, 100.0f};
    Vector2 _spacing;
    Constraint _constraint = Constraint::Flexible;
    int32_t _constraintCount = 2;

    REFLECT_MEMBER_ENUM(Corner, UpperLeft, UpperRight, LowerLeft, LowerRight)
    REFLECT_MEMBER_ENUM(Axis, Horizontal, Vertical)
    REFLECT_MEMBER_ENUM(Constraint, Flexible, FixedColumnCount, FixedRowCount)
    REFLECT_DERIVED(GridLayoutGroup, LayoutGroup, SERIALIZED(_startCorner), SERIALIZED(_startAxis),
                    SERIALIZED(_cellSize), SERIALIZED(_spacing), SERIALIZED(_constraint),
                    SERIALIZED(_constraintCount))
};

}  // namespace engine
