// BaseMarketMenu: the base of every shop screen and the one purchase rule of the game. A
// purchase checks the quantity, prices the item, refuses when the player cannot pay, pays
// through the menu's payment module, records the item in the progress (a count of a stackable
// item, ownership of any other), saves and tells the listeners. Nothing is recorded unless the
// payment took place.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "foundation/pools/reusable_item.h"
#include "shell/context/game_context.h"
#include "shell/economy/item_set.h"
#include "shell/market/menu_payment_module.h"
#include "shell/menus/base_menu.h"

class BaseMarketMenu : public BaseMenu {
public:
    using BackAction = engine::Action<engine::Ref<BaseMarketMenu>>;
    using ItemEvent = engine::Action<engine::Ref<ItemSet>, int32_t>;

    /// May be none.
    engine::Ref<engine::Button> backButton;
    /// Where prices are read and paid.
    MenuPaymentModule paymentModule;
    /// What "back" does; set by whoever opens the shop.
    BackAction backButtonAction;
    /// Raised with the set and the id after an item was equipped.
    ItemEvent onItemEquipped;
    /// Raised with the set and the id after an item was bought.
    ItemEvent onItemBought;
    /// Played when a payment goes ahead; may be none.
    engine::Ref<AReusableItem> buyEffect;

    /// Runs backButtonAction with this menu when one is set.
    void ExecuteBack();
    /// The game context of the screen flow that holds the menu; none without one.
    engine::Ref<AGameContext> GameContext() const;
    /// The context's progress record. NullReferenceException without a context or a record.
    std::shared_ptr<AGameContext::Progress> GetSaveData() const;
    /// Saves `progress` through the context's save file.
    void SaveValues(const std::shared_ptr<AGameContext::Progress>& progress) const;

    /// Buys `quantity` of item `id` of `set` at `costOverride` (when 0 or more) or at quantity x
    /// the item's cost at `rank`. False, changing nothing, when the player cannot pay, when a
    /// non-stackable item is owned already, or when the payment did not take place (no main
    /// wallet for a currency, the wallet holds less). `equip` equips a bought non-stackable
    /// item. ArgumentException "Invalid quantity given." for a quantity below 1.
    [[nodiscard]] bool BuyItem(const engine::Ref<ItemSet>& set, int32_t id, int32_t quantity,
                               bool equip, float costOverride, int32_t rank);
    /// Equips `id` of a non-stackable `set` (owned or not); false when it is equipped already.
    /// InvalidOperationException for a stackable set.
    [[nodiscard]] bool EquipItem(const engine::Ref<ItemSet>& set, int32_t id);

    /// The menu's start-up, then the back button runs ExecuteBack.
    void Awake() override;

private:
    REFLECT_DERIVED(BaseMarketMenu, BaseMenu, backButton, paymentModule, buyEffect)
};
