// Market purchase: the purchase rule over every payment source, equipping, the simple shop's
// cells, the advert-unlock button and the advert counts per item.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "../economy/economy_fixture.h"
#include "engine/base/errors.h"
#include "shell/economy/ui_money_extension.h"
#include "shell/market/basic_market_menu.h"
#include "shell/market/item_ad_count_tracker.h"
#include "shell/market/rewarded_button.h"

namespace economy_test {
namespace {

// Sets up a shop over two kinds of set: skins, which are owned once and can be equipped, and
// boosts, which stack. Both shop events go into one list, so a test checks their order as well as
// their number.
class Market : public EconomyTest {
protected:
    Market() {
        // Hat costs 10 plus 5 per rank, so 15 at rank 1 and 10 at rank 0.
        skins = MakeSet("skins", false, {{"Hat", 10, 5}, {"Cape", 30}}, -1);
        boosts = MakeSet("boosts", true, {{"Boost", 20}});
        auto go = engine::GameObject::Create("Shop");
        go->SetActive(false);
        shop = go->AddComponent<BasicMarketMenu>();
        shop->itemSet = skins;
        flow->EnsureRegistration(shop);
        shop->onItemBought += [this](Ref<ItemSet> set, int32_t id) {
            events.push_back("bought " + set->Name() + " " + std::to_string(id));
        };
        shop->onItemEquipped += [this](Ref<ItemSet> set, int32_t id) {
            events.push_back("equipped " + set->Name() + " " + std::to_string(id));
        };
    }

