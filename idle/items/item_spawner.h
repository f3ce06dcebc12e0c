// ItemSpawner: keeps a stack topped up with random items from the level's pool: a first batch at
// the start of the level, then one item every `spawnCooldown` seconds of physics-step time while
// the stack has room.
#pragma once
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "idle/items/item.h"
#include "level/runtime/base_component.h"

class BaseItemStack;
class ItemPool;
class LevelPlayer;

class ItemSpawner : public engine::Behaviour, public IComponentExtension {
public:
    engine::Ref<BaseItemStack> stack;
    /// The templates to choose from, uniformly; an empty list spawns nothing (logged once).
    engine::Array<engine::Ref<Item>> itemReferences = nullptr;
    float spawnCooldown = 2.0f;
    int32_t startItemCount = 5;

    /// Spawns the first batch and starts the timer on the player's physics-step routines.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;

private:
    void SpawnLoop(bool completed);
    void SpawnItem();

    engine::Ref<LevelPlayer> _player;
    engine::Ref<ItemPool> _pool;
    bool _reportedEmpty = false;

    REFLECT_DERIVED(ItemSpawner, engine::Behaviour, stack, itemReferences, spawnCooldown,
                    startItemCount)
};
