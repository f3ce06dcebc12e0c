/*
 * Slides items by linear blending between two local poses. Animate records the start time and
 * pose, and Update then writes blended poses until the time is up or the item has left its stack.
 * Callers reparent the item first, because start and target must share one parent's frame.
 */
#include "idle/stacks/item_stack_animator.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "idle/stacks/base_item_stack.h"

REFLECT_DEFINE(ItemStackAnimator)
REFLECT_DEFINE(ItemStackAnimator::ItemBlock)
REFLECT_DEFINE(ItemStackAnimator::AnimParameters)

void ItemStackAnimator::Animate(const ItemBlock& block) {
    const engine::Transform& transform = *block.item->GetTransform();
    _anims.Add(AnimParameters{engine::Time::TimeSeconds(), transform.LocalPosition(),
                              transform.LocalEulerAngles(), block});
}

void ItemStackAnimator::Update() {
    const float now = engine::Time::TimeSeconds();
    for (int32_t i = 0; i < _anims.Count();) {
        AnimParameters& anim = _anims.array[i];
        const ItemBlock& block = anim.block;
        // Index i stays put after a removal, so whatever record now sits in that slot is still
        // visited.
        if (!block.item || !(block.item->Container() == block.stack.AsObject())) {
            (void)_anims.RemoveFast(i);
            continue;
        }
        engine::Transform& transform = *block.item->GetTransform();
        const float elapsed = now - anim.time;
        // An animationTime of 0 ends here too, so the division below never sees it.
        if (elapsed >= animationTime) {
            transform.SetLocalPosition(block.targetLocalPosition);
            transform.SetLocalEulerAngles(block.targetLocalEuler);
            (void)_anims.RemoveFast(i);
            continue;
        }
        // With animationTime 0.3, 0.15 seconds in gives t = 0.5.
        const float t = elapsed / animationTime;
        transform.SetLocalPosition(anim.startPos + (block.targetLocalPosition - anim.startPos) * t);
        transform.SetLocalEulerAngles(canRotate ? anim.startEuler +
                                                      (block.targetLocalEuler - anim.startEuler) * t
                                                : engine::Vector3::Zero);
        ++i;
    }
}