    Ref<ItemSet> skins;
    Ref<ItemSet> boosts;
    Ref<BasicMarketMenu> shop;
    std::vector<std::string> events;
};

// Runs one purchase per row and checks the result, the money left, the events and what is owned. A
// refused purchase must leave money and ownership as they were and raise no event.
TEST_F(Market, APurchaseGrantsOnlyWhatWasPaid) {
    // A value no real balance in the table takes, so that a missing wallet differs from an empty
    // one.
    const int kNoWallet = -1;
    const struct {
        const char* what;
        PaymentType type;
        float score;
        int32_t savedCoins;   // what the progress says the player holds
        int32_t walletCoins;  // what the main wallet holds; kNoWallet for none
        // Chooses the item bought: Boost at 20 apiece when true, Hat when false.
        bool stackable;
        bool ownedBefore;
        int32_t quantity;
        // A negative value means no override and the item's own price applies. 0 makes the item
        // free, and 2.5 is cut to 2, which leaves 8 of 10 points.
        float costOverride;
        bool equip;
        bool bought;
        float scoreAfter;
        // Compared just when the row has a wallet; without one the number is not looked at.
        int32_t walletAfter;
        std::vector<std::string> events;
    } cases[] = {
        {"score covers the price at rank 1",
         PaymentType::TotalScore,
         15,
         0,
         kNoWallet,
         false,
         false,
         1,
         -1,
         true,
         true,
         0,
         0,
         {"bought skins 0", "equipped skins 0"}},
        {"one point short",
         PaymentType::TotalScore,
         14,
         0,
         kNoWallet,
         false,
         false,
         1,
         -1,
         true,
         false,
         14,
         0,
         {}},
        {"free after a rewarded advert",
         PaymentType::TotalScore,
         0,
         0,
         kNoWallet,
         false,
         false,
         1,
         0,
         false,
         true,
         0,
         0,
         {"bought skins 0"}},
        {"an override is paid cut toward zero",
         PaymentType::TotalScore,
         10,
         0,
         kNoWallet,
         false,
         false,
         1,
         2.5f,
         true,
         true,
         8,
         0,
         {"bought skins 0", "equipped skins 0"}},
        {"owned already",
         PaymentType::TotalScore,
         100,
         0,
         kNoWallet,
         false,
         true,
         1,
         -1,
         true,
         false,
         100,
         0,
         {}},
        {"a stack paid from the wallet",
         PaymentType::Currency,
         0,
         40,
         40,
         true,
         false,
         2,
         -1,
         true,
         true,
         0,
         0,
         {"bought boosts 0"}},
        {"the wallet holds less than the save says",
         PaymentType::Currency,
         0,
         40,
         10,
         true,
         false,
         2,
         -1,
         true,
         false,
         0,
         10,
         {}},
        {"no main wallet",
         PaymentType::Currency,
         0,
         40,
         kNoWallet,
         true,
         false,
         1,
         -1,
         true,
         false,
         0,
         0,
         {}},
        {"a free item needs no wallet",
         PaymentType::Currency,
         0,
         0,
         kNoWallet,
         false,
         false,
         1,
         0,
         true,
         true,
         0,
         0,
         {"bought skins 0", "equipped skins 0"}},
    };
    for (const auto& c : cases) {
        // The rows share one fixture, so ownership and balances of the row before must be cleared
        // before new ones are set.
        progress()->ResetAllData();
        progress()->SetTotalScore(c.score);
        // The saved coins and the wallet are filled separately so that they can disagree. With 40
        // saved and 10 in the wallet, two Boosts at 20 are refused: the wallet decides.
        progress()->GetQuantityItemSet(*coins)->SetItem(0, c.savedCoins);
        Ref<WalletComponent> wallet;
        if (c.walletCoins != kNoWallet) {
            wallet = MakeWallet(false);
            ASSERT_TRUE(wallet->Change({0, c.walletCoins}, ""));
        }
        // Runs for a null wallet too, which takes away the main wallet the row before may have
        // set.
        UIMoneyExtension::SetMainWallet(player(), wallet);
        shop->paymentModule.type = c.type;
        shop->paymentModule.currency = {coins, 0};
        const Ref<ItemSet> set = c.stackable ? boosts : skins;
        if (c.ownedBefore) (void)progress()->GetItemSet(*set)->AddItem(0);
        // The list grows across rows, so it is emptied after the setup and just before the
        // purchase.
        events.clear();

        // The last argument is the rank, 1 here, which makes Hat cost 10 + 1 * 5 = 15. For Boost
        // the price is multiplied by the quantity: 2 * 20 = 40 empties the wallet of 40.
        EXPECT_EQ(shop->BuyItem(set, 0, c.quantity, c.equip, c.costOverride, 1), c.bought)
            << c.what;
        EXPECT_EQ(progress()->TotalScore(), c.scoreAfter) << c.what;
        if (wallet) {
            EXPECT_EQ(wallet->GetAmount(0), c.walletAfter) << c.what;
        }
        EXPECT_EQ(events, c.events) << c.what;
        // Stackable sets count copies and the others record ownership, so each kind is read
        // through its own accessor.
        if (c.stackable) {
            EXPECT_EQ(progress()->GetQuantityItemSet(*set)->Item(0), c.bought ? c.quantity : 0)
                << c.what;
        } else {
            // An item owned before the call is still owned after the refusal.
            EXPECT_EQ(progress()->GetItemSet(*set)->HasItem(0), c.bought || c.ownedBefore)
                << c.what;
        }
    }
}

TEST_F(Market, RefusesABadQuantityAndEquipsOnlyNonStackableItems) {
    // Caught by hand instead of with EXPECT_THROW, because the message is checked as well. The
    // cost override is 0, so it is the quantity of 0 that is refused and not the price.
    try {
        (void)shop->BuyItem(skins, 0, 0, true, 0, 0);
        ADD_FAILURE() << "bought nothing";
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Invalid quantity given.");
    }
    // Cape was never bought, yet equipping it succeeds. The second call returns false because it
    // is equipped already, and it adds no event.
    EXPECT_TRUE(shop->EquipItem(skins, 1)) << "owning it does not matter";
    EXPECT_FALSE(shop->EquipItem(skins, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"equipped skins 1"}));
    EXPECT_EQ(progress()->GetItemSet(*skins)->EquippedItem(), 1);
    try {
        (void)shop->EquipItem(boosts, 0);
        ADD_FAILURE() << "equipped a stack";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(),
                     "Cannot equip an item from a stackable Vodre.VarivAdovovOzozu.ItemSet.");
    }
}

