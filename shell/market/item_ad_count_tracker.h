// ItemAdCountTracker: counts the rewarded adverts watched toward each item of a non-stackable
// catalogue and keeps the counts in the saved progress, as the quantity record stored under the
// catalogue's own asset name (beside its ownership record). It lives on the game context's
// object and is made on first request.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/dictionary.h"
#include "engine/reflect/reflect.h"
#include "shell/economy/item_set.h"

class AGameContext;

class ItemAdCountTracker : public engine::Behaviour {
public:
    /// The context extra under which the tracker is kept.
    static constexpr const char* c_key = "ad_count_tracker";

    /// The context's tracker, made on the context's object and kept as its extra on first use.
    static engine::Ref<ItemAdCountTracker> GetTracker(const engine::Ref<AGameContext>& context);
    /// The stackable copy of `set` (same asset name) whose quantities are the advert counts.
    /// InvalidOperationException for a stackable set.
    engine::Ref<ItemSet> Track(const engine::Ref<ItemSet>& set);
    /// The adverts watched toward `path`'s item (its default level before any).
    int32_t GetAdCount(const ItemSet::ItemPath& path);
    /// Adds `amount` to that count (held at the int range), then saves.
    void SetAdCount(const ItemSet::ItemPath& path, int32_t amount);

private:
    engine::Ref<AGameContext> _context;
    engine::Dictionary<std::string, engine::Ref<ItemSet>> adQuantities;

    REFLECT_DERIVED(ItemAdCountTracker, engine::Behaviour)
};
