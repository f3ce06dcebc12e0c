/*
 * Runs the upgrade menu of one slot at a time, with the slot in _zone as the state that the
 * handlers work on. Prepare takes the slot and picks one of two views: the option list, or the
 * customisation pages. In the list, a click leads through payment or a rewarded advert to
 * UnlockItemDirect, which the tutorial button reaches without either. In the customisation view, a
 * claimed advert unlocks the slot and the pages are prepared again. Prepare must run before any
 * handler, and it may run again on the same objects, so handlers are removed before they are
 * added.
 */
#include "game/market/upgrade_market_menu.h"

#include <algorithm>
#include <utility>

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/text_format.h"
#include "engine/core/text_parse.h"
#include "engine/ui/rect_transform.h"
#include "game/cargo/cargo_level.h"
#include "game/context/cargo_analytics.h"
#include "shell/context/game_context.h"
#include "shell/economy/ui_money_extension.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(UpgradeMarketMenu)
REFLECT_DEFINE(UpgradeMarketMenu::CustomUpgradeMenu)
REFLECT_DEFINE(UpgradeMarketMenu::TutorialMenu)

namespace {

void UpgradeMarketShow(const engine::Ref<engine::Transform>& root, bool shown) {
    if (root) root->GetGameObject()->SetActive(shown);
}

/// Adds `handler` to `event` once, however often it is bound.
template <class Event, class Handler>
void UpgradeMarketBindOnce(Event& event, const Handler& handler) {
    // Prepare runs again on the same buttons, and adding alone would make one click run the
    // handler once per earlier Prepare.
    event -= handler;
    event += handler;
}

}  // namespace

// ---- the menu ---------------------------------------------------------------------------------

bool UpgradeMarketMenu::Open(const engine::Ref<VarivAdovovOzozu::UI::MenuManager>& flow,
                             const std::shared_ptr<DropZoneComponent::Data>& zone, bool animation) {
    if (!flow) engine::ThrowNullReference();
    const engine::Ref<UpgradeMarketMenu> self = engine::RefTo(this);
    // Registration comes before Prepare, because Prepare copies MenuManager() into _manager, where
    // Context looks first.
    if (MenuManager() != flow) flow->EnsureRegistration(self);
    // Filling comes before the push, so the onOpen handler that writes the tab names is already
    // bound when the menu opens.
    Prepare(zone);
    return flow->PushMenu(self, nullptr, animation);
}

engine::Ref<AGameContext> UpgradeMarketMenu::Context() const {
    if (_manager && _manager->Context()) return _manager->Context().As<AGameContext>();
    return _zone && _zone->Player() ? _zone->Player()->Context() : engine::Ref<AGameContext>();
}

// Throws when there is no context, so callers use the result without a check. Prepare fires an
// event through it and therefore needs a context from the flow or from the slot's player.
engine::Ref<CargoAnalytics> UpgradeMarketMenu::Analytics() const {
    const engine::Ref<AGameContext> context = Context();
    if (!context) engine::ThrowNullReference();
    return CargoAnalytics::Get(*context);
}

bool UpgradeMarketMenu::CustomUpgradesEnabled() const {
    bool enabled = false;  // any text but "true" or "false" reads as off
    (void)engine::TryParseBool(Analytics()->customUpgradesEnabled.Value(), enabled);
    return enabled;
}

void UpgradeMarketMenu::Prepare(const std::shared_ptr<DropZoneComponent::Data>& zone) {
    if (!zone) engine::ThrowNullReference();
    // Both _manager and _zone have to be set before Analytics() is called below, since Context
    // reads them; otherwise it would answer from the former slot.
    _manager = MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
    _zone = zone;
    const engine::Ref<UpgradeMarketMenu> self = engine::RefTo(this);
    // Hides an overlay left showing from an earlier slot before the new slot's view is filled.
    tutorialMenu->Prepare(self);
    Analytics()->furnitureUpgradeUiOpened.FireEvent({}, -1);
    if (closeButton)
        UpgradeMarketBindOnce(closeButton->onClick, engine::Action<>::Handler::Bind(
                                                        this, &UpgradeMarketMenu::FireHandleClose));

    const engine::Ref<CargoItem>& placed = _zone->PlacedItem();
    // The remote switch is asked last, only for a placed item that has categories. An empty slot
    // falls through to the option list. The two views exclude each other, and the option cells are
    // not refilled when the customisation view is chosen.
    if (placed && placed->HasCustomUpgrades() && CustomUpgradesEnabled()) {
        customUpgradeMenu->SetEnabled(self, true);
        UpgradeMarketShow(upgradeRoot, false);
        return;
    }
    customUpgradeMenu->SetEnabled(self, false);
    UpgradeMarketShow(upgradeRoot, true);
    PrepareOptions();
}

