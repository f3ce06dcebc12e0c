// GridItemStack: shows its members in a grid centred on `itemParent`, layer over layer; a member
// keeps its cell until it leaves, and a new member takes the lowest free cell.
#pragma once
#include <cstdint>

#include "engine/math/vector.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/reflect.h"
#include "idle/stacks/base_item_stack.h"
#include "idle/stacks/item_stack_animator.h"

/// The centred grid of GridItemStack and MoneyItemStack.
struct StackGrid {
    /// Cell (column, layer, row) of key `index`.
    static engine::Vector3Int GetCoordinate(const engine::Vector2Int& bottomItemCount,
                                            int32_t index);
    /// Local position of key `index`: layers centred in x and z, rising in y.
    static engine::Vector3 GetPosition(const engine::Vector2Int& bottomItemCount,
                                       const engine::Vector3& gridDimension, int32_t index);
};

class GridItemStack : public BaseItemStack {
public:
    /// Cells per layer: x columns, y rows (each at least 1).
    engine::Vector2Int bottomItemCount{1, 1};
    /// Cell size: x, layer height, z.
    engine::Vector3 gridDimension = engine::Vector3::One;
    /// Where members are placed; required.
    engine::Ref<engine::Transform> itemParent;
    engine::Ref<ItemStackAnimator> animator;

    /// The base add, then the member is moved under `itemParent` to its cell (slid there with an
    /// animator). Without `itemParent` nothing is added: false, and the error is logged.
    [[nodiscard]] bool AddItem(const engine::Ref<Item>& item, int32_t& id) override;
    using BaseItemStack::AddItem;

    engine::Vector3Int GetCoordinate(int32_t index) const {
        return StackGrid::GetCoordinate(bottomItemCount, index);
    }
    engine::Vector3 GetPosition(int32_t index) const {
        return StackGrid::GetPosition(bottomItemCount, gridDimension, index);
    }
    engine::Vector3 GetEuler(int32_t index) const { return engine::Vector3::Zero; }

    REFLECT_DERIVED(GridItemStack, BaseItemStack, bottomItemCount, gridDimension, itemParent,
                    animator)
};
