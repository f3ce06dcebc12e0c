/*
 * Fills one cell per variant of a category and turns a click on a cell into a customisation
 * change. Prepare stores the slot, the lock state and the variants and writes each cell's index
 * into its tag; OnItemClick reads that tag back to find the variant. The lock state is a copy
 * taken in Prepare, so a later unlock reaches the page only through another Prepare.
 */
#include "game/market/custom_upgrade_page.h"

#include <utility>

#include "engine/base/errors.h"

REFLECT_DEFINE(CustomUpgradePage)

void CustomUpgradePage::Prepare(const std::shared_ptr<DropZoneComponent::Data>& zone,
                                int32_t categoryId, int32_t activeIndex, bool customizationUnlocked,
                                ItemClicked onItemClicked) {
    if (!zone || !zone->PlacedItem()) engine::ThrowNullReference();
    const engine::Ref<CargoItem>& placed = zone->PlacedItem();
    // The checks come before the first member is written, so a failed call leaves the page as it
    // was.
    engine::CheckIndex(categoryId, placed->CustomUpgradeCount());
    _zone = zone;
    _categoryId = categoryId;
    _lastActiveItem = activeIndex;
    _unlocked = customizationUnlocked;
    _onItemClicked = std::move(onItemClicked);
    _upgrades = placed->customUpgrades[categoryId].upgrades;

    const int32_t count = _upgrades.LengthOrZero();
    items.SetCount(count);
    const auto click =
        UIItem::Button::ClickAction::Handler::Bind(this, &CustomUpgradePage::OnItemClick);
    for (int32_t i = 0; i < count; ++i) {
        const engine::Ref<UIItem> cell = items[i];
        cell->tag = i;
        cell->SetState(i == activeIndex ? 1 : 0);
        if (cell->images.LengthOrZero() > 0 && cell->images[0])
            cell->images[0]->SetSprite(_upgrades[i].icon);
        if (cell->buttons.LengthOrZero() > 0 && cell->buttons[0]) {
            // A cell prepared before already holds the handler; removing it first keeps one click
            // from running it twice.
            cell->buttons[0]->OnClick -= click;
            cell->buttons[0]->OnClick += click;
        }
    }
}

void CustomUpgradePage::OnItemClick(engine::Ref<UIItem> ui, int32_t) {
    if (!ui || !_zone) return;
    if (!_unlocked) {
        if (_onItemClicked.Count() > 0) _onItemClicked.Invoke();
        return;
    }
    const int32_t variant = ui->tag;
    if (variant < 0 || variant >= _upgrades.LengthOrZero()) return;
    _upgrades[variant].SetActive(s_materials, true);
    _zone->UpdateCustomization(_categoryId, variant);
    // With variant 2 active and variant 0 clicked, cell 2 goes to state 0 and cell 0 to state 1.
    // The range test covers an active index that names no cell, such as -1.
    if (_lastActiveItem >= 0 && _lastActiveItem < items.Count() && _lastActiveItem != variant)
        items[_lastActiveItem]->SetState(0);
    ui->SetState(1);
    _lastActiveItem = variant;
}