void UpgradeMarketMenu::PrepareOptions() {
    const int32_t count = _zone->UpgradeCount();
    options.SetCount(count);
    // One handler serves all cells; the clicked cell's tag tells which upgrade is meant.
    const auto click =
        UIItem::Button::ClickAction::Handler::Bind(this, &UpgradeMarketMenu::ButtonClick);
    for (int32_t n = 0; n < count; ++n) {
        const engine::Ref<UIItem> cell = options[n];
        std::string name;
        engine::Ref<engine::Sprite> icon;
        _zone->GetUpgradeInfo(n, name, icon);
        int32_t cost = 0, income = 0;
        _zone->GetUpgradeMoney(n, cost, income);
        if (cell->images.LengthOrZero() > 0 && cell->images[0]) cell->images[0]->SetSprite(icon);
        SetCost(cell, cost);
        engine::Ref<engine::Text> incomeText;
        if (cell->TryGetText(1, incomeText))
            incomeText->SetText(engine::Format(incomeFormat, income));
        // The tag has to be written before RefreshButtonVisual runs at the end of this pass,
        // because that method takes the upgrade index from it, as ButtonClick and UnlockItemDirect
        // do later.
        cell->tag = n;
        if (cell->buttons.LengthOrZero() > 0 && cell->buttons[0])
            UpgradeMarketBindOnce(cell->buttons[0]->OnClick, click);
        if (cell->animator && cell->extraAnims.LengthOrZero() > 0) cell->PlayExtraAnim(0, 1.0f);
        RefreshButtonVisual(n);
    }
}

void UpgradeMarketMenu::SetCost(const engine::Ref<UIItem>& ui, int32_t cost) const {
    engine::Ref<engine::Text> text;
    // With the default costFormat a cost of 250 reads "$250". Only the text changes: the price
    // charged is read from the slot again at the click.
    if (ui && ui->TryGetText(0, text)) text->SetText(engine::Format(costFormat, cost));
}

// Here i is the position of the cell and n the upgrade index from its tag; PrepareOptions makes
// them equal. The state set here decides what ButtonClick does, so it must be refreshed whenever
// ownership or money changes.
void UpgradeMarketMenu::RefreshButtonVisual(int32_t i) {
    const engine::Ref<UIItem> cell = options[i];
    const int32_t n = cell->tag;
    engine::Ref<engine::Button> button;
    if (cell->buttons.LengthOrZero() > 0 && cell->buttons[0]) button = cell->buttons[0]->button;
    // Enabled first, because only the buy branch may disable the button. Without this, a cell that
    // was too dear and is now owned or free would stay disabled.
    if (button) button->SetInteractable(true);
    // Ownership is tested before the cost, so an owned upgrade with a cost of 0 shows as owned and
    // not as an advert.
    if (_zone->IsUpgradeUnlocked(n)) {
        cell->SetState(kOwned);
        return;
    }
    int32_t cost = 0, income = 0;
    _zone->GetUpgradeMoney(n, cost, income);
    if (cost <= 0) {
        cell->SetState(kAdvert);
        return;
    }
    cell->SetState(kBuy);
    const engine::Ref<AGameContext> context = Context();
    // With 250 in hand, a cost of 300 disables the button and a cost of 250 leaves it enabled.
    // Without a context the balance is unknown and the button is disabled.
    if (button) button->SetInteractable(context && paymentModule.GetCurrent(*context) >= cost);
}