TEST_F(Market, TheShopDrawsOneCellPerItemAndBuysOnceHoweverOftenPrepared) {
    const auto list = engine::CreateUIObject("Cells");
    shop->elements.itemRes = ShopCellTemplate(list);
    progress()->SetTotalScore(100);
    (void)progress()->GetItemSet(*skins)->AddItem(1);
    progress()->GetItemSet(*skins)->SetEquippedItem(1);
    // Prepared twice on purpose: the cell count must stay 2 and a click must still buy once.
    shop->Prepare();
    shop->Prepare();
    ASSERT_EQ(shop->elements.Count(), 2);
    const Ref<ListElement> hat = shop->elements[0];
    const Ref<ListElement> cape = shop->elements[1];
    EXPECT_EQ(hat->detail->GetText(), "10");
    // The state follows ownership: Main for an item still to be bought, Disabled for the equipped
    // one and Secondary for one that is owned but not worn.
    EXPECT_EQ(hat->CurrentState(), ListElement::State::Main);
    EXPECT_EQ(cape->CurrentState(), ListElement::State::Disabled);

    // Buying Hat takes 10 of the 100 points and equips it at once. Hat's cell therefore goes to
    // Disabled, while Cape loses its place and becomes Secondary.
    hat->MainButtonClicked.Invoke(hat);
    EXPECT_EQ(events, (std::vector<std::string>{"bought skins 0", "equipped skins 0"}));
    EXPECT_EQ(progress()->TotalScore(), 90.0f);
    EXPECT_EQ(hat->CurrentState(), ListElement::State::Disabled);
    EXPECT_EQ(cape->CurrentState(), ListElement::State::Secondary);
    // The secondary button of an owned item equips it again without a purchase.
    cape->SecondaryButtonClicked.Invoke(cape);
    EXPECT_EQ(progress()->GetItemSet(*skins)->EquippedItem(), 1);
}

TEST_F(Market, AdvertCountsAreKeptPerItemBesideOwnership) {
    const auto tracker = ItemAdCountTracker::GetTracker(context);
    // Asking the same context again must give the same tracker, otherwise counts would be split
    // between two.
    EXPECT_EQ(ItemAdCountTracker::GetTracker(context), tracker);
    // Replaces the fixture's set. Crown's last number, 2, is its default level, and its advert
    // count starts from there.
    skins = MakeSet("skins", false, {{"Hat"}, {"Crown", 0, 0, 2}});
    EXPECT_EQ(tracker->GetAdCount({skins, 0}), 0);
    EXPECT_EQ(tracker->GetAdCount({skins, 1}), 2) << "starts at the default level";
    // Despite its name the call adds to the count: two calls with 1 give 2, not 1.
    tracker->SetAdCount({skins, 0}, 1);
    tracker->SetAdCount({skins, 0}, 1);
    EXPECT_EQ(tracker->GetAdCount({skins, 0}), 2);
    EXPECT_FALSE(progress()->GetItemSet(*skins)->HasItem(0)) << "counting owns nothing";
    // Boosts are stackable, and the tracker refuses such sets with an exception.
    try {
        (void)tracker->Track(boosts);
        ADD_FAILURE() << "tracked a stackable set";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(),
                     "Stackable item sets cannot be tracked by Vodre.UI.ItemAdCountTracker.");
    }
}

TEST(RewardedButton, ShowsItsStateAndItsCounts) {
    // Declared before the button so that it is destroyed after it, and the button's objects have a
    // world for as long as they are held.
    engine::TestWorld world;
    RewardedButton button;
    button.res = engine::CreateUIObject("Content");
    button.loadingRes = engine::CreateUIObject("Loading");
    button.rwCountText =
        engine::CreateUIObject("Count")->GetGameObject()->AddComponent<engine::Text>();
    // Without counts both numbers default to 2147483647, the largest 32-bit signed integer, and
    // the text shows them as they are.
    button.Configure(nullptr);
    EXPECT_EQ(button.rwCountText->GetText(), "2147483647/2147483647");
    EXPECT_TRUE(button.res->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(button.loadingRes->GetGameObject()->ActiveSelf());
    button.SetState(RewardedButton::ButtonState::Loading);
    EXPECT_FALSE(button.res->GetGameObject()->ActiveSelf());
    // Downloading is not stored as a state: the button still reports Loading afterwards.
    button.SetState(RewardedButton::ButtonState::Downloading);
    EXPECT_EQ(button.State(), RewardedButton::ButtonState::Loading) << "only redraws";
    // Configuring again gives the limit of 3 and a current count of 1, which the next call raises
    // to 2. The button is back to Normal by then, although it was Loading before.
    button.Configure(nullptr, 1, 3);
    button.SetCurrentRwCount(2);
    EXPECT_EQ(button.rwCountText->GetText(), "2/3");
    EXPECT_EQ(button.State(), RewardedButton::ButtonState::Normal);
}

}  // namespace
}  // namespace economy_test
