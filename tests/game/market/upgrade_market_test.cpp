// The upgrade market of a furniture slot: buying upgrades for money (income rises, only a payment
// that took place unlocks), advert upgrades and what each advert answer does, the customisation
// tabs behind the remote switch and their rewarded unlock, the free tutorial upgrade, listeners
// bound once however often the menu opens, and slot data whose advert offers cannot be claimed.
#include "game/market/upgrade_market_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/asset_database.h"
#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "game/context/cargo_analytics.h"
#include "game/rooms/income_updater.h"
#include "game/rooms/room_script.h"
#include "shell/economy/ui_money_extension.h"
#include "shell/economy/wallet_component.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using Zone = DropZoneComponent::Data;
using Claim = AGameContext::ClaimResult;

int MarketCount(const std::vector<std::string>& events, const std::string& name) {
    return static_cast<int>(std::count(events.begin(), events.end(), name));
}

// Invokes the button's event directly, so no pointer or raycast is involved.
void MarketClick(const engine::Ref<UIItem>& cell) { cell->buttons[0]->button->onClick.Invoke(); }

bool MarketInteractable(const engine::Ref<UIItem>& cell) {
    return cell->buttons[0]->button->Interactable();
}

std::string MarketText(const engine::Ref<UIItem>& cell, int32_t index) {
    return cell->texts[index]->GetText();
}

// Most tests call Start to boot the game, load the level and create the menu, then Pay to fund the
// wallet and Open to show the slot with a given key. The test of refused slot data boots and plays
// by itself, because it must spoil the analytics before the level loads.
class UpgradeMarket : public CargoContextTest {
protected:
    // Zone 3: a crate whose lid costs 3 at a price factor of 0.1; zone 4: a sofa with a cover for
    // 40 (+10) and a blanket for an advert (+5); zone 5: a lamp with two variant categories. All
    // three stand placed in the first room.
    void Start(const engine::sdk::RemoteValues& remote = {}) {
        Boot(remote);
        analytics = CargoAnalytics::Get(*context);
        player = Play("levels/market");
        wallet = MakeWallet(player, true);
        _world->Step();
        // The menu compares prices with the player's main wallet and pays from it, so the wallet
        // has to be registered before a slot is opened.
        UIMoneyExtension::SetMainWallet(player, wallet);
        menu = engine::Instantiate(
            engine::AssetDatabase::Load<UpgradeMarketMenu>("templates/upgrade_market"));
        // These listeners are added once for the life of the menu, so `closed` and `upgraded` grow
        // only by what the menu itself raises.
        menu->handleClose += [this](engine::Ref<UpgradeMarketMenu>) { ++closed; };
        menu->itemUpgraded +=
            [this](engine::Ref<UpgradeMarketMenu>, int32_t n) { upgraded.push_back(n); };
    }
    // Adds the amount to currency 0 of the wallet, the one whose balance the tests read; nothing
    // is spent here.
    void Pay(int32_t amount) { ASSERT_TRUE(wallet->Change({0, amount}, "")); }
    void Open(int32_t key) {
        // Cells are drawn when the menu is prepared, so a menu that is already open is popped
        // first. Calling Open again with the same key therefore refreshes it.
        if (menu->CurrentState() == BaseMenu::State::Open) {
            ASSERT_TRUE(flow->PopMenuControlled(menu, nullptr, false));
        }
        _world->Step();
        ASSERT_TRUE(menu->Open(flow, At<Zone>(player, key), false));
        _world->Step(2);
    }
    int32_t Income() const {
        return At<RoomSpawnerComponent::Data>(player, 1)
            ->Room()
            ->upgradeModule->incomeUpdater->IncomeAmount;
    }
    engine::Ref<UIItem> Option(int32_t n) const { return menu->options[n]; }

    engine::Ref<CargoAnalytics> analytics;
    engine::Ref<BaseLevelPlayer<>> player;
    engine::Ref<WalletComponent> wallet;
    engine::Ref<UpgradeMarketMenu> menu;
    int closed = 0;
    // The index of each upgrade bought or claimed, in order; its size shows whether a click
    // counted more than once.
    std::vector<int32_t> upgraded;
};

