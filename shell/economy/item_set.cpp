#include "shell/economy/item_set.h"

#include <algorithm>

#include "engine/base/errors.h"
#include "engine/math/mathf.h"
#include "shell/context/game_context.h"

REFLECT_DEFINE(ItemSet::Item)
REFLECT_DEFINE(ItemSet::Map)
REFLECT_DEFINE(ItemSet)

int32_t ItemSet::Item::GetCost(int32_t currentLevel) const {
    const auto level = static_cast<float>(currentLevel);
    float amount = costIncreaseForLevel * level + static_cast<float>(cost);
    if (geometricCostIncreaseForLevel != 0.0f)
        amount *= engine::Mathf::Pow(geometricCostIncreaseForLevel, level);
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
    index = progress->GetItemSet(*this)->EquippedItem();
    return Find(index);
}

std::shared_ptr<ItemSet::Item> ItemSet::Find(int32_t id) const {
    std::shared_ptr<Item> item;
    if (!items || !items->TryGetElement(id, item)) return nullptr;
    return item;
}
