// ItemPool: the level's store of item instances per template. Items taken from it are reused
// instances when there are any (activated again), new ones otherwise; recycled items are
// deactivated and kept. The pool lives on an object under the level player and never shrinks.
#pragma once
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/prefab_cache.h"
#include "idle/items/item.h"

class LevelPlayer;

class ItemPool : public engine::Behaviour {
public:
    /// The level-player extra under which the level's pool is kept.
    static constexpr const char* c_key = "gnr_itm_pll";

    /// The level's pool; made on an object "item pool" under the player when there is none.
    static engine::Ref<ItemPool> Get(const engine::Ref<LevelPlayer>& player);

    /// An instance of `reference` under `parent` at the local position, identity rotation.
    engine::Ref<Item> SpawnItem(const engine::Ref<Item>& reference,
                                const engine::Ref<engine::Transform>& parent,
                                const engine::Vector3& localPosition);
    /// An instance of `reference` under `parent` at the local pose, whose template is
    /// `reference`.
    engine::Ref<Item> SpawnItem(const engine::Ref<Item>& reference,
                                const engine::Ref<engine::Transform>& parent,
                                const engine::Vector3& localPosition,
                                const engine::Quaternion& localRotation);
    /// Takes `item` back as a spare of its template (deactivated); an item without a template is
    /// deactivated only.
    void Recycle(const engine::Ref<Item>& item);
    /// The spares kept for `reference`.
    int32_t SpareCount(const engine::Ref<Item>& reference) const {
        return _pool.SpareCount(reference);
    }

private:
    PrefabCache<Item> _pool{true, false};

    REFLECT_DERIVED(ItemPool, engine::Behaviour)
};
