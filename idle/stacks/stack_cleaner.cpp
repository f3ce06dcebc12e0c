/*
 * Empties a stack on a repeating timer. Start keeps the player, and StartRoutine schedules a wait
 * whose callback clears the stack and schedules the next one.
 */
#include "idle/stacks/stack_cleaner.h"

#include "engine/core/game_object.h"
#include "idle/items/item_pool.h"
#include "idle/stacks/base_item_stack.h"
#include "level/runtime/level_player.h"

REFLECT_DEFINE(StackCleaner)

void StackCleaner::Start(const BaseComponent::InitArgs& initData) {
    _player = initData.player;
    if (hasRoutine) StartRoutine();
}

void StackCleaner::StartRoutine() {
    if (!_player) return;
    // The handle is tested when the wait ends; once it is empty, the chain stops.
    const engine::Ref<StackCleaner> self(this);
    _player->RoutineManager().DoRoutine(nullptr, cooldown, [self](bool, const engine::Any&) {
        if (!self) return;
        self->Clear();
        self->StartRoutine();
    });
}

void StackCleaner::Clear() {
    if (!stack) return;
    const engine::Ref<ItemPool> pool = _player ? ItemPool::Get(_player) : engine::Ref<ItemPool>();
    stack->Items().ForEach([&](int32_t, const engine::Ref<Item>& member) {
        const engine::Ref<Item> item = member;  // the slot is cleared by the removal
        // A member the stack will not release stays in place and is not recycled.
        if (!stack->RemoveItem(item)) return;
        if (pool) {
            pool->Recycle(item);
        } else {
            item->GetGameObject()->SetActive(false);
        }
    });
}
