/*
 * Evaluates rules into item paths and deals those paths out. Building a selector fills one static
 * scratch set per rule set in turn and copies it, in insertion order, into that rule set's own
 * list. Select then removes paths from these lists while a cursor circles over them. Duplicates
 * are dropped only within a rule set, so a path admitted by two rule sets can be dealt twice. The
 * name map is separate state and follows `sets` only when Reinitialize runs.
 */
#include "shell/economy/item_group_data.h"

#include "engine/base/errors.h"
#include "engine/core/random.h"
#include "shell/context/game_context.h"

REFLECT_DEFINE(ItemGroupData::Rule)
REFLECT_DEFINE(ItemGroupData::RuleSet)
REFLECT_DEFINE(ItemGroupData)

ItemGroupData::PathSet ItemGroupData::s_availableItemCache;

namespace {

/// Calls `f(id)` for every item of `rule`'s set that the rule admits, in ascending id order.
template <class F>
void ForEachRuleMatch(const ItemGroupData::Rule& rule, F&& f) {
    // Dereferenced without a test, so callers must have made sure that the rule has a set.
    const ItemSet& set = *rule.set;
    if (!set.items) return;
    for (auto keys = set.items->GetKeyEnumerator(); keys.MoveNext();) {
        const int32_t id = keys.Current();
        if (rule.label >= 0) {
            const std::shared_ptr<ItemSet::Item>& item = (*set.items)[id];
            const float held = item ? item->GetValueSafe(rule.label, 0.0f) : 0.0f;
            // The comparison is exact: value 2 admits an item holding 2.0 but not 2.5. Because a
            // null item or a short value row reads as 0, a rule with value 0 admits those too.
            if (held != rule.value) continue;
        }
        f(id);
    }
}

}  // namespace

// --- Rules ---------------------------------------------------------------------------------

bool ItemGroupData::Rule::UpdateAvailableItems(const AGameContext& context, PathSet& items) const {
    if (!set) return false;
    // A stackable set can be drawn from however many the player holds, so the progress is not
    // consulted.
    if (set->stackable) {
        ForEachRuleMatch(*this, [&](int32_t id) { (void)items.Add({set, id}); });
        return true;
    }
    const auto progress = context.GameProgressValue();
    if (!progress) engine::ThrowNullReference();
    const auto owned = progress->GetItemSet(*set);
    ForEachRuleMatch(*this, [&](int32_t id) {
        if (!owned->HasItem(id)) (void)items.Add({set, id});
    });
    return true;
}

// The container is passed by value but only points at the caller's set or list, so additions land
// there.
void ItemGroupData::Rule::GetAllItemsDirect(Container<ItemSet::ItemPath> items) const {
    if (!set) engine::ThrowNullReference();
    ForEachRuleMatch(*this, [&](int32_t id) { items.Add({set, id}); });
}

bool ItemGroupData::Rule::InternalGetAllItems(Container<ItemSet::ItemPath> items) const {
    if (!set) return false;
    GetAllItemsDirect(items);
    return true;
}

bool ItemGroupData::RuleSet::UpdateAvailableItems(const AGameContext& context,
                                                  PathSet& items) const {
    // A missing array fails, whereas an empty one passes through the loop and succeeds with
    // nothing added.
    if (rules.IsNull()) return false;
    for (int32_t i = 0; i < rules.Length(); ++i)
        if (!rules[i].UpdateAvailableItems(context, items)) return false;
    return true;
}

void ItemGroupData::RuleSet::GetAllItems(engine::List<ItemSet::ItemPath>& items) const {
    if (rules.IsNull()) return;
    for (int32_t i = 0; i < rules.Length(); ++i)
        if (!rules[i].InternalGetAllItems(items)) return;
}

// --- Selector ------------------------------------------------------------------------------

int32_t ItemGroupData::RandomSelector::AvailableCount() const {
    int32_t count = 0;
    for (const PathList& list : _paths) count += list.Count();
    return count;
}

