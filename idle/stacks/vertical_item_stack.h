// VerticalItemStack: piles its members in one column above `startOffset`; when a member leaves,
// the others close the gap in key order.
#pragma once
#include <cstdint>

#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "idle/stacks/base_item_stack.h"
#include "idle/stacks/item_stack_animator.h"

class VerticalItemStack : public BaseItemStack {
public:
    engine::Vector3 startOffset;
    /// Height of one slot.
    float heightOffset = 1.0f;
    /// Where members are placed; required.
    engine::Ref<engine::Transform> itemParent;
    engine::Ref<ItemStackAnimator> animator;

    /// The base add, then the member goes on top of the pile. Without `itemParent` nothing is
    /// added: false, and the error is logged.
    [[nodiscard]] bool AddItem(const engine::Ref<Item>& item, int32_t& id) override;
    using BaseItemStack::AddItem;
    /// The base removal, then the remaining members take slots 0, 1, 2, ... in key order.
    [[nodiscard]] bool RemoveItem(const engine::Ref<Item>& item) override;

    /// Local position of height slot `slot`.
    engine::Vector3 SlotPosition(int32_t slot) const {
        return startOffset + engine::Vector3(0, heightOffset * static_cast<float>(slot), 0);
    }

private:
    void Place(const engine::Ref<Item>& item, int32_t slot);

    int32_t _orderedLastIndex = 0;

    REFLECT_DERIVED(VerticalItemStack, BaseItemStack, startOffset, heightOffset, itemParent,
                    animator)
};
