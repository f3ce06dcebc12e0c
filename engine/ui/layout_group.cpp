/*
 * Arranges child rectangles in a row, a column or a grid. The horizontal calculation collects the
 * participating children, and the later steps of the rebuild reuse that list, so it has to run
 * first. Each calculation stores minimum, preferred and flexible totals per axis, and the placing
 * step then compares them with the size the group really received. Positions are measured from the
 * left or top edge, and SetChildAlongAxis turns them into anchored positions, where y grows
 * upward.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/ui/rect_transform.h"

REFLECT_DEFINE(engine::RectOffset)
REFLECT_DEFINE(engine::LayoutGroup)
REFLECT_DEFINE(engine::HorizontalOrVerticalLayoutGroup)
REFLECT_DEFINE(engine::HorizontalLayoutGroup)
REFLECT_DEFINE(engine::VerticalLayoutGroup)
REFLECT_DEFINE(engine::GridLayoutGroup)

namespace engine {

namespace {

bool IgnoresLayout(const GameObject& go) {
    for (Component* c : go.Components()) {
        auto* ignorer = dynamic_cast<ILayoutIgnorer*>(c);
        // One live component that asks to be ignored is enough; a component that is not live has
        // no say.
        if (ignorer && c->IsLive() && ignorer->IgnoreLayout()) return true;
    }
    return false;
}

// Used for both anchors, so they meet in one point and the size delta of a child is its actual
// size.
constexpr Vector2 kTopLeft{0.0f, 1.0f};

}  // namespace

// Rebuilds the child list in sibling order, leaving out inactive and ignored objects as well as
// transforms that are not rectangles.
void LayoutGroup::CalculateLayoutInputHorizontal() {
    _children.clear();
    RectTransform* rect = RectTransformRaw();
    if (!rect) return;
    for (Transform* child : rect->ChildrenRaw()) {
        auto* r = dynamic_cast<RectTransform*>(child);
        GameObject* go = r ? r->Owner() : nullptr;
        if (go && go->ActiveInHierarchy() && !IgnoresLayout(*go)) _children.push_back(r);
    }
    // Cleared once here rather than per axis, so the entries of the horizontal and vertical
    // placing steps add up.
    _tracker.Clear();
}

// Totals include the padding. A negative flexible total means no opinion, as the grid uses it.
void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible,
                                        int axis) {
    _totalMin[axis] = totalMin;
    _totalPreferred[axis] = totalPreferred;
    _totalFlexible[axis] = totalFlexible;
}

// Reads the enum as a 3 by 3 table filled row by row, giving 0, 0.5 or 1. Value 5 has column 5 % 3
// = 2 and row 5 / 3 = 1, so it yields 1 horizontally and 0.5 vertically.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    const auto a = static_cast<int>(_childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Takes the content size without padding and returns its distance from the left or top edge. With
// 200 available, 10 of padding on each side, 100 required and centre alignment, the surplus is 80
// and the start is 10 + 40 = 50. A negative surplus moves the start the other way, so oversized
// content overflows according to the alignment.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float padding =
        static_cast<float>(axis == 0 ? _padding.Horizontal() : _padding.Vertical());
    const float available = RectTransformRaw()->GetRect().Size()[axis];
    const float surplus = available - (requiredSpaceWithoutPadding + padding);
    return static_cast<float>(axis == 0 ? _padding.left : _padding.top) +
           surplus * GetAlignmentOnAxis(axis);
}

// Moves the child but keeps its size, for groups that do not control this axis.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position) {
    _tracker.Add(this, Ref<RectTransform>(&child),
                 DrivenTransformProperties::Anchors |
                     (axis == 0 ? DrivenTransformProperties::AnchoredPositionX
                                : DrivenTransformProperties::AnchoredPositionY));
    child.SetAnchorMin(kTopLeft);
    child.SetAnchorMax(kTopLeft);
    Vector2 anchored = child.AnchoredPosition();
    const float size = child.SizeDelta()[axis];
    // The anchored position refers to the pivot, so the part of the size before it is added.
    // Position 10, size 40 and pivot 0.5 give 30 horizontally; vertically the sign flips and the
    // result is -30.
    anchored[axis] = axis == 0 ? position + size * child.Pivot()[axis]
                               : -position - size * (1.0f - child.Pivot()[axis]);
    child.SetAnchoredPosition(anchored);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position, float size) {
    _tracker.Add(this, Ref<RectTransform>(&child),
                 DrivenTransformProperties::Anchors |
                     (axis == 0 ? DrivenTransformProperties::AnchoredPositionX |
                                      DrivenTransformProperties::SizeDeltaX
                                : DrivenTransformProperties::AnchoredPositionY |
                                      DrivenTransformProperties::SizeDeltaY));
    child.SetAnchorMin(kTopLeft);
    child.SetAnchorMax(kTopLeft);
    Vector2 sizeDelta = child.SizeDelta();
    // Only this axis changes; the other keeps what its own pass wrote or what the child had.
    sizeDelta[axis] = size;
    child.SetSizeDelta(sizeDelta);
    Vector2 anchored = child.AnchoredPosition();
    anchored[axis] = axis == 0 ? position + size * child.Pivot()[axis]
                               : -position - size * (1.0f - child.Pivot()[axis]);
    child.SetAnchoredPosition(anchored);
}

// An uncontrolled child reports its current size as both minimum and preferred, so it neither
// shrinks nor grows by itself. Force expand still gives it a flexible share of at least 1, which
// enlarges its slot but not the child.
void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis, bool controlSize,
                                                 bool forceExpand, float& min, float& preferred,
                                                 float& flexible) const {
    if (!controlSize) {
        min = child.SizeDelta()[axis];
        preferred = min;
        flexible = 0.0f;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

// Along the group's direction the children add up; across it the largest one decides. Three
// children with a minimum of 20, spacing 5 and total padding 10 need 10 + 3 * 25 - 5 = 80 along
// it, but 10 + 20 = 30 across.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float padding =
        static_cast<float>(axis == 0 ? Padding().Horizontal() : Padding().Vertical());
    const bool controlSize = axis == 0 ? _controlWidth : _controlHeight;
    const bool forceExpand = axis == 0 ? _forceExpandWidth : _forceExpandHeight;
    float totalMin = padding, totalPreferred = padding, totalFlexible = 0.0f;
    // True for the height of a horizontal group and the width of a vertical one.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = RectChildren();
    for (RectTransform* child : children) {
        float min = 0, preferred = 0, flexible = 0;
        ChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + _spacing;
            totalPreferred += preferred + _spacing;
            totalFlexible += flexible;
        }
    }
    // The loop added a gap after each child, so the last one is taken back; an empty group added
    // none.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= _spacing;
        totalPreferred -= _spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Uses the same ChildSizes as CalcAlongAxis, so the slots agree with the totals stored there.
// Across the direction each child is fitted on its own; along it the children share the space in
// sequence.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const float size = RectTransformRaw()->GetRect().Size()[axis];
    const bool controlSize = axis == 0 ? _controlWidth : _controlHeight;
    const bool forceExpand = axis == 0 ? _forceExpandWidth : _forceExpandHeight;
    const float alignment = GetAlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = RectChildren();
    const size_t n = children.size();
    // Reversal changes only the visiting order: with three children, i = 0 picks child 2.
    auto childAt = [&](size_t i) -> RectTransform& { return *children[_reverse ? n - 1 - i : i]; };
    if (alongOtherAxis) {
        const float inner =
            size - static_cast<float>(axis == 0 ? Padding().Horizontal() : Padding().Vertical());
        for (size_t i = 0; i < n; ++i) {
            RectTransform& child = childAt(i);
            float min = 0, preferred = 0, flexible = 0;
            ChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
            // A flexible child may fill the inner space, others stop at their preferred size. With
            // inner 100, minimum 20 and preferred 60, the slot is 100 or 60. The minimum holds
            // even when the inner space is smaller.
            const float required = Mathf::Clamp(inner, min, flexible > 0.0f ? size : preferred);
            const float start = GetStartOffset(axis, required);
            if (controlSize) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                // The child keeps its size and is aligned within the slot: a child of 40 in a slot
                // of 100 moves by 30 when centred.
                SetChildAlongAxis(child, axis,
                                  start + (required - child.SizeDelta()[axis]) * alignment);
            }
        }
        return;
    }
    float position = static_cast<float>(axis == 0 ? Padding().left : Padding().top);
    float flexibleMultiplier = 0.0f;
    const float surplus = size - PreferredAxis(axis);
    const float totalFlexible = axis == 0 ? FlexibleWidth() : FlexibleHeight();
    if (surplus > 0.0f) {
        // With nobody to take the surplus, the whole block is aligned instead.
        if (totalFlexible == 0.0f) {
            const float padding =
                static_cast<float>(axis == 0 ? Padding().Horizontal() : Padding().Vertical());
            // GetStartOffset adds the padding itself, so it is removed from the preferred total
            // first.
            position = GetStartOffset(axis, PreferredAxis(axis) - padding);
        } else if (totalFlexible > 0.0f) {
            // Space per flexible unit: a surplus of 60 over a total of 3 gives 20, so a child with
            // 2 units grows by 40.
            flexibleMultiplier = surplus / totalFlexible;
        }
    }
    float minMaxLerp = 0.0f;
    const float totalMin = axis == 0 ? MinWidth() : MinHeight();
    // Skipped when both totals are equal, which would divide by zero. A size of 150 between 100
    // and 200 gives 0.5, so a child with minimum 20 and preferred 60 gets 40. Below the minimum
    // total the factor stays 0 and the children overflow.
    if (totalMin != PreferredAxis(axis))
        minMaxLerp = Mathf::Clamp01((size - totalMin) / (PreferredAxis(axis) - totalMin));
    for (size_t i = 0; i < n; ++i) {
        RectTransform& child = childAt(i);
        float min = 0, preferred = 0, flexible = 0;
        ChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        const float childSize =
            Mathf::Lerp(min, preferred, minMaxLerp) + flexible * flexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(child, axis, position, childSize);
        } else {
            SetChildAlongAxis(child, axis,
                              position + (childSize - child.SizeDelta()[axis]) * alignment);
        }
        // Advances by the slot, not by the child's own size, so uncontrolled children keep the
        // planned spacing.
        position += childSize + _spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    // Must come first, because CalcAlongAxis sums the child list that this call refills.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}

// Relies on the list collected by the horizontal calculation.
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }

int32_t GridLayoutGroup::CellsThatFit(int axis, float size) const {
    const float step = _cellSize[axis] + _spacing[axis];
    if (!(step > 0.0f)) return std::numeric_limits<int32_t>::max();
    const float padding =
        static_cast<float>(axis == 0 ? Padding().Horizontal() : Padding().Vertical());
    // Cells n need n * cell + (n - 1) * spacing, so adding one spacing lets the division use the
    // full step. For size 310, padding 20, cell 90 and spacing 10 this is about 300 / 100 = 3. The
    // 0.001 keeps rounding from losing a cell that fits exactly.
    const float fit = std::floor((size - padding + _spacing[axis] + 0.001f) / step);
    // Callers divide by the result, so it is at least 1; the negated test also catches NaN.
    if (!(fit >= 1.0f)) return 1;
    return fit >= static_cast<float>(std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::max()
               : static_cast<int32_t>(fit);
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const auto count = static_cast<int32_t>(RectChildren().size());
    int32_t minColumns = 1, preferredColumns = 1;
    if (_constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = _constraintCount;
    } else if (_constraint == Constraint::FixedRowCount) {
        // Division rounded up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns. _constraintCount
        // must not be zero.
        minColumns = preferredColumns = (count + _constraintCount - 1) / _constraintCount;
    } else {
        // Prefers a roughly square grid, 4 columns for 10 children, while the minimum stays at one
        // column.
        preferredColumns = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    const float padding = static_cast<float>(Padding().Horizontal());
    const float step = _cellSize.x + _spacing.x;
    // The last column has no gap after it, hence the subtraction: 3 columns of 90 with spacing 10
    // and padding 20 take 20 + 300 - 10 = 310.
    SetLayoutInputForAxis(padding + step * static_cast<float>(minColumns) - _spacing.x,
                          padding + step * static_cast<float>(preferredColumns) - _spacing.x, -1.0f,
                          0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const auto count = static_cast<int32_t>(RectChildren().size());
    int32_t minRows = 1;
    if (_constraint == Constraint::FixedColumnCount) {
        minRows = (count + _constraintCount - 1) / _constraintCount;
    } else if (_constraint == Constraint::FixedRowCount) {
        minRows = _constraintCount;
    } else {
        // Reads the width set by the horizontal pass, so calculating this earlier would count
        // columns for an outdated width.
        const int32_t columns = CellsThatFit(0, RectTransformRaw()->GetRect().width);
        minRows = (count + columns - 1) / columns;
    }
    const float space = static_cast<float>(Padding().Vertical()) +
                        (_cellSize.y + _spacing.y) * static_cast<float>(minRows) - _spacing.y;
    SetLayoutInputForAxis(space, space, -1.0f, 1);
}

// Axis 0 only sizes the cells. Axis 1 places them on both axes, because the arrangement can depend
// on the final height as well as the width.
void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const auto& children = RectChildren();
    const auto count = static_cast<int32_t>(children.size());
    if (axis == 0) {
        for (RectTransform* child : children) {
            _tracker.Add(this, Ref<RectTransform>(child),
                         DrivenTransformProperties::Anchors |
                             DrivenTransformProperties::AnchoredPosition |
                             DrivenTransformProperties::SizeDelta);
            child->SetAnchorMin(kTopLeft);
            child->SetAnchorMax(kTopLeft);
            child->SetSizeDelta(_cellSize);
        }
        return;
    }
    // Also protects the clamps below, whose upper bound would otherwise fall under their lower
    // bound of 1.
    if (count == 0) return;
    const Rect area = RectTransformRaw()->GetRect();
    int32_t columns = 1, rows = 1;
    if (_constraint == Constraint::FixedColumnCount) {
        columns = _constraintCount;
        rows = (count + columns - 1) / columns;
    } else if (_constraint == Constraint::FixedRowCount) {
        rows = _constraintCount;
        columns = (count + rows - 1) / rows;
    } else {
        columns = CellsThatFit(0, area.width);
        rows = CellsThatFit(1, area.height);
    }
    // Number of cells in one line before the next line starts, where a line is a row or a column
    // depending on the start axis.
    const int32_t perMainAxis = _startAxis == Axis::Horizontal ? columns : rows;
    const int32_t linesNeeded = (count + perMainAxis - 1) / perMainAxis;
    int32_t actualColumns = 1, actualRows = 1;
    if (_startAxis == Axis::Horizontal) {
        // Counts only the columns and rows in use, so alignment works on the visible block: 3
        // children in a grid with room for 5 columns are centred as 3.
        actualColumns = std::clamp(columns, 1, count);
        actualRows = std::clamp(rows, 1, linesNeeded);
    } else {
        actualRows = std::clamp(rows, 1, count);
        actualColumns = std::clamp(columns, 1, linesNeeded);
    }
    const Vector2 required{static_cast<float>(actualColumns) * _cellSize.x +
                               static_cast<float>(actualColumns - 1) * _spacing.x,
                           static_cast<float>(actualRows) * _cellSize.y +
                               static_cast<float>(actualRows - 1) * _spacing.y};
    const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    // The corner value splits into two flips: 1 mirrors x, 2 mirrors y and 3 mirrors both.
    const int cornerX = static_cast<int>(_startCorner) % 2,
              cornerY = static_cast<int>(_startCorner) / 2;
    for (int32_t i = 0; i < count; ++i) {
        // With 3 cells per line, child 5 lands at x 2, y 1 when rows fill first and at x 1, y 2
        // when columns do.
        int32_t x = _startAxis == Axis::Horizontal ? i % perMainAxis : i / perMainAxis;
        int32_t y = _startAxis == Axis::Horizontal ? i / perMainAxis : i % perMainAxis;
        // Mirrors within the used columns, so with 3 of them x 0 becomes 2 and an incomplete row
        // gathers at the right.
        if (cornerX == 1) x = actualColumns - 1 - x;
        if (cornerY == 1) y = actualRows - 1 - y;
        RectTransform& child = *children[static_cast<size_t>(i)];
        // Horizontal positions are written during the vertical step too; the tracker merges them
        // into the entry made for axis 0.
        SetChildAlongAxis(child, 0, start.x + (_cellSize.x + _spacing.x) * static_cast<float>(x),
                          _cellSize.x);
        SetChildAlongAxis(child, 1, start.y + (_cellSize.y + _spacing.y) * static_cast<float>(y),
                          _cellSize.y);
    }
}

}  // namespace engine