ItemSet::ItemPath ItemGroupData::RandomSelector::Select(int32_t) {
    const auto setCount = static_cast<int32_t>(_paths.size());
    // At most one full round, so empty lists are skipped and the loop still ends when all are
    // empty.
    for (int32_t tries = 0; tries < setCount; ++tries) {
        // Advancing comes before use, so `_setIndex` rests on the rule set tried last. With 3 rule
        // sets, 2 becomes 3 and wraps to 0.
        if (++_setIndex >= setCount) _setIndex = 0;
        PathList& list = _paths[static_cast<size_t>(_setIndex)];
        if (list.Count() == 0) continue;
        // The mode is read from the pool at pick time, while the lists were sized when the
        // selector was built; both are indexed alike, so `sets` must keep its length and order
        // while selectors are in use.
        if (_selector->sets[_setIndex].selectMode == SelectMode::FirstAvailable) {
            ItemSet::ItemPath taken = list[0];
            list.RemoveAt(0);
            return taken;
        }
        const int32_t position = engine::Random::Range(0, list.Count());
        ItemSet::ItemPath taken = list[position];
        // The last path fills the gap, so nothing has to shift; order does not matter to a random
        // pick. Taking position 1 of A, B, C, D returns B and leaves A, D, C.
        const int32_t last = list.Count() - 1;
        list[position] = list[last];
        list.RemoveAt(last);
        return taken;
    }
    throw engine::Exception("Not enough element left.");
}

// --- Pool ----------------------------------------------------------------------------------

engine::Ref<ItemGroupData> ItemGroupData::Create(engine::Array<RuleSet> sets) {
    engine::Ref<ItemGroupData> group = engine::Object::Create<ItemGroupData>();
    group->sets = std::move(sets);
    // A pool made here is not read from storage, so OnAfterDeserialize does not build its name
    // map.
    group->Reinitialize();
    return group;
}

void ItemGroupData::Reinitialize() {
    _itemSets.Clear();
    if (sets.IsNull()) return;
    for (int32_t s = 0; s < sets.Length(); ++s) {
        const engine::Array<Rule>& rules = sets[s].rules;
        if (rules.IsNull()) continue;
        for (int32_t r = 0; r < rules.Length(); ++r)
            if (rules[r].set) (void)_itemSets.TryAdd(rules[r].set->Name(), rules[r].set);
    }
}

bool ItemGroupData::TryGetItemSet(const std::string& name, engine::Ref<ItemSet>& set) const {
    return _itemSets.TryGetValue(name, set);
}

ItemGroupData::RandomSelector ItemGroupData::NewRandomSelector(const AGameContext& context,
                                                               int32_t startIndex) {
    const int32_t setCount = sets.LengthOrZero();
    if (startIndex > setCount) engine::ThrowArgumentOutOfRange("startIndex");
    RandomSelector selector;
    selector._selector = engine::RefTo(this);
    // Stored one step back because Select advances first: 0 is kept as -1. With 3 rule sets, a
    // `startIndex` of 3 is kept as 2 and wraps to rule set 0. A random start needs no such shift.
    selector._setIndex = startIndex < 0 ? engine::Random::Range(0, setCount) : startIndex - 1;
    selector._paths.resize(static_cast<size_t>(setCount));
    for (int32_t k = 0; k < setCount; ++k) {
        // Emptied for each rule set, so that one rule set's matches neither leak into the next
        // list nor suppress the same path there.
        s_availableItemCache.Clear();
        // What a rule set gathered before a failing rule stays in its list.
        (void)sets[k].UpdateAvailableItems(context, s_availableItemCache);
        engine::List<ItemSet::ItemPath>& paths = selector._paths[static_cast<size_t>(k)].paths;
        for (const ItemSet::ItemPath& path : s_availableItemCache.InOrder()) paths.Add(path);
    }
    // Releases the set references that the static cache would otherwise hold until the next build.
    s_availableItemCache.Clear();
    return selector;
}