TEST_F(UpgradeMarket, BuyingAnUpgradePaysItsScaledCostSavesItAndRaisesTheRoomsIncome) {
    Start();
    Pay(40);
    Open(4);
    EXPECT_EQ(flow->TopMenu(), menu.As<BaseMenu>());
    EXPECT_EQ(MarketCount(EventsSent(), "upgrade_ui_opened"), 1);
    ASSERT_EQ(menu->options.Count(), 2);
    EXPECT_EQ(Option(0)->CurrentState(), UpgradeMarketMenu::kBuy);
    EXPECT_EQ(MarketText(Option(0), 0), "$40");
    EXPECT_EQ(MarketText(Option(0), 1), "+ $10");
    EXPECT_TRUE(MarketInteractable(Option(0))) << "money equal to the cost is enough";
    EXPECT_EQ(Option(1)->CurrentState(), UpgradeMarketMenu::kAdvert);
    // Read before the purchase, because the test checks how much the income rises and not its
    // absolute value.
    const int32_t before = Income();

    MarketClick(Option(0));
    EXPECT_EQ(wallet->GetAmount(0), 0);
    EXPECT_TRUE(At<Zone>(player, 4)->IsUpgradeUnlocked(0));
    // In the slot's saved number, bit 32 stands for upgrade 0. The mask leaves the other bits out
    // of the comparison.
    EXPECT_EQ(Progress()->GetLong(At<Zone>(player, 4)->SaveKey(), 0) & (int64_t{1} << 32),
              int64_t{1} << 32)
        << "saved at once";
    // The rise equals the "+ $10" that the cell promised.
    EXPECT_EQ(Income(), before + 10);
    EXPECT_EQ(Option(0)->CurrentState(), UpgradeMarketMenu::kOwned);
    EXPECT_EQ(upgraded, std::vector<int32_t>{0});
    EXPECT_EQ(MarketCount(EventsSent(), "upgrade_bought"), 1);
    // The cell now shows the owned state, and a further click must neither pay nor raise the event
    // again.
    MarketClick(Option(0));
    EXPECT_EQ(upgraded.size(), 1u) << "an owned upgrade is not bought again";
}

TEST_F(UpgradeMarket, OnlyAPaymentThatTookPlaceUnlocksAndTheCellFollowsTheMoney) {
    Start();
    Pay(39);
    Open(4);
    EXPECT_FALSE(MarketInteractable(Option(0))) << "one less than the cost";
    // Goes past the disabled button straight to the handler, so the purchase has to be stopped by
    // the payment failing and not by the look of the cell.
    menu->ButtonClick(Option(0), 0);  // a click that reaches the cell all the same
    EXPECT_FALSE(At<Zone>(player, 4)->IsUpgradeUnlocked(0));
    EXPECT_EQ(wallet->GetAmount(0), 39);
    EXPECT_TRUE(upgraded.empty());
    EXPECT_EQ(MarketCount(EventsSent(), "upgrade_bought"), 0);

    Pay(1);
    // The wallet now holds 40, exactly the cost, but the cell keeps its old state until the menu
    // is opened again.
    EXPECT_FALSE(MarketInteractable(Option(0))) << "drawn when the menu was prepared";
    Open(4);
    EXPECT_TRUE(MarketInteractable(Option(0)));
}

TEST_F(UpgradeMarket, AnAdvertUpgradeUnlocksOnlyWhenClaimedAndTheMenuTakesInputMeanwhile) {
    Start();
    adverts->rewardedReady = true;
    Open(3);
    // 3 x 0.1 is 0.3, which comes to 0 as a whole price. An upgrade without a price is offered for
    // an advert instead of being given away.
    EXPECT_EQ(Option(0)->CurrentState(), UpgradeMarketMenu::kAdvert)
        << "a cost of 3 comes to 0 at the slot's price factor";
    Open(4);
    // The order of the rows matters: the finished advert comes last because it unlocks the
    // upgrade, and the rows before it need it still locked.
    const struct {
        RewardedResult answer;
        bool unlocked;
    } cases[] = {
        {RewardedResult::Failed, false},
        {RewardedResult::Skipped, false},
        {RewardedResult::Finished, true},
    };
    for (const auto& c : cases) {
        // Emptied in each round, so that a size of 1 and index 0 refer to the request of this
        // click.
        adverts->rewarded.clear();
        MarketClick(Option(1));
        ASSERT_EQ(adverts->rewarded.size(), 1u);
        EXPECT_FALSE(menu->Interactable()) << "no input while the claim runs";
        adverts->rewarded[0].Invoke(c.answer);
        EXPECT_TRUE(menu->Interactable());
        EXPECT_EQ(At<Zone>(player, 4)->IsUpgradeUnlocked(1), c.unlocked);
        // The events add up over the rounds, so the count of 1 in the last row also shows that the
        // failed and skipped adverts sent none.
        EXPECT_EQ(MarketCount(EventsSent(), "upgrade_advert_watched"), c.unlocked ? 1 : 0);
        EXPECT_EQ(Option(1)->CurrentState(),
                  c.unlocked ? UpgradeMarketMenu::kOwned : UpgradeMarketMenu::kAdvert);
    }
}

