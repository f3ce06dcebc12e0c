// Incremental upgrades: an upgrade is an item of a stackable catalogue whose saved quantity is
// its level; each purchase raises it by one and the price grows with the level by the item's
// cost rule. IncrementalMenu shows up to `itemCount` upgrades drawn from an item pool, each as a
// cell with its level, its price and its state (buy, too expensive, maxed, offered for a
// rewarded advert), pays through its payment module and saves the new level. Game code pushes
// it itself, or an IncrementalExtension shows it beside a parent menu from a given level on.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/list.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "shell/context/base_level_player.h"
#include "shell/economy/item_group_data.h"
#include "shell/economy/item_set.h"
#include "shell/market/menu_payment_module.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/sub_menu_manager.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"

class AGameContext;
namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class IncrementalMenu : public BaseMenu {
public:
    /// The cell states.
    enum CellState : int32_t { kBuy = 0, kTooExpensive = 1, kMaxed = 2, kOfferAdvert = 3 };

    using AddResult = engine::Action<bool>::Handler;

    /// Offers upgrades for a rewarded advert.
    class IAddHandler {
    public:
        virtual ~IAddHandler() = default;
        /// Whether the upgrade of `item` at `level` is offered for an advert.
        virtual bool ShouldOfferAdd(const engine::Ref<IncrementalMenu>& menu,
                                    const ItemSet::ItemPath& item, int32_t level) = 0;
        /// Shows the advert; `result` must be answered once (true: watched, the upgrade is
        /// granted).
        virtual void ShowAdd(const engine::Ref<IncrementalMenu>& menu,
                             const ItemSet::ItemPath& item, int32_t level, AddResult result) = 0;
    };

    /// Closes through handleClose; may be none.
    engine::Ref<engine::Button> closeButton;
    /// One cell per upgrade.
    UICollection<UIItem> buttons;
    /// The highest level per cell position; a cell without an entry has no highest level.
    engine::Array<int32_t> maxLevels = nullptr;
    /// The most upgrades shown.
    int32_t itemCount = 3;
    MenuPaymentModule paymentModule;
    /// Called with the cell index after each upgrade.
    engine::Action<int32_t> onIncrementalUpdate;
    /// Called by the close button; the menu does not close itself.
    engine::Action<engine::Ref<IncrementalMenu>> handleClose;

    const engine::Ref<IAddHandler>& AddHandler() const { return _addHandler; }
    void SetAddHandler(const engine::Ref<IAddHandler>& handler) { _addHandler = handler; }
    const engine::Ref<BaseLevelPlayer<>>& LevelPlayer() const { return _levelPlayer; }
    void SetLevelPlayer(const engine::Ref<BaseLevelPlayer<>>& player) { _levelPlayer = player; }
    /// The level player's game context; none without a level player.
    engine::Ref<AGameContext> Context() const;
    /// The upgrades shown, by cell index.
    const engine::List<ItemSet::ItemPath>& Paths() const { return _paths; }

    /// Fills the menu with upgrades of `itemSet` for the screen flow's current level.
    /// NullReferenceException when the menu's manager is not a screen flow.
    void Prepare(const engine::Ref<ItemGroupData>& itemSet);
    using BaseMenu::Prepare;
    /// Draws the upgrades afresh and fills one cell per upgrade.
    void PrepareUpgradeButtons();
    /// Shows cell `index`'s level, price and state.
    void RefreshButtonVisual(int32_t index);
    /// A click on a cell: pays and upgrades (buy state; nothing when the payment does not take
    /// place), or offers the advert (advert state); nothing in the other states.
    void IncrementButtonClick(engine::Ref<UIItem> item, int32_t buttonIndex);
    /// Raises the cell's upgrade by one level without payment, plays its effects, redraws the
    /// cells and tells the listeners.
    void IncrementItemDirect(const engine::Ref<UIItem>& item);
    void FireHandleClose();

    /// The saved level of `item` (0 when never upgraded).
    static int32_t GetIncrementalLevel(const AGameContext& context, const ItemSet::ItemPath& item);
    /// Raises the saved level of `item` by one (held at the int range) and asks for a save.
    static void IncreaseItemLevel(AGameContext& context, const ItemSet::ItemPath& item);

private:
    /// Pays the price of cell `item` at its current level; false when the payment did not
    /// take place.
    bool PayUpgrade(const ItemSet::ItemPath& path, int32_t level);

    engine::List<ItemSet::ItemPath> _paths = nullptr;
    engine::Ref<VarivAdovovOzozu::UI::MenuManager> _manager;
    engine::Ref<ItemGroupData> _itemData;
    engine::Ref<IAddHandler> _addHandler;
    engine::Ref<BaseLevelPlayer<>> _levelPlayer;

    REFLECT_DERIVED(IncrementalMenu, BaseMenu, closeButton, buttons, maxLevels, itemCount,
                    paymentModule)
};

/// Tells a level of its upgrades: a level that stores a callback taking an int under the
/// level-player extra "incremental_actions" hears the upgraded cell's index.
class IncrementalListeners {
public:
    static constexpr const char* c_actionsKey = "incremental_actions";

    static void FireIncrementalActions(const engine::Ref<LevelPlayer>& levelPlayer,
                                       int32_t incrementalIndex);
};

/// Shows an IncrementalMenu beside its menu from level `startLevel` (1-based) of the level set
/// on, with the upgrades of `items`, or of every item of `_set` when `items` is empty.
class IncrementalExtension : public engine::Behaviour, public BaseMenu::IExtension {
public:
    engine::Ref<ItemGroupData> items;
    bool active = false;
    /// The 1-based level number from which the menu shows.
    int32_t startLevel = 1;
    engine::Ref<IncrementalMenu> incrementalMenuRes;

    IncrementalExtension();
    ~IncrementalExtension() override;

    /// Wants the upgrade menu open beside `menu` (and fills it) when the last opened level is at
    /// or after startLevel and the extension is active; closed otherwise.
    void Prepare(const engine::Ref<BaseMenu>& menu) override;
    /// `items`, else a pool of every item of `_set`; resolved once. None without either.
    engine::Ref<ItemGroupData> PrepareGroupData();
    /// The catalogue used when `items` is empty.
    void SetItemSet(const engine::Ref<ItemSet>& set) { _set = set; }
    /// The upgrade menu shown; none before the first preparation.
    engine::Ref<IncrementalMenu> Menu() const;

private:
    engine::Ref<ItemSet> _set;
    std::unique_ptr<SubMenuManager<IncrementalMenu>> _incrementalInstance;
    engine::Ref<VarivAdovovOzozu::UI::MenuManager> _menuManager;
    engine::Ref<ItemGroupData> _itemsToSend;

    REFLECT_DERIVED(IncrementalExtension, engine::Behaviour, items, SERIALIZED(_set), active,
                    startLevel, incrementalMenuRes)
};
