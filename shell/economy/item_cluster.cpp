/*
 * Keeps a bag of id and count pairs tied to one item set, and tests, adds and removes amounts. The
 * operations by id go through GetCount, a linear search that yields the first pair with that id.
 * Operations between two bags compare their sets first and report a difference through
 * typeMismatch, changing nothing in that case. UpdateFromItemSet replaces the contents with the
 * quantities held by the game progress.
 */
#include "shell/economy/item_cluster.h"

#include <cstdint>

#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/math/mathf.h"
#include "shell/context/game_context.h"

REFLECT_DEFINE(ItemCluster::ItemContent)
REFLECT_DEFINE(ItemCluster)

using engine::Mathf;

engine::List<ItemCluster::ItemContent>& ItemCluster::EnsureList() {
    if (items.IsNull()) items = engine::List<ItemContent>();
    return items;
}

ListIndexer<ItemCluster::ItemContent> ItemCluster::Items() { return {&EnsureList(), true}; }

int32_t ItemCluster::GetCount(int32_t id, int32_t& index) const {
    for (int32_t i = 0; i < PairCount(); ++i) {
        if (items[i].id == id) {
            index = i;
            return items[i].count;
        }
    }
    // An index of -1 tells a missing id apart from a pair whose count is 0, as both return 0.
    index = -1;
    return 0;
}

int32_t ItemCluster::GetCount(int32_t id) const {
    int32_t index = 0;
    return GetCount(id, index);
}

bool ItemCluster::Contains(const ItemCluster& cluster, bool& typeMismatch) const {
    // Lets the caller tell a bag of another set from one that merely asks for too much, since both
    // return false.
    typeMismatch = cluster.set != set;
    if (typeMismatch) return false;
    for (int32_t i = 0; i < cluster.PairCount(); ++i)
        if (!Contains(cluster.items[i])) return false;
    return true;
}

bool ItemCluster::Contains(const ItemContent& item) const {
    // A missing id counts as 0, so an item asking for 0 or less is contained even when the bag has
    // no pair for it.
    return GetCount(item.id) >= item.count;
}

void ItemCluster::UpdateFromItemSet(const AGameContext& context) {
    // Emptying comes first, so a throw below leaves the bag empty. It also creates the list if it
    // was null, which lets the loop add to items directly.
    Clear();
    if (!set) engine::ThrowNullReference();
    const auto progress = context.GameProgressValue();
    if (!progress) engine::ThrowNullReference();
    const auto record = progress->GetQuantityItemSet(*set);
    for (auto pairs = record->GetQuantityEnumerator(); pairs.MoveNext();) {
        const AGameProgress::Pair& pair = pairs.Current();
        if (!set->Find(pair.key)) {
            engine::Debug::LogWarning(engine::Format(
                "Saved item {0} of item set {1} is not in the set any more; it is left out.",
                pair.key, set->Name()));
            continue;
        }
        items.Add(ItemContent(pair.key, pair.quantity));
    }
}

void ItemCluster::Clear() { EnsureList().Clear(); }

void ItemCluster::Add(const ItemCluster& cluster, bool& typeMismatch) {
    typeMismatch = cluster.set != set;
    if (typeMismatch) return;
    // The count is taken first, so that a bag added to itself adds each pair once.
    const int32_t count = cluster.PairCount();
    for (int32_t i = 0; i < count; ++i) Add(cluster.items[i].id, cluster.items[i].count);
}

void ItemCluster::Add(int32_t itemId, int32_t amount) {
    int32_t index = -1;
    const int32_t held = GetCount(itemId, index);
    if (index < 0) {
        // The amount is stored as given, so zero or a negative amount also creates a pair.
        EnsureList().Add(ItemContent(itemId, amount));
    } else {
        items[index].count = Mathf::AddSaturated(held, amount);
    }
}

bool ItemCluster::TryRemove(const ItemCluster& cluster, bool& typeMismatch) {
    // The whole request is checked before anything is removed, so a shortfall in one item leaves
    // the bag as it was.
    if (!Contains(cluster, typeMismatch)) return false;
    // Handled apart because the loop below would remove pairs from the very list it is walking and
    // skip the ones that move up. Going backwards avoids that: a removal shifts only pairs already
    // visited.
    if (&cluster == this) {
        // Every positive count removes itself; the others stay.
        for (int32_t i = PairCount() - 1; i >= 0; --i)
            if (items[i].count >= 1) items.RemoveAt(i);
        return true;
    }
    for (int32_t i = 0; i < cluster.PairCount(); ++i) {
        const ItemContent& pair = cluster.items[i];
        // Contains accepts such pairs even without a match here, and subtracting a negative count
        // would add items.
        if (pair.count < 1) continue;
        int32_t index = -1;
        const int32_t held = GetCount(pair.id, index);
        if (index < 0) continue;  // a second pair of an id already removed
        if (held == pair.count) {
            items.RemoveAt(index);
        } else {
            items[index].count = held - pair.count;
        }
    }
    return true;
}

bool ItemCluster::TryRemove(int32_t itemId, int32_t amount) {
    int32_t index = -1;
    const int32_t held = GetCount(itemId, index);
    if (index < 0) return false;
    // Computed in 64 bits because a negative amount raises the count: 2,000,000,000 minus
    // -500,000,000 does not fit in 32 bits. With 5 held, removing 5 drops the pair, 3 leaves 2,
    // and 7 fails without a change.
    const int64_t left = static_cast<int64_t>(held) - amount;
    if (left < 0) return false;
    if (left == 0) {
        items.RemoveAt(index);
    } else {
        items[index].count = Mathf::ClampToInt(left);
    }
    return true;
}