TEST_F(UpgradeMarket, AClaimUnderAnEventWithoutAnAssetFailsAndTheMenuNeverStaysBusy) {
    Start();
    adverts->rewardedReady = true;
    Open(4);
    // Removed only after the level has loaded and the menu is open, because the same gap at load
    // would already be refused.
    analytics->upgradeItemEvent.analytics = nullptr;
    MarketClick(Option(1));
    // The claim fails before any advert is requested, so no answer will ever come to release the
    // menu; the input must be back as soon as the click returns.
    EXPECT_TRUE(menu->Interactable());
    EXPECT_TRUE(adverts->rewarded.empty());
    EXPECT_FALSE(At<Zone>(player, 4)->IsUpgradeUnlocked(1));
}

TEST_F(UpgradeMarket, SlotDataWhoseAdvertOffersHaveNoRewardedEventIsRefusedAtLoad) {
    Boot();
    analytics = CargoAnalytics::Get(*context);
    const struct {
        // A pointer to member lets each row name the event it breaks, so one loop serves both.
        AnalyticsEvent CargoAnalytics::*event;
        const char* message;
    } cases[] = {
        {&CargoAnalytics::upgradeItemEvent,
         "Level 'market': DropZoneComponent 3: upgrade 0 of 'Crate' is offered for a rewarded "
         "advert, but the analytics event upgradeItemEvent has no asset"},
        {&CargoAnalytics::customUpgradeRewarded,
         "Level 'market': DropZoneComponent 5: the customisation of 'Lamp' is unlocked by a "
         "rewarded advert, but the analytics event customUpgradeRewarded has no asset"},
    };
    for (const auto& c : cases) {
        _log.Clear();
        // The ->* operator works on a raw pointer here, hence the Get().
        AnalyticsEvent& event = analytics.Get()->*c.event;
        event.analytics = nullptr;
        auto refused = Play("levels/market", 0);
        EXPECT_TRUE(_log.Contains(c.message)) << c.message;
        // Ends the refused level and then restores the asset, so that the next row starts with
        // only its own event broken.
        End(refused);
        event.analytics = analytics;
    }
}

TEST_F(UpgradeMarket, TheRemoteSwitchChoosesBetweenTheListAndTheCustomisationTabs) {
    Start();
    // Only "true" in any mix of case turns the tabs on; "yes" counts as off. The rows alternate,
    // so the switch is tried in both directions on the same menu.
    const struct {
        const char* remote;
        bool tabs;
    } cases[] = {{"False", false}, {"TRUE", true}, {"yes", false}, {"true", true}};
    for (const auto& c : cases) {
        engine::sdk::SimulatedServices::RemoteConfig().SetValues(
            {{"customUpgradesEnabled", c.remote}});
        analytics->OnEnable();  // fetch the remote values again
        Open(5);
        EXPECT_EQ(menu->customUpgradeMenu->root->GetGameObject()->ActiveSelf(), c.tabs) << c.remote;
        EXPECT_EQ(menu->upgradeRoot->GetGameObject()->ActiveSelf(), !c.tabs) << c.remote;
        if (c.tabs) {
            // One page for each of the lamp's two variant categories.
            EXPECT_EQ(menu->customUpgradeMenu->pageTabs->pageCollection->PageCount(), 2);
        }
    }
}