void UpgradeMarketMenu::ButtonClick(engine::Ref<UIItem> ui, int32_t) {
    if (!ui || !_zone) return;
    const int32_t n = ui->tag;
    // The drawn state picks the path. An owned cell reaches the default branch, so clicking it
    // does nothing.
    switch (ui->CurrentState()) {
        case kAdvert:
            ClaimUpgrade(ui);
            return;
        case kBuy: {
            int32_t cost = 0, income = 0;
            _zone->GetUpgradeMoney(n, cost, income);
            if (!PayUpgrade(n, cost)) {
                // The money changed since the cell was drawn: show what it can do now.
                RefreshButtonVisual(n);
                return;
            }
            // Reached only after PayUpgrade has returned true, so a refused payment neither
            // unlocks the upgrade nor fires the purchase event.
            UnlockItemDirect(ui);
            Analytics()->furnitureUpgradeMoney.FireEvent({}, -1);
            return;
        }
        default:
            return;
    }
}

// Checks the balance first, then books the cost as a negative change. For an item named Sofa, an
// upgrade named Velvet and a cost of 300, the change is -300 under the label
// "item-upgrade-Sofa-Velvet".
bool UpgradeMarketMenu::PayUpgrade(int32_t index, int32_t cost) {
    const engine::Ref<AGameContext> context = Context();
    if (!context || paymentModule.GetCurrent(*context) < cost) return false;
    const engine::Ref<BaseLevelPlayer<>> player = _zone->Player();
    engine::Ref<WalletComponent> wallet;
    (void)UIMoneyExtension::TryGetMainWallet(player, wallet);
    std::string name;
    engine::Ref<engine::Sprite> icon;
    _zone->GetUpgradeInfo(index, name, icon);
    const std::string item =
        _zone->PlacedItem() ? _zone->PlacedItem()->GetGameObject()->Name() : "";
    return paymentModule.Change(player, wallet, "item-upgrade-" + item + "-" + name, -cost);
}

void UpgradeMarketMenu::ClaimUpgrade(const engine::Ref<UIItem>& ui) {
    const engine::Ref<CargoAnalytics> analytics = Analytics();
    const engine::Ref<UpgradeMarketMenu> self = engine::RefTo(this);
    // Shared by the callback and the catch block below, so that whichever comes first settles the
    // claim and a later answer is ignored.
    auto answered = std::make_shared<bool>(false);
    // The menu stays non-interactable until the advert is answered or the call throws; each of
    // these ways out has to turn it on again.
    SetInteractable(false);
    try {
        analytics->upgradeItemEvent.ShowRewardedAdd(
            [self, ui, analytics, answered](AGameContext::ClaimResult answer) {
                if (*answered || !self) return;
                *answered = true;
                self->SetInteractable(true);
                // An advert that was not claimed ends here: the menu is usable again, but nothing
                // is unlocked.
                if (answer != AGameContext::ClaimResult::Claimed || !ui) return;
                self->UnlockItemDirect(ui);
                if (analytics) analytics->upgradeItemEventFinished.FireEvent({}, -1);
            });
    } catch (...) {
        *answered = true;
        // No answer may be coming after a throw, so the menu is given back here before the
        // exception goes on to the caller.
        SetInteractable(true);
        throw;
    }
}

// The common last step of a purchase, a claimed advert and the tutorial. It checks neither money
// nor ownership, so callers must have settled the price before.
void UpgradeMarketMenu::UnlockItemDirect(const engine::Ref<UIItem>& ui) {
    if (!ui || !_zone) engine::ThrowNullReference();
    if (ui->animator && ui->extraAnims.LengthOrZero() > 0) ui->PlayExtraAnim(0, 0.0f);
    const int32_t n = ui->tag;
    _zone->UnlockUpgrade(n);
    // Every cell is refreshed, not just this one, because a purchase also changes what the others
    // can do: with 500 in hand and two options at 300, buying one leaves 200 and disables the
    // other.
    for (int32_t i = 0; i < options.Count(); ++i) RefreshButtonVisual(i);
    // Runs last, so the listener finds the upgrade unlocked and the cells redrawn.
    if (itemUpgraded.Count() > 0) itemUpgraded.Invoke(engine::RefTo(this), n);
}

