/*
 * Fills a stack with random pooled items, first in a batch and then on a timer that re-arms itself
 * after each attempt. A full stack skips only that attempt, so refilling resumes once there is
 * room.
 */
#include "idle/items/item_spawner.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "idle/items/item_pool.h"
#include "idle/stacks/base_item_stack.h"
#include "level/runtime/level_player.h"

REFLECT_DEFINE(ItemSpawner)

void ItemSpawner::Start(const BaseComponent::InitArgs& initData) {
    _player = initData.player;
    _pool = ItemPool::Get(_player);
    // SpawnLoop adds the last item of the batch: a count of 5 spawns four here and one there, and
    // a count of 0 still spawns one.
    for (int32_t i = 0; i < startItemCount - 1; ++i) SpawnItem();
    SpawnLoop(true);
}

void ItemSpawner::SpawnLoop(bool completed) {
    if (!completed || !_player) return;
    SpawnItem();
    const engine::Ref<ItemSpawner> self(this);
    _player->FixedRoutineManager().DoRoutine(nullptr, spawnCooldown,
                                             [self](bool complete, const engine::Any&) {
                                                 if (self) self->SpawnLoop(complete);
                                             });
}

void ItemSpawner::SpawnItem() {
    if (!stack || stack->ItemCount() >= stack->maxCount) return;
    if (itemReferences.IsNull() || itemReferences.Length() == 0) {
        if (!_reportedEmpty)
            engine::Debug::LogError(GetGameObject()->Name() + " (" +
                                    engine::TypeOf<ItemSpawner>().Name() +
                                    "): item references must not be empty.");
        _reportedEmpty = true;
        return;
    }
    const int32_t index = engine::Random::Range(0, itemReferences.Length());
    const engine::Ref<Item> item = _pool->SpawnItem(itemReferences[index], _player->GetTransform(),
                                                    stack->GetTransform()->Position());
    // A refused item goes back to the pool, or it would stay in the level outside the stack.
    if (!stack->AddItem(item)) _pool->Recycle(item);
}
