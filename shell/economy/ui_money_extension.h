// UIMoneyExtension: the money display of a menu. When the menu is prepared it shows the saved
// amounts of its currencies, then follows the level's main wallet: a wallet registered with
// SetMainWallet is shown at once and after each of its changes; a display prepared before the
// level registered one waits for it. The main wallet and the waiting displays are level-player
// extras, so each level registers its own.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/list.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/level_player.h"
#include "shell/economy/item_cluster.h"
#include "shell/economy/multiple_cost_panel.h"
#include "shell/economy/wallet_component.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_extension.h"

namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class UIMoneyExtension : public MenuExtension, public BaseMenu::IExtension {
public:
    using ExtensionList = engine::List<engine::Ref<UIMoneyExtension>>;

    /// Level-player extra of the main wallet.
    static constexpr const char* c_walletKey = "mainWllt";
    /// Level-player extra of the displays that wait for a main wallet.
    static constexpr const char* c_extensionListKey = "mnyExtLst";

    MultipleCostPanel costCollection;
    /// The currencies shown.
    engine::Ref<ItemSet> currencies;
    /// Shown with "0" when there is nothing to show; below 0 nothing is shown then.
    int32_t showCurrencyIfEmpty = 0;

    /// The screen flow's game context; none before a preparation by a screen flow.
    engine::Ref<AGameContext> Context() const;

    /// Registers the level's main wallet and connects the waiting displays to it.
    static void SetMainWallet(const engine::Ref<LevelPlayer>& player,
                              const engine::Ref<WalletComponent>& mainWallet);
    /// The level's main wallet; true when one was registered.
    [[nodiscard]] static bool TryGetMainWallet(const engine::Ref<LevelPlayer>& player,
                                               engine::Ref<WalletComponent>& wallet);
    /// The displays waiting for `player`'s main wallet, made and stored on first use.
    static std::shared_ptr<ExtensionList> GetExtensions(const engine::Ref<LevelPlayer>& player);
    /// Connects `ext` to the main wallet of `player` (showing it at once), or lets it wait for
    /// one. A display is connected or waits once, however often it registers.
    static void RegisterUI(const engine::Ref<LevelPlayer>& player,
                           const engine::Ref<UIMoneyExtension>& ext);

    /// Shows the amounts of `wallet`.
    void UpdateUI(engine::Ref<WalletComponent> wallet);
    /// Reads the saved amounts of the currencies.
    void UpdateCluster();
    /// Shows the saved amounts, then registers with the current level (nothing more when the
    /// flow has no current level). Nothing with a manager that is not the screen flow.
    void Prepare(const engine::Ref<BaseMenu>& menu) override;

private:
    /// This display's handler of wallet changes (equal for every call, so held once).
    WalletComponent::ChangeEvent::Handler WalletHandler();

    engine::Ref<VarivAdovovOzozu::UI::MenuManager> _manager;
    std::shared_ptr<ItemCluster> _items;

    REFLECT_DERIVED(UIMoneyExtension, MenuExtension, costCollection, currencies, PRIVATE(_manager),
                    showCurrencyIfEmpty, PRIVATE(_items))
};
