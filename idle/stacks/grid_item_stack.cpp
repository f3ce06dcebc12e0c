/*
 * Arranges members in layers of a box grid, using each item's key as its slot number. StackGrid
 * turns a key into column, layer and row and then into a centred position. AddItem lets the base
 * class assign the key first, then moves the item under the item parent and places it directly or
 * through the animator.
 */
#include "idle/stacks/grid_item_stack.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/transform.h"

REFLECT_DEFINE(GridItemStack)

engine::Vector3Int StackGrid::GetCoordinate(const engine::Vector2Int& bottomItemCount,
                                            int32_t index) {
    // Counts below 1 are raised to 1, which keeps the divisions below from dividing by zero.
    const int32_t columns = std::max(bottomItemCount.x, 1);
    const int32_t rows = std::max(bottomItemCount.y, 1);
    const int32_t perLayer = columns * rows;
    // For a 3 by 2 bottom, key 7 gives layer 1 with remainder 1: column 1, row 0.
    const int32_t layer = index / perLayer;
    const int32_t i = index % perLayer;
    return {i % columns, layer, i / columns};
}

engine::Vector3 StackGrid::GetPosition(const engine::Vector2Int& bottomItemCount,
                                       const engine::Vector3& gridDimension, int32_t index) {
    const engine::Vector3Int c = GetCoordinate(bottomItemCount, index);
    // Half the span is subtracted so that each layer is centred on the origin in x and z, while y
    // grows from 0. With 3 columns the middle is 1, giving offsets -1, 0 and 1 times the cell
    // width.
    const float midColumn = static_cast<float>(std::max(bottomItemCount.x - 1, 0)) / 2.0f;
    const float midRow = static_cast<float>(std::max(bottomItemCount.y - 1, 0)) / 2.0f;
    return {gridDimension.x * (static_cast<float>(c.x) - midColumn),
            gridDimension.y * static_cast<float>(c.y),
            gridDimension.z * (static_cast<float>(c.z) - midRow)};
}

bool GridItemStack::AddItem(const engine::Ref<Item>& item, int32_t& id) {
    id = -1;
    // Checked before the base class takes the item, so a missing parent leaves the stack
    // unchanged.
    if (!itemParent) {
        engine::Debug::LogError(Describe("item parent must be set."));
        return false;
    }
    if (!BaseItemStack::AddItem(item, id)) return false;
    // The new parent must be set before the placement, because the local position below is
    // relative to it.
    Reparent(item, itemParent);
    if (animator) {
        animator->Animate({item, engine::Ref<BaseItemStack>(this), GetPosition(id), GetEuler(id)});
    } else {
        item->GetTransform()->SetLocalPosition(GetPosition(id));
    }
    return true;
}
