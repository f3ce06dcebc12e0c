/*
 * Keeps the player's progress in memory: owned items, item quantities, money and the rule for
 * unlocking levels. Item records are made on first request and handed out as shared pointers to
 * what the maps hold, so a caller's change lands in the progress record itself. An item set takes
 * one of two paths by its stackable flag, and each path fills its record from the items' default
 * levels. ResetAllData clears the maps, so records fetched earlier are detached from the progress
 * and have to be fetched again.
 */
#include "shell/context/game_progress.h"

#include <algorithm>

#include "engine/core/text_format.h"
#include "engine/math/mathf.h"
#include "shell/context/game_context.h"
#include "shell/economy/item_set.h"

REFLECT_DEFINE(LevelResult)
REFLECT_DEFINE(AGameProgress::ItemSetData)
REFLECT_DEFINE(AGameProgress::Pair)
REFLECT_DEFINE(AGameProgress::QuantityItemSetData)
REFLECT_DEFINE(AGameProgress)

namespace {

/// Calls `f(id, item)` for every item of `set` whose default level is 1 or more, in key order.
template <class F>
void ForEachDefaultItem(const ItemSet& set, F&& f) {
    if (!set.items) return;
    for (auto keys = set.items->GetKeyEnumerator(); keys.MoveNext();) {
        const std::shared_ptr<ItemSet::Item>& item = (*set.items)[keys.Current()];
        // A key may hold no item, which is skipped like an item of default level 0.
        if (item && item->defaultLevel >= 1) f(keys.Current(), *item);
    }
}

}  // namespace

void LevelResult::Merge(const std::shared_ptr<LevelResult>& r) {
    if (!r) return;
    // Each field is judged on its own, so the outcome may match no single play: score 80 with tier
    // 1 merged with score 50 and tier 3 gives 80 and 3.
    completed = completed || r->completed;
    score = std::max(score, r->score);
    levelChallenge = std::max(levelChallenge, r->levelChallenge);
}

AGameProgress::ItemSetData::ItemSetData(int32_t defaultItem) : _equippedItem(defaultItem) {
    // A negative id such as -1 means no item, so it must not enter the owned list.
    if (defaultItem >= 0) _ownedItems.Add(defaultItem);
}

bool AGameProgress::ItemSetData::AddItem(int32_t itemId) {
    // This check keeps each id in the list at most once, which lets callers add defaults
    // repeatedly.
    if (HasItem(itemId)) return false;
    _ownedItems.Add(itemId);
    return true;
}

bool AGameProgress::ItemSetData::HasItem(int32_t item) const {
    return !_ownedItems.IsNull() && _ownedItems.Contains(item);
}

bool AGameProgress::QuantityItemSetData::QuantityEnumerator::MoveNext() {
    const engine::List<Pair>& pairs = _data->_itemQuantities;
    // The index starts at -1 and is raised before the test, so the first call looks at pair 0.
    // With quantities 0, 3, -2, 1 the steps stop at indexes 1 and 3.
    while (++_index < pairs.Count())
        if (pairs[_index].quantity >= 1) return true;
    // Parked at the count, so further calls answer false again; Current must not be read then.
    _index = pairs.Count();
    return false;
}

int32_t AGameProgress::QuantityItemSetData::IndexOf(int32_t itemId, int32_t& quantity) const {
    for (int32_t i = 0; i < _itemQuantities.Count(); ++i) {
        if (_itemQuantities[i].key == itemId) {
            quantity = _itemQuantities[i].quantity;
            return i;
        }
    }
    quantity = 0;
    return -1;
}

int32_t AGameProgress::QuantityItemSetData::Item(int32_t itemId) const {
    int32_t quantity = 0;
    // The index can be ignored because IndexOf sets the quantity to 0 for a missing id.
    IndexOf(itemId, quantity);
    return quantity;
}

void AGameProgress::QuantityItemSetData::SetItem(int32_t itemId, int32_t quantity) {
    int32_t old = 0;
    const int32_t index = IndexOf(itemId, old);
    if (index >= 0) {
        // A quantity of 0 is stored too; the pair keeps its place and the enumerator skips it.
        _itemQuantities[index].quantity = quantity;
    } else {
        _itemQuantities.Add(Pair{itemId, quantity});
    }
}

int32_t AGameProgress::QuantityItemSetData::AddItem(int32_t itemId, int32_t quantity) {
    int32_t old = 0;
    const int32_t index = IndexOf(itemId, old);
    if (index < 0) {
        _itemQuantities.Add(Pair{itemId, quantity});
        return quantity;
    }
    // Saturates instead of wrapping round: 2147483647 plus 5 stays 2147483647.
    const int32_t sum = engine::Mathf::AddSaturated(old, quantity);
    _itemQuantities[index].quantity = sum;
    return sum;
}

