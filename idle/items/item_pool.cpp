/*
 * Shares one item pool per level player and moves instances out of it and back. Get stores a new
 * pool as a player extra, so later calls find the same one. SpawnItem stamps each instance with
 * its template, and Recycle files the spare under that stamp.
 */
#include "idle/items/item_pool.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "level/runtime/level_player.h"

REFLECT_DEFINE(ItemPool)

engine::Ref<ItemPool> ItemPool::Get(const engine::Ref<LevelPlayer>& player) {
    engine::Ref<ItemPool> pool;
    // An extra that holds an empty reference counts as missing, so a new pool is made.
    if (player->TryGetExtra(engine::Any(std::string(c_key)), pool) && pool) return pool;
    const engine::Ref<engine::GameObject> object = engine::GameObject::Create("item pool");
    pool = object->AddComponent<ItemPool>();
    object->GetTransform()->SetParent(player->GetTransform(), false);
    player->SetExtra(engine::Any(std::string(c_key)), engine::Any(pool));
    return pool;
}

engine::Ref<Item> ItemPool::SpawnItem(const engine::Ref<Item>& reference,
                                      const engine::Ref<engine::Transform>& parent,
                                      const engine::Vector3& localPosition) {
    return SpawnItem(reference, parent, localPosition, engine::Quaternion::Identity);
}

engine::Ref<Item> ItemPool::SpawnItem(const engine::Ref<Item>& reference,
                                      const engine::Ref<engine::Transform>& parent,
                                      const engine::Vector3& localPosition,
                                      const engine::Quaternion& localRotation) {
    const engine::Ref<Item> item = _pool.Pop(reference, parent);
    item->SetPrefabReference(reference);
    item->GetTransform()->SetLocalPositionAndRotation(localPosition, localRotation);
    return item;
}

void ItemPool::Recycle(const engine::Ref<Item>& item) {
    // Without a template there is no key to file the item under, so it is hidden but not reused.
    if (!item->PrefabReference()) {
        item->GetGameObject()->SetActive(false);
        return;
    }
    _pool.Push(item->PrefabReference(), item);
}
