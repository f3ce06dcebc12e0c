// CustomerManager: the level's pool of customers, kept as the level-player extra "aiChrCache".
// Customers taken from it are activated spare instances of their template, or new ones; customers
// given back are deactivated and kept for the next spawn.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/transform.h"
#include "foundation/pools/prefab_cache.h"
#include "idle/customers/base_ai.h"

class LevelPlayer;

class CustomerManager {
public:
    /// The level-player extra under which the pool is kept.
    static constexpr const char* c_key = "aiChrCache";

    /// The pool of `player`'s level, made on first use.
    static std::shared_ptr<CustomerManager> GetCache(const engine::Ref<LevelPlayer>& player);

    /// An instance of `reference` under the level player's transform, active.
    engine::Ref<BaseAI> InstantiateAi(const engine::Ref<BaseAI>& reference,
                                      const engine::Ref<LevelPlayer>& player);
    /// Takes `ai` back (deactivated) as a spare of the template it was made from;
    /// InvalidOperationException for an instance the pool did not hand out.
    void DestroyAi(const engine::Ref<BaseAI>& ai);

    /// The spare instances kept for `reference`.
    int32_t SpareCount(const engine::Ref<BaseAI>& reference) const {
        return _prefabCache.SpareCount(reference);
    }
    /// The spare instances kept for every template.
    int32_t SpareCount() const;
    /// The instances handed out and not yet given back.
    int32_t ActiveCount() const { return _active; }
    /// Every instance the pool ever made.
    int32_t MadeCount() const { return _made; }

private:
    PrefabCache<BaseAI> _prefabCache{true, true};
    std::vector<engine::Ref<BaseAI>> _templates;
    int32_t _active = 0;
    int32_t _made = 0;
};
