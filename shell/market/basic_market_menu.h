// BasicMarketMenu: the simple shop: one list cell per item of one non-stackable catalogue, each
// with the item's sprite and base price, a buy button and an equip button. A cell shows Main
// while the item is not owned, Secondary once it is, Disabled while it is equipped.
#pragma once
#include <cstdint>

#include "engine/core/array.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/text.h"
#include "shell/flow/list_element.h"
#include "shell/market/base_market_menu.h"
#include "shell/menus/ui_collection.h"

namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class BasicMarketMenu : public BaseMarketMenu {
public:
    using Elements = UICollection<ListElement>;

    /// The catalogue shown; non-stackable.
    engine::Ref<ItemSet> itemSet;
    Elements elements;
    /// Texts of the shop's layout; the menu writes none of them.
    engine::Array<engine::Ref<engine::Text>> totalCoinTexts = nullptr;

    /// The extensions, then the cells.
    void Prepare() override;
    /// One cell per item, ids 0 to count - 1: sprite, base price, buttons and state.
    void PopulateItems();
    /// Shows `cell`'s item as not owned, owned, or equipped (the cell equipped before goes back
    /// to owned).
    void RefreshState(const engine::Ref<ListElement>& cell,
                      const AGameProgress::ItemSetData& record);
    /// Buys the cell's item (one, equipped, at its base price) and redraws the cell.
    void BuyButtonClicked(engine::Ref<ListElement> cell);
    /// Equips the cell's item; the cells are redrawn at the next preparation.
    void EquipButtonClicked(engine::Ref<ListElement> cell);
    /// A hook for a refused purchase; nothing here.
    virtual void PlayNotEnoughCoinAnim() {}

private:
    engine::Ref<VarivAdovovOzozu::UI::MenuManager> _menuManager;
    engine::Ref<ListElement> _lastEquipped;

    REFLECT_DERIVED(BasicMarketMenu, BaseMarketMenu, itemSet, elements, totalCoinTexts)
};
