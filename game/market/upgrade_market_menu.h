// The upgrade market of a furniture slot: a menu that lists the placed item's upgrades (bought
// for money scaled by the slot, or for a rewarded advert when the scaled cost is 0), or, when
// the item has customisation categories and the remote switch allows it, one page of variants
// per category that become selectable after one rewarded advert. A tutorial overlay can give
// the first upgrade for free. One menu serves every slot of a level: its opener calls Open (or
// Prepare, then pushes it) for the slot it stands at.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/delegate.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "game/dropzones/drop_zone_component.h"
#include "game/market/custom_upgrade_page.h"
#include "shell/market/menu_payment_module.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"
#include "shell/menus/ui_page_collection.h"

class AGameContext;
class CargoAnalytics;
namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class UpgradeMarketMenu : public BaseMenu {
public:
    /// The option cell states.
    enum CellState : int32_t { kBuy = 0, kOwned = 1, kAdvert = 2 };

    using MenuAction = engine::Action<engine::Ref<UpgradeMarketMenu>>;
    using UpgradeAction = engine::Action<engine::Ref<UpgradeMarketMenu>, int32_t>;

    /// The customisation view: one page of variants per category and the rewarded unlock.
    class CustomUpgradeMenu {
    public:
        engine::Ref<UIPageTabs> pageTabs;
        engine::Ref<engine::Button> closeButton;
        /// Its first button claims the rewarded advert that unlocks the customisation.
        engine::Ref<UIItem> rewardedButton;
        engine::Ref<engine::Transform> root;

        /// Shows the view exactly when `enable`; when shown, fills it for the menu's slot.
        void SetEnabled(const engine::Ref<UpgradeMarketMenu>& menu, bool enable);
        /// One page per category of the placed item, the tab names written at the next open,
        /// the rewarded button shown while the slot's customisation is locked.
        void UpdateVisuals(bool customizationUnlocked);
        /// Prepares page `pageIndex` for category `pageIndex` with its active variant.
        void PreparePage(int32_t pageIndex, int32_t currentItemIndex, bool customizationUnlocked);
        /// Claims the rewarded advert; only a claimed one unlocks the slot's customisation.
        void OnRewardedButtonClick();
        /// Writes the tab names.
        void OnMenuOpen(engine::Ref<BaseMenu> menu);
        /// Tab i's first text becomes category i's name.
        void UpdateTabNames();
        void SetRewardedButtonVisible(bool visible);

        REFLECT(UpgradeMarketMenu::CustomUpgradeMenu, pageTabs, closeButton, rewardedButton, root)

    private:
        /// Sets the rewarded button's state to 0: a variant was chosen while locked.
        void OnLockedItemClicked();
        void OnRewardedItemClick(engine::Ref<UIItem> ui, int32_t button);

        std::shared_ptr<DropZoneComponent::Data> _zone;
        engine::Ref<UpgradeMarketMenu> _menu;
    };

    /// The overlay of the first-upgrade tutorial: a button over option 0 that unlocks it free.
    class TutorialMenu {
    public:
        engine::Ref<engine::Transform> tutorialRoot;
        engine::Ref<engine::Button> button;

        /// Remembers the menu and hides the overlay.
        void Prepare(const engine::Ref<UpgradeMarketMenu>& menu);
        /// Shows or hides the overlay; shown, its button lies over option 0, which costs 0.
        void SetEnabled(bool enabled);
        bool Enabled() const;
        /// Unlocks option 0 without payment and hides the overlay.
        void OnClick();

        REFLECT(UpgradeMarketMenu::TutorialMenu, tutorialRoot, button)

    private:
        engine::Ref<UpgradeMarketMenu> _menu;
    };

    /// Container of the upgrade list.
    engine::Ref<engine::Transform> upgradeRoot;
    /// One cell per upgrade: first image the icon, first text the cost, second the income.
    UICollection<UIItem> options;
    MenuPaymentModule paymentModule;
    std::shared_ptr<CustomUpgradeMenu> customUpgradeMenu = std::make_shared<CustomUpgradeMenu>();
    engine::Ref<engine::Button> closeButton;
    /// Run with the menu by the close buttons; set by the opener, which closes the menu.
    MenuAction handleClose;
    /// {0} is the scaled cost.
    std::string costFormat = "${0}";
    /// {0} is the scaled income.
    std::string incomeFormat = "+ ${0}";
    std::shared_ptr<TutorialMenu> tutorialMenu = std::make_shared<TutorialMenu>();
    /// Run with the menu and the upgrade index after each unlock; set by the opener.
    UpgradeAction itemUpgraded;

    /// Registers the menu with `flow` when it is not yet, prepares it for `zone` and pushes it.
    /// False (nothing opened) when the flow refuses the push; InvalidOperationException when the
    /// menu belongs to another manager.
    [[nodiscard]] bool Open(const engine::Ref<VarivAdovovOzozu::UI::MenuManager>& flow,
                            const std::shared_ptr<DropZoneComponent::Data>& zone, bool animation);
    /// Fills the menu for `zone` and fires the opened event. NullReferenceException without
    /// a zone.
    void Prepare(const std::shared_ptr<DropZoneComponent::Data>& zone);
    using BaseMenu::Prepare;

    /// The cell's first text shows costFormat with `cost`.
    void SetCost(const engine::Ref<UIItem>& ui, int32_t cost) const;
    /// Shows option `i` as owned, buyable (interactable with enough money) or advert.
    void RefreshButtonVisual(int32_t i);
    /// A click on an option: pays and unlocks (buy), claims an advert (advert), or nothing.
    void ButtonClick(engine::Ref<UIItem> ui, int32_t button);
    /// Unlocks the option's upgrade for the slot without payment and refreshes every option.
    void UnlockItemDirect(const engine::Ref<UIItem>& ui);
    /// Runs handleClose with the menu.
    void FireHandleClose();

    const std::shared_ptr<DropZoneComponent::Data>& Zone() const { return _zone; }
    void SetZone(const std::shared_ptr<DropZoneComponent::Data>& zone) { _zone = zone; }
    /// The game context: the screen flow's, else the slot's level's; none without either.
    engine::Ref<AGameContext> Context() const;

private:
    engine::Ref<CargoAnalytics> Analytics() const;
    /// The remote switch of the customisation view.
    bool CustomUpgradesEnabled() const;
    void PrepareOptions();
    /// Pays upgrade `index`'s scaled cost; false when the payment did not take place.
    [[nodiscard]] bool PayUpgrade(int32_t index, int32_t cost);
    void ClaimUpgrade(const engine::Ref<UIItem>& ui);

    engine::Ref<VarivAdovovOzozu::UI::MenuManager> _manager;
    std::shared_ptr<DropZoneComponent::Data> _zone;

    REFLECT_DERIVED(UpgradeMarketMenu, BaseMenu, upgradeRoot, options, paymentModule,
                    customUpgradeMenu, closeButton, costFormat, incomeFormat, tutorialMenu)
};
