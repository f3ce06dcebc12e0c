/*
 * Builds one cell per catalogue item and turns its buttons into purchases and equips. Prepare runs
 * PopulateItems, which stores the item id in the cell's tag; RefreshState and both button handlers
 * find the item through that tag. The rules of buying and equipping stay in the base class.
 */
#include "shell/market/basic_market_menu.h"

#include <string>

#include "engine/base/errors.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(BasicMarketMenu)

void BasicMarketMenu::Prepare() {
    BaseMenu::Prepare();
    _menuManager = MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
    PopulateItems();
}

void BasicMarketMenu::PopulateItems() {
    if (!itemSet || !itemSet->items) engine::ThrowNullReference();
    const auto record = GetSaveData()->GetItemSet(*itemSet);
    const int32_t count = itemSet->items->Count();
    elements.SetCount(count);
    // The refilled cells may show other items, so the cell remembered from the last fill is
    // dropped before RefreshState compares against it.
    _lastEquipped = nullptr;
    const auto buy = ListElement::Clicked::Handler::Bind(this, &BasicMarketMenu::BuyButtonClicked);
    const auto equip =
        ListElement::Clicked::Handler::Bind(this, &BasicMarketMenu::EquipButtonClicked);
    for (int32_t id = 0; id < count; ++id) {
        const std::shared_ptr<ItemSet::Item>& item = (*itemSet->items)[id];
        const engine::Ref<ListElement> cell = elements[id];
        if (!item || !cell) engine::ThrowNullReference();
        if (!cell->images.IsNull() && cell->images.Length() > 0 && cell->images[0])
            cell->images[0]->SetSprite(item->sprite);
        if (cell->detail) cell->detail->SetText(std::to_string(item->cost));
        // Held once, however often the shop is prepared.
        cell->MainButtonClicked -= buy;
        cell->MainButtonClicked += buy;
        cell->SecondaryButtonClicked -= equip;
        cell->SecondaryButtonClicked += equip;
        // Must be set before RefreshState, which looks the item up by the tag.
        cell->tag = id;
        RefreshState(cell, *record);
    }
}

void BasicMarketMenu::RefreshState(const engine::Ref<ListElement>& cell,
                                   const AGameProgress::ItemSetData& record) {
    if (!record.HasItem(cell->tag)) {
        cell->SetCurrentState(ListElement::State::Main);
        return;
    }
    if (record.EquippedItem() != cell->tag) {
        cell->SetCurrentState(ListElement::State::Secondary);
        return;
    }
    // The record names a single equipped item: if cell 2 showed it and item 5 is then bought, cell
    // 5 becomes Disabled and cell 2 returns to Secondary.
    if (_lastEquipped && _lastEquipped != cell)
        _lastEquipped->SetCurrentState(ListElement::State::Secondary);
    _lastEquipped = cell;
    cell->SetCurrentState(ListElement::State::Disabled);
}

void BasicMarketMenu::BuyButtonClicked(engine::Ref<ListElement> cell) {
    if (!cell) return;
    (void)BuyItem(itemSet, cell->tag, 1, true, -1.0f, 0);
    // Redrawn from the record whatever BuyItem answered, so after a refusal for lack of money the
    // cell stays in Main.
    RefreshState(cell, *GetSaveData()->GetItemSet(*itemSet));
}

void BasicMarketMenu::EquipButtonClicked(engine::Ref<ListElement> cell) {
    if (cell) (void)EquipItem(itemSet, cell->tag);
}
