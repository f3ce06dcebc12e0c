/*
 * Pays the popup's money through a chain of lookups, from popup to context, screen flow, current
 * player and main wallet; a gap at any link ends it without a payment.
 */
#include "game/context/interstitial_popup_on_close.h"

#include "shell/economy/ui_money_extension.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(InterstiailPopupOnClose)

void InterstiailPopupOnClose::OnContinueButtonClick(const engine::Ref<InterstitialPopup>& popup) {
    if (!popup || !popup->Context()) return;
    const auto& flow = popup->Context()->MenuManager();
    if (!flow) return;
    engine::Ref<WalletComponent> wallet;
    if (!UIMoneyExtension::TryGetMainWallet(flow->CurrentPlayer(), wallet) || !wallet) return;
    (void)wallet->Change(ItemCluster::ItemContent(0, popup->Money()), c_source);
}
