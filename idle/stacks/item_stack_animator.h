// ItemStackAnimator: slides items that a stack just placed from where they were to their place in
// the stack over `animationTime` seconds of game time. An item that leaves its stack meanwhile is
// left where it is.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/exposed_list.h"
#include "idle/items/item.h"

class BaseItemStack;

class ItemStackAnimator : public engine::Behaviour {
public:
    /// Where a member of a stack should end up, in its parent's frame.
    struct ItemBlock {
        engine::Ref<Item> item;
        engine::Ref<BaseItemStack> stack;
        engine::Vector3 targetLocalPosition;
        engine::Vector3 targetLocalEuler;

        REFLECT_STRUCT(ItemStackAnimator::ItemBlock, item, stack, targetLocalPosition,
                       targetLocalEuler)
    };
    /// One running slide.
    struct AnimParameters {
        float time = 0.0f;
        engine::Vector3 startPos;
        engine::Vector3 startEuler;
        ItemBlock block;

        REFLECT_STRUCT(ItemStackAnimator::AnimParameters, time, startPos, startEuler, block)
    };

    float animationTime = 0.3f;
    /// Whether the rotation follows during the slide; otherwise it is (0, 0, 0) until arrival.
    bool canRotate = false;

    /// Starts moving `block.item` from its current local pose to the block's target.
    void Animate(const ItemBlock& block);
    /// The slides still running.
    int32_t RunningCount() const { return _anims.Count(); }

    void Update() override;

private:
    ExposedList<AnimParameters> _anims;

    REFLECT_DERIVED(ItemStackAnimator, engine::Behaviour, animationTime, canRotate)
};