void UpgradeMarketMenu::FireHandleClose() {
    if (handleClose.Count() > 0) handleClose.Invoke(engine::RefTo(this));
}

// ---- the customisation view -------------------------------------------------------------------

void UpgradeMarketMenu::CustomUpgradeMenu::SetEnabled(const engine::Ref<UpgradeMarketMenu>& menu,
                                                      bool enable) {
    UpgradeMarketShow(root, enable);
    _menu = menu;
    // When hiding, the method stops here: the menu is remembered, but _zone keeps its former slot
    // until the view is next shown.
    if (!enable || !menu) return;
    _zone = menu->Zone();
    UpdateVisuals(_zone && _zone->IsCustomizationUnlocked());
}

void UpgradeMarketMenu::CustomUpgradeMenu::UpdateVisuals(bool customizationUnlocked) {
    if (!_zone || !_menu) engine::ThrowNullReference();
    const engine::Ref<CargoItem>& placed = _zone->PlacedItem();
    if (!placed) engine::ThrowNullReference();
    const int32_t categories = placed->CustomUpgradeCount();
    if (pageTabs && pageTabs->pageCollection) {
        // The page count is set before the loop, which fetches each page by its index.
        pageTabs->pageCollection->SetPageCount(categories);
        for (int32_t i = 0; i < categories; ++i)
            PreparePage(i, placed->customUpgrades[i].ActiveItemIndex(), customizationUnlocked);
    }
    UpgradeMarketBindOnce(_menu->onOpen, BaseMenu::OnOpenDelegate::Handler::Bind(
                                             this, &CustomUpgradeMenu::OnMenuOpen));
    if (closeButton)
        UpgradeMarketBindOnce(
            closeButton->onClick,
            engine::Action<>::Handler::Bind(_menu.Get(), &UpgradeMarketMenu::FireHandleClose));
    // The button follows the slot's own state, while the pages get the flag passed in; an unlock
    // must therefore be stored in the slot before this method is called.
    const bool unlocked = _zone->IsCustomizationUnlocked();
    SetRewardedButtonVisible(!unlocked);
    if (!unlocked && rewardedButton && rewardedButton->buttons.LengthOrZero() > 0 &&
        rewardedButton->buttons[0])
        UpgradeMarketBindOnce(rewardedButton->buttons[0]->OnClick,
                              UIItem::Button::ClickAction::Handler::Bind(
                                  this, &CustomUpgradeMenu::OnRewardedItemClick));
}

void UpgradeMarketMenu::CustomUpgradeMenu::PreparePage(int32_t pageIndex, int32_t currentItemIndex,
                                                       bool customizationUnlocked) {
    if (!pageTabs || !pageTabs->pageCollection) return;
    const auto page = pageTabs->pageCollection->GetPage<CustomUpgradePage>(pageIndex);
    if (!page) return;
    page->Prepare(_zone, pageIndex, currentItemIndex, customizationUnlocked,
                  CustomUpgradePage::ItemClicked::Handler::Bind(
                      this, &CustomUpgradeMenu::OnLockedItemClicked));
}

void UpgradeMarketMenu::CustomUpgradeMenu::OnLockedItemClicked() {
    if (rewardedButton) rewardedButton->SetState(0);
}

void UpgradeMarketMenu::CustomUpgradeMenu::OnRewardedItemClick(engine::Ref<UIItem>, int32_t) {
    OnRewardedButtonClick();
}