TEST_F(UpgradeMarket, TheCustomisationUnlocksAfterAClaimedAdvertAndThenSwitchesVariants) {
    Start({{"customUpgradesEnabled", "TRUE"}});
    adverts->rewardedReady = true;
    Open(5);
    auto& custom = *menu->customUpgradeMenu;
    const auto page = custom.pageTabs->pageCollection->GetPage<CustomUpgradePage>(0);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->items.Count(), 3);
    // State 1 marks the variant in use and 0 the others, so the lamp starts with its first
    // variant.
    EXPECT_EQ(page->items[0]->CurrentState(), 1);
    ASSERT_EQ(custom.pageTabs->tabs.Count(), 2);
    EXPECT_EQ(MarketText(custom.pageTabs->tabs[1], 0), "foot");
    EXPECT_TRUE(custom.rewardedButton->GetGameObject()->ActiveSelf());
    const auto lamp = At<Zone>(player, 5);
    // Looks at the lamp standing in the room and not at the menu: a variant is a named child of
    // the placed item that is switched on or off.
    const auto shown = [&](const char* name) {
        return lamp->PlacedItem()->GetTransform()->Find(name)->GetGameObject()->ActiveSelf();
    };

    // Set to a different state by hand, so that finding 0 after the click proves that the locked
    // choice changed it.
    custom.rewardedButton->SetState(1);
    MarketClick(page->items[2]);
    EXPECT_EQ(custom.rewardedButton->CurrentState(), 0) << "a locked choice points at the unlock";
    EXPECT_FALSE(shown("Blue"));
    EXPECT_EQ(page->items[2]->CurrentState(), 0);

    // The unlock covers the whole customisation of the slot, after which the button that offered
    // it is hidden.
    MarketClick(custom.rewardedButton);
    ASSERT_EQ(adverts->rewarded.size(), 1u);
    adverts->rewarded[0].Invoke(RewardedResult::Finished);
    EXPECT_TRUE(lamp->IsCustomizationUnlocked());
    EXPECT_EQ(MarketCount(EventsSent(), "custom_advert_watched"), 1);
    EXPECT_FALSE(custom.rewardedButton->GetGameObject()->ActiveSelf());

    // The same click as before the unlock now takes effect: Blue replaces Red, the marks move from
    // item 0 to item 2, and the choice is stored as 2 for category 0.
    MarketClick(page->items[2]);
    EXPECT_TRUE(shown("Blue"));
    EXPECT_FALSE(shown("Red"));
    EXPECT_EQ(page->items[0]->CurrentState(), 0);
    EXPECT_EQ(page->items[2]->CurrentState(), 1);
    EXPECT_EQ(page->LastActiveItem(), 2);
    EXPECT_EQ(lamp->CustomizationGroup()->CustomUpgrades().Get(0), 2);
}

TEST_F(UpgradeMarket, TheTutorialGivesTheFirstUpgradeFreeAndItIsStillSavedAndPaysIncome) {
    Start();
    // No money has been paid in, so any upgrade obtained below cannot have come from the wallet.
    Open(4);
    const int32_t before = Income();
    auto& tutorial = *menu->tutorialMenu;
    EXPECT_FALSE(tutorial.Enabled()) << "hidden when the menu is prepared";
    // Enabling the tutorial sets the price of the first option to $0, which makes it affordable
    // with an empty wallet.
    tutorial.SetEnabled(true);
    EXPECT_EQ(MarketText(Option(0), 0), "$0");
    EXPECT_TRUE(MarketInteractable(Option(0)));
    // The tutorial's button has to lie on the first option, so that the player taps the place
    // where the real one is.
    EXPECT_LT((tutorial.button->GetTransform()->Position() - Option(0)->GetTransform()->Position())
                  .Magnitude(),
              1e-4f);
    tutorial.button->onClick.Invoke();
    EXPECT_FALSE(tutorial.Enabled());
    EXPECT_TRUE(At<Zone>(player, 4)->IsUpgradeUnlocked(0));
    EXPECT_EQ(wallet->GetAmount(0), 0) << "nothing spent";
    // The free upgrade brings the same income of 10 as a bought one.
    EXPECT_EQ(Income(), before + 10);
}

TEST_F(UpgradeMarket, ListenersAreBoundOnceHoweverOftenTheMenuOpens) {
    Start({{"customUpgradesEnabled", "TRUE"}});
    // Enough for two payments of 40, so a doubled purchase would show as 20 left instead of 60.
    Pay(100);
    // If each opening bound its listeners again, the single close click below would be counted
    // three times.
    for (int i = 0; i < 3; ++i) Open(4);
    menu->closeButton->onClick.Invoke();
    EXPECT_EQ(closed, 1);
    MarketClick(Option(0));
    EXPECT_EQ(wallet->GetAmount(0), 60);
    EXPECT_EQ(upgraded.size(), 1u);
    Open(5);
    Open(5);
    // The customisation view has a close button of its own that raises the same event, so one more
    // close brings the total from 1 to 2.
    menu->customUpgradeMenu->closeButton->onClick.Invoke();
    EXPECT_EQ(closed, 2);
}

}  // namespace
}  // namespace cargo_test
