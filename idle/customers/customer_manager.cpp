/*
 * Hands out and takes back a level's customers through a prefab cache, counting those in use and
 * those ever made.
 */
#include "idle/customers/customer_manager.h"

#include <algorithm>
#include <string>

#include "level/runtime/level_player.h"

std::shared_ptr<CustomerManager> CustomerManager::GetCache(const engine::Ref<LevelPlayer>& player) {
    const engine::Any key{std::string(c_key)};
    std::shared_ptr<CustomerManager> cache;
    if (player->TryGetExtra(key, cache) && cache) return cache;
    cache = std::make_shared<CustomerManager>();
    player->SetExtra(key, engine::Any(cache));
    return cache;
}

engine::Ref<BaseAI> CustomerManager::InstantiateAi(const engine::Ref<BaseAI>& reference,
                                                   const engine::Ref<LevelPlayer>& player) {
    const int32_t spares = _prefabCache.SpareCount(reference);
    // A template with spares was listed when its first instance was handed out, so the search is
    // needed only at zero spares.
    if (spares == 0 &&
        std::find(_templates.begin(), _templates.end(), reference) == _templates.end())
        _templates.push_back(reference);
    const engine::Ref<BaseAI> ai = _prefabCache.Pop(reference, player->GetTransform());
    // Reusing a spare lowers the count, say from 2 to 1; an unchanged count means a new instance.
    if (_prefabCache.SpareCount(reference) == spares) ++_made;  // no spare was taken
    ++_active;
    return ai;
}

int32_t CustomerManager::SpareCount() const {
    int32_t count = 0;
    for (const auto& reference : _templates) count += _prefabCache.SpareCount(reference);
    return count;
}

void CustomerManager::DestroyAi(const engine::Ref<BaseAI>& ai) {
    // Push goes first, so when it throws, the active count stays as it was.
    _prefabCache.Push(ai);
    --_active;
}