void UpgradeMarketMenu::CustomUpgradeMenu::OnRewardedButtonClick() {
    if (!_menu || !_zone) return;
    const engine::Ref<CargoAnalytics> analytics = _menu->Analytics();
    const engine::Ref<UpgradeMarketMenu> menu = _menu;
    // The slot is copied because the menu may be prepared for another one before the advert is
    // answered. If the claim began at slot A and the menu now shows slot B, A is unlocked and B's
    // view is left alone.
    const std::shared_ptr<DropZoneComponent::Data> zone = _zone;
    analytics->customUpgradeRewarded.ShowRewardedAdd(
        [menu, zone, analytics](AGameContext::ClaimResult answer) {
            if (answer != AGameContext::ClaimResult::Claimed) return;
            if (analytics) analytics->customUpgradeRewardedFinished.FireEvent({}, -1);
            zone->UnlockCustomization();
            // The view is refreshed only while it still shows this slot.
            if (menu && menu->Zone() == zone) menu->customUpgradeMenu->UpdateVisuals(true);
        });
}

void UpgradeMarketMenu::CustomUpgradeMenu::OnMenuOpen(engine::Ref<BaseMenu>) { UpdateTabNames(); }

void UpgradeMarketMenu::CustomUpgradeMenu::UpdateTabNames() {
    if (!pageTabs || !_zone || !_zone->PlacedItem()) return;
    const engine::Ref<CargoItem>& placed = _zone->PlacedItem();
    // Takes the smaller count so that neither list is overrun: with 3 tabs and 5 categories, the
    // first 3 names are written.
    const int32_t count = std::min(pageTabs->tabs.Count(), placed->CustomUpgradeCount());
    for (int32_t i = 0; i < count; ++i) {
        engine::Ref<engine::Text> text;
        if (pageTabs->tabs[i]->TryGetText(0, text))
            text->SetText(placed->customUpgrades[i].categoryName);
    }
}

void UpgradeMarketMenu::CustomUpgradeMenu::SetRewardedButtonVisible(bool visible) {
    if (rewardedButton) rewardedButton->GetGameObject()->SetActive(visible);
}

// ---- the tutorial overlay ---------------------------------------------------------------------

void UpgradeMarketMenu::TutorialMenu::Prepare(const engine::Ref<UpgradeMarketMenu>& menu) {
    _menu = menu;
    SetEnabled(false);
}

bool UpgradeMarketMenu::TutorialMenu::Enabled() const {
    return tutorialRoot && tutorialRoot->GetGameObject()->ActiveSelf();
}

void UpgradeMarketMenu::TutorialMenu::SetEnabled(bool enabled) {
    // Asking for the state the overlay is already in does nothing, so a repeated show does not
    // place the button again.
    if (!tutorialRoot || Enabled() == enabled) return;
    tutorialRoot->GetGameObject()->SetActive(enabled);
    if (!enabled || !_menu || _menu->options.Count() == 0) return;
    const engine::Ref<UIItem> option = _menu->options[0];
    if (button) {
        const auto target = button->GetTransform();
        const auto source = option->GetTransform();
        target->SetPosition(source->Position());
        const auto from = source.As<engine::RectTransform>();
        const auto to = target.As<engine::RectTransform>();
        const float targetScale = target->LossyScale().x;
        if (from && to && targetScale != 0.0f) {
            // Rect sizes are in local units, so the size is multiplied by the ratio of the two
            // world scales to cover the same area. An option 200 wide at scale 0.5 gives a button
            // at scale 1 a width of 100. A target scale of 0 is excluded above, as it would divide
            // by zero.
            const engine::Vector2 size =
                from->GetRect().Size() * (source->LossyScale().x / targetScale);
            to->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, size.x);
            to->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, size.y);
        }
        UpgradeMarketBindOnce(button->onClick,
                              engine::Action<>::Handler::Bind(this, &TutorialMenu::OnClick));
    }
    _menu->SetCost(option, 0);
    // RefreshButtonVisual may have disabled this button for lack of money, which does not matter
    // for a free upgrade.
    if (option->buttons.LengthOrZero() > 0 && option->buttons[0] && option->buttons[0]->button)
        option->buttons[0]->button->SetInteractable(true);
}

void UpgradeMarketMenu::TutorialMenu::OnClick() {
    if (!_menu || _menu->options.Count() == 0) return;
    // Goes past ButtonClick, so no payment is tried and no purchase event is fired.
    _menu->UnlockItemDirect(_menu->options[0]);
    SetEnabled(false);
}
