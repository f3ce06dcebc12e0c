/*
 * Joins menu money displays to a level's main wallet, whichever of the two appears first. Prepare
 * shows the saved amounts and calls RegisterUI, which subscribes the display to a wallet that is
 * already there or else puts it on the waiting list. SetMainWallet later subscribes the displays
 * on that list and empties it. From then on the wallet's onChange drives UpdateUI.
 */
#include "shell/economy/ui_money_extension.h"

#include "engine/base/errors.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(UIMoneyExtension)

engine::Ref<AGameContext> UIMoneyExtension::Context() const {
    return _manager ? _manager->Context() : engine::Ref<AGameContext>();
}

void UIMoneyExtension::SetMainWallet(const engine::Ref<LevelPlayer>& player,
                                     const engine::Ref<WalletComponent>& mainWallet) {
    if (!player) engine::ThrowNullReference();
    player->SetExtra(c_walletKey, engine::Any(mainWallet));
    const std::shared_ptr<ExtensionList> waiting = GetExtensions(player);
    for (int32_t i = 0; i < waiting->Count(); ++i) {
        const engine::Ref<UIMoneyExtension> ext = (*waiting)[i];
        if (!ext || !mainWallet) continue;
        ext->UpdateUI(mainWallet);
        const auto handler = ext->WalletHandler();
        // Removing the handler before adding it keeps a single subscription; otherwise a display
        // connected twice would redraw twice per change.
        mainWallet->onChange -= handler;
        mainWallet->onChange += handler;
    }
    waiting->Clear();
}

bool UIMoneyExtension::TryGetMainWallet(const engine::Ref<LevelPlayer>& player,
                                        engine::Ref<WalletComponent>& wallet) {
    // Cleared first, so a failed lookup does not leave the caller's old wallet in place.
    wallet = nullptr;
    return player && player->TryGetExtra(c_walletKey, wallet);
}

std::shared_ptr<UIMoneyExtension::ExtensionList> UIMoneyExtension::GetExtensions(
    const engine::Ref<LevelPlayer>& player) {
    if (!player) engine::ThrowNullReference();
    std::shared_ptr<ExtensionList> list;
    // Callers share the stored list object, which is how additions made in RegisterUI become
    // visible to SetMainWallet. A stored null list is replaced by a new one.
    if (player->TryGetExtra(c_extensionListKey, list) && list) return list;
    list = std::make_shared<ExtensionList>();
    player->SetExtra(c_extensionListKey, engine::Any(list));
    return list;
}

void UIMoneyExtension::RegisterUI(const engine::Ref<LevelPlayer>& player,
                                  const engine::Ref<UIMoneyExtension>& ext) {
    if (!ext) engine::ThrowNullReference();
    engine::Ref<WalletComponent> wallet;
    // A wallet extra that holds none counts as no wallet, so the display goes on waiting.
    if (TryGetMainWallet(player, wallet) && wallet) {
        ext->UpdateUI(wallet);
        const auto handler = ext->WalletHandler();
        wallet->onChange -= handler;
        wallet->onChange += handler;
        return;
    }
    const std::shared_ptr<ExtensionList> waiting = GetExtensions(player);
    if (!waiting->Contains(ext)) waiting->Add(ext);
}

void UIMoneyExtension::UpdateUI(engine::Ref<WalletComponent> wallet) {
    if (!wallet) engine::ThrowNullReference();
    // A wallet registered in the frame it was made has not started yet.
    wallet->EnsureInitialization();
    costCollection.UpdateCost(currencies, wallet->Items(), showCurrencyIfEmpty);
}

void UIMoneyExtension::UpdateCluster() {
    // Made on the first preparation; later ones only refill it from the progress.
    if (!_items) _items = std::make_shared<ItemCluster>(currencies);
    const engine::Ref<AGameContext> context = Context();
    if (!context) engine::ThrowNullReference();
    _items->UpdateFromItemSet(*context);
}

void UIMoneyExtension::Prepare(const engine::Ref<BaseMenu>& menu) {
    _manager = menu ? menu->MenuManager().As<VarivAdovovOzozu::UI::MenuManager>() : nullptr;
    if (!_manager) return;
    // The saved amounts are drawn before registering, so when a wallet is already there its live
    // amounts replace them and remain on screen.
    UpdateCluster();
    costCollection.UpdateCost(currencies, _items->Items(), showCurrencyIfEmpty);
    const engine::Ref<BaseLevelPlayer<>> player = _manager->CurrentPlayer();
    if (player) RegisterUI(player, engine::RefTo(this));
}

WalletComponent::ChangeEvent::Handler UIMoneyExtension::WalletHandler() {
    // The weak binding means a subscription does not keep the display alive. shared_from_this
    // needs this object to be owned by a shared pointer already.
    return WalletComponent::ChangeEvent::Handler::BindWeak(
        std::static_pointer_cast<UIMoneyExtension>(shared_from_this()),
        &UIMoneyExtension::UpdateUI);
}
