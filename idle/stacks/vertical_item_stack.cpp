/*
 * Keeps members in a gapless column. _orderedLastIndex is the next free height slot: an add uses
 * and advances it, and a removal recounts it while placing the rest.
 */
#include "idle/stacks/vertical_item_stack.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"

REFLECT_DEFINE(VerticalItemStack)

bool VerticalItemStack::AddItem(const engine::Ref<Item>& item, int32_t& id) {
    id = -1;
    if (!itemParent) {
        engine::Debug::LogError(Describe("item parent must be set."));
        return false;
    }
    if (!BaseItemStack::AddItem(item, id)) return false;
    Reparent(item, itemParent);
    Place(item, _orderedLastIndex++);
    return true;
}

bool VerticalItemStack::RemoveItem(const engine::Ref<Item>& item) {
    if (!BaseItemStack::RemoveItem(item)) return false;
    // Keys may have gaps but slots do not: after key 1 leaves 0, 1, 2, 3, keys 0, 2, 3 take slots
    // 0, 1, 2 and the next add gets slot 3.
    int32_t slot = 0;
    _items.ForEach([&](int32_t, const engine::Ref<Item>& member) { Place(member, slot++); });
    _orderedLastIndex = slot;
    return true;
}

void VerticalItemStack::Place(const engine::Ref<Item>& item, int32_t slot) {
    if (animator) {
        animator->Animate(
            {item, engine::Ref<BaseItemStack>(this), SlotPosition(slot), engine::Vector3::Zero});
    } else {
        item->GetTransform()->SetLocalPositionAndRotation(SlotPosition(slot),
                                                          engine::Quaternion::Identity);
    }
}
