// ItemCluster: an amount of money (or of any stackable items) as a bag of (item id, count) pairs
// over one item set, such as 120 of coin 0 and 3 of gem 2. Wallets hold one; prices, upgrade
// costs and money piles are ones. The pairs keep their insertion order and, when the bag is
// changed only through these operations, one pair per id. Removal never takes a count below 0
// and drops a pair that reaches exactly 0; additions never drop a pair (a negative addition may
// leave a count at 0 or below). Counts are held at the int range instead of wrapping.
//
// A bag made without a set (the default constructor) has no set and no list; every operation
// treats the missing list as empty and makes it when it has to store a pair.
#pragma once
#include <cstdint>

#include "engine/core/list.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/level_set.h"
#include "shell/economy/item_set.h"

class AGameContext;

class ItemCluster {
public:
    struct ItemContent {
        int32_t id = 0;
        int32_t count = 0;

        ItemContent() = default;
        ItemContent(int32_t id, int32_t count) : id(id), count(count) {}

        REFLECT_STRUCT(ItemCluster::ItemContent, id, count)
    };

    /// The set whose ids the bag counts.
    engine::Ref<ItemSet> set;
    engine::List<ItemContent> items = nullptr;

    /// No set and no list.
    ItemCluster() = default;
    /// An empty bag of `set`.
    explicit ItemCluster(engine::Ref<ItemSet> set) : set(std::move(set)), items() {}

    /// A writable view of the pairs: count, read and replace by position, no adding or
    /// removing.
    ListIndexer<ItemContent> Items();
    /// The count of the first pair of `id` with its position; 0 and -1 when there is none.
    int32_t GetCount(int32_t id, int32_t& index) const;
    int32_t GetCount(int32_t id) const;
    /// Whether this bag holds at least every count of `cluster`. False with `typeMismatch` set
    /// when the two bags are of different sets (a pair with count 0 or below is always held).
    bool Contains(const ItemCluster& cluster, bool& typeMismatch) const;
    /// Whether this bag holds at least `item.count` of `item.id`.
    bool Contains(const ItemContent& item) const;
    /// Refills the bag from the saved quantities of its (stackable) set in `context`'s progress:
    /// the pairs with quantity 1 or more, in the record's order. A saved id that the set no
    /// longer holds is left out with a warning.
    void UpdateFromItemSet(const AGameContext& context);
    /// Empties the bag (making the list when there is none).
    void Clear();
    /// Adds every pair of `cluster` in order (a new id is appended, also with a count of 0 or
    /// below); nothing, with `typeMismatch` set, for a bag of another set.
    void Add(const ItemCluster& cluster, bool& typeMismatch);
    /// Adds `amount` (which may be negative) to `itemId`, appending a pair when it is absent.
    void Add(int32_t itemId, int32_t amount);
    /// Removes every count of `cluster` when this bag holds them all; false, changing nothing,
    /// otherwise (with `typeMismatch` set for a bag of another set).
    [[nodiscard]] bool TryRemove(const ItemCluster& cluster, bool& typeMismatch);
    /// Removes `amount` of `itemId`; false, changing nothing, when the id is absent (also for an
    /// amount of 0) or holds less.
    [[nodiscard]] bool TryRemove(int32_t itemId, int32_t amount);
    [[nodiscard]] bool TryRemove(const ItemContent& item) { return TryRemove(item.id, item.count); }

    REFLECT(ItemCluster, set, items)

private:
    int32_t PairCount() const { return items.IsNull() ? 0 : items.Count(); }
    engine::List<ItemContent>& EnsureList();
};
