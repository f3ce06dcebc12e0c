/*
 * Stores advert counts as item quantities in the saved progress. GetTracker finds or makes the
 * context's tracker and gives it the context that both count methods need. Track supplies a
 * stackable twin of a catalogue, and the count methods reach the quantity record through that
 * twin.
 */
#include "shell/market/item_ad_count_tracker.h"

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "shell/context/game_context.h"

REFLECT_DEFINE(ItemAdCountTracker)

namespace {

constexpr const char* kAdCountTrackerTypeName = "Vodre.UI.ItemAdCountTracker";

}  // namespace

engine::Ref<ItemAdCountTracker> ItemAdCountTracker::GetTracker(
    const engine::Ref<AGameContext>& context) {
    if (!context) engine::ThrowNullReference();
    engine::Ref<ItemAdCountTracker> tracker;
    // The extra is tried first, then a component already on the object; a new one is added only
    // when both fail, so repeated calls share one tracker.
    if (context->TryGetExtra(std::string(c_key), tracker) && tracker) return tracker;
    tracker = context->GetComponent<ItemAdCountTracker>();
    if (!tracker) tracker = context->GetGameObject()->AddComponent<ItemAdCountTracker>();
    tracker->_context = context;
    context->SetExtra(std::string(c_key), engine::Any(tracker));
    return tracker;
}

engine::Ref<ItemSet> ItemAdCountTracker::Track(const engine::Ref<ItemSet>& set) {
    if (!set) engine::ThrowNullReference();
    if (set->stackable)
        throw engine::InvalidOperationException(
            std::string("Stackable item sets cannot be tracked by ") + kAdCountTrackerTypeName +
            ".");
    engine::Ref<ItemSet> copy;
    // Twins are cached by asset name, so a second set with the same name gets the first one's
    // twin.
    if (adQuantities.TryGetValue(set->Name(), copy)) return copy;
    copy = engine::Object::Create<ItemSet>();
    copy->SetName(set->Name());
    copy->defaultItem = set->defaultItem;
    copy->items = set->items;
    copy->valueLabels = set->valueLabels;
    copy->tag = set->tag;
    copy->stackable = true;
    adQuantities.Add(set->Name(), copy);
    return copy;
}

int32_t ItemAdCountTracker::GetAdCount(const ItemSet::ItemPath& path) {
    const auto progress = _context ? _context->GameProgressValue() : nullptr;
    if (!progress) engine::ThrowNullReference();
    return progress->GetQuantityItemSet(*Track(path.set))->Item(path.id);
}

// The amount is added to the count and does not replace it: 2 saved adverts and an amount of 1
// make 3.
void ItemAdCountTracker::SetAdCount(const ItemSet::ItemPath& path, int32_t amount) {
    const auto progress = _context ? _context->GameProgressValue() : nullptr;
    if (!progress) engine::ThrowNullReference();
    (void)progress->GetQuantityItemSet(*Track(path.set))->AddItem(path.id, amount);
    _context->SaveProgress();
}
