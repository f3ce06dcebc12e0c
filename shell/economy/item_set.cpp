/*
 * Prices items, looks them up, and gives item paths a hash, an order and an equality. The hash and
 * both comparers work from the set's name, not the set object, and treat a missing set as an empty
 * name, so paths that compare equal also hash alike. The equipped item takes two steps: the
 * progress record supplies an id, which Find resolves in the item map.
 */
#include "shell/economy/item_set.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/base/errors.h"
#include "engine/math/mathf.h"
#include "shell/context/game_context.h"

REFLECT_DEFINE(ItemSet::Item)
REFLECT_DEFINE(ItemSet::ItemPath)
REFLECT_DEFINE(ItemSet::Map)
REFLECT_DEFINE(ItemSet)

const ItemSet::ItemPathComparer ItemSet::PathComparer;
const ItemSet::ItemPathEqualityComparer ItemSet::PathEqualityComparer;

namespace {

const std::string& SetNameOfPath(const ItemSet::ItemPath& path) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return path.set ? path.set->Name() : none;
}

}  // namespace

int32_t ItemSet::Item::GetCost(int32_t currentLevel) const {
    const auto level = static_cast<float>(currentLevel);
    // With cost 100, increase 10, factor 2 and level 3 this gives 130, which the factor's power 8
    // raises to 1040.
    float amount = costIncreaseForLevel * level + static_cast<float>(cost);
    if (geometricCostIncreaseForLevel != 0.0f)
        amount *= engine::Mathf::Pow(geometricCostIncreaseForLevel, level);
    // The cap comes before rounding, so a costMax of 10.6 can still yield 11.
    return engine::Mathf::RoundToInt(std::min(amount, costMax));
}

float ItemSet::Item::GetValueSafe(int32_t index, float defaultValue) const {
    if (values.IsNull() || index >= values.Length()) return defaultValue;
    return values[index];
}

std::string ItemSet::Item::ToString() const {
    if (!name.empty()) return name;
    if (sprite) return sprite->ToString();
    if (!contents.IsNull() && contents.Length() > 0 && contents[0]) return contents[0]->Name();
    return "null";
}

std::shared_ptr<ItemSet::Item> ItemSet::GetEquippedItem(const AGameContext& context,
                                                        int32_t& index) const {
    const auto progress = context.GameProgressValue();
    if (!progress) engine::ThrowNullReference();
    // Written before the lookup, so the caller gets the recorded id even when the result is null.
    index = progress->GetItemSet(*this)->EquippedItem();
    return Find(index);
}

std::shared_ptr<ItemSet::Item> ItemSet::Find(int32_t id) const {
    std::shared_ptr<Item> item;
    if (!items || !items->TryGetElement(id, item)) return nullptr;
    return item;
}

int32_t ItemSet::NameHash(const std::string& name) {
    // The engine's own string hash (CRC-32 of the bytes): fixed across runs and machines.
    return engine::Animator::StringToHash(name);
}

bool ItemSet::ItemPath::Stackable() const {
    if (!set) engine::ThrowNullReference();
    return set->stackable;
}

std::shared_ptr<ItemSet::Item> ItemSet::ItemPath::Item() const {
    if (!set || !set->items) engine::ThrowNullReference();
    return (*set->items)[id];
}

int32_t ItemSet::ItemPath::GetHashCode() const {
    // Unsigned arithmetic makes the wrap well defined, where signed overflow would not be. Id 5
    // with name hash 100 gives 2305.
    const auto nameHash = static_cast<uint32_t>(NameHash(SetNameOfPath(*this)));
    return static_cast<int32_t>(static_cast<uint32_t>(id) + 23u * nameHash);
}

int32_t ItemSet::ItemPathComparer::Compare(const ItemPath& x, const ItemPath& y) const {
    const int32_t hx = x.GetHashCode();
    const int32_t hy = y.GetHashCode();
    // Compared rather than subtracted, since the difference of two hashes can overflow. Name and
    // id then settle hash collisions.
    if (hx != hy) return hx < hy ? -1 : 1;
    const int order = SetNameOfPath(x).compare(SetNameOfPath(y));
    if (order != 0) return order < 0 ? -1 : 1;
    if (x.id != y.id) return x.id < y.id ? -1 : 1;
    return 0;
}

bool ItemSet::ItemPathEqualityComparer::Equals(const ItemPath& x, const ItemPath& y) const {
    // Two set objects with the same name count as equal here, unlike in ItemPath's operator==.
    return x.id == y.id && SetNameOfPath(x) == SetNameOfPath(y);
}