void AGameProgress::ResetAllData() {
    BaseGameProgress::ResetAllData();
    if (!_itemSets.IsNull()) _itemSets.Clear();
    if (!_quantityItemSets.IsNull()) _quantityItemSets.Clear();
    _nextLevelToPlay = ALevelSet::ID(0);
    _totalScore = 0.0f;
}

void AGameProgress::ChangeTotalScore(AGameContext* ctx, float amount, const std::string& source) {
    // The total changes before the report, so the context's hook already sees the new sum.
    // FireMoneyEvent needs a context and throws without one.
    _totalScore += amount;
    FireMoneyEvent(ctx, amount, source);
}

void AGameProgress::FireMoneyEvent(AGameContext* ctx, float amount, const std::string& source) {
    if (!ctx) engine::ThrowNullReference();
    ctx->FireMoneyTransaction("money", amount, source);
}

bool AGameProgress::IsUnlocked(const ALevelSet& data, ALevelSet::ID id,
                               const AGameContext& gc) const {
    if (gc.bypassLevelUnlocking) return true;
    ALevelSet::IdEnumerator dependencies = data.GetDependencies(id);
    // A level without dependencies never enters the loop and is unlocked. A single dependency with
    // no result, or with an uncompleted one, locks the level.
    while (dependencies.MoveNext()) {
        std::shared_ptr<LevelResult> result;
        if (!TryGetLevelResult(dependencies.Current(), result) || !result->completed) return false;
    }
    return true;
}

std::shared_ptr<AGameProgress::ItemSetData> AGameProgress::GetItemSet(const std::string& identifier,
                                                                      int32_t defaultItem) {
    if (_itemSets.IsNull()) _itemSets = decltype(_itemSets)();
    // A reference into the map, so the assignment below stores the new record. An existing record
    // keeps its equipped item, whatever defaultItem says.
    std::shared_ptr<ItemSetData>& record = _itemSets[identifier];
    if (!record) record = std::make_shared<ItemSetData>(defaultItem);
    return record;
}

std::shared_ptr<AGameProgress::ItemSetData> AGameProgress::GetItemSet(const ItemSet& set) {
    if (set.stackable)
        throw engine::ArgumentException(engine::Format(
            "Item set {0} is stackable. Use {1} instead or change {2} field to false.",
            set.ToString(), "GetQuantityItemSet", "stackable"));
    std::shared_ptr<ItemSetData> record = GetItemSet(set.Name(), set.defaultItem);
    // Runs on each call, not just for a new record, so an item given a default level of 1 later
    // also reaches existing progress.
    ForEachDefaultItem(set, [&](int32_t key, const ItemSet::Item&) { record->AddItem(key); });
    return record;
}

std::shared_ptr<AGameProgress::QuantityItemSetData> AGameProgress::GetQuantityItemSet(
    const ItemSet& set) {
    if (!set.stackable)
        throw engine::ArgumentException(engine::Format(
            "Item set {0} is NOT stackable. Use {1} instead or change {2} field to true.",
            set.ToString(), "GetItemSet", "stackable"));
    bool freshNew = false;
    std::shared_ptr<QuantityItemSetData> record = GetCustomItemsetData(set.Name(), freshNew);
    // Only a new record is filled, because quantities add up: a default of 3 would become 6 on the
    // second call, and spent items would return.
    if (freshNew) {
        ForEachDefaultItem(set, [&](int32_t key, const ItemSet::Item& item) {
            record->AddItem(key, item.defaultLevel);
        });
    }
    return record;
}

std::shared_ptr<AGameProgress::QuantityItemSetData> AGameProgress::GetCustomItemsetData(
    const std::string& identifier, bool& freshNew) {
    if (_quantityItemSets.IsNull()) _quantityItemSets = decltype(_quantityItemSets)();
    std::shared_ptr<QuantityItemSetData>& record = _quantityItemSets[identifier];
    // Must be noted before the record is made, since afterwards the entry is no longer empty.
    freshNew = !record;
    if (freshNew) record = std::make_shared<QuantityItemSetData>();
    return record;
}

std::shared_ptr<AGameProgress::QuantityItemSetData> AGameProgress::GetCustomQuantityData(
    const std::string& key) {
    // The flag is dropped, so the caller cannot tell a new record from an emptied one.
    bool freshNew = false;
    return GetCustomItemsetData(key, freshNew);
}
