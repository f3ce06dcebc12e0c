// The categorized market as the game's content authors it (the sample wardrobe): categories and
// pages, the roulette that unlocks the cheapest locked item for money or for adverts, the
// multiple-advert mode, equipping, remote prices, and the analytics of a whole visit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../economy/economy_fixture.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "shell/market/categorized_market_menu.h"
#include "shell/market/item_ad_count_tracker.h"
#include "shell/market/market_page.h"

namespace economy_test {
namespace {

using Claim = AGameContext::ClaimResult;
using Events = std::vector<std::string>;

/// Answers set values for some keys and the default for the others.
class ScriptedRemote : public AGameContext::IRemoteConfig {
public:
    // Scripted answers are kept as text and converted by the getter that is asked. A number getter
    // throws on text that does not start with a number, so tests of bad pieces must reach the menu
    // through the string getter.
    engine::Dictionary<std::string, std::string> values;

    int32_t GetInt(const std::string& key, int32_t defaultValue) override {
        const std::string* v = values.TryFind(key);
        return v ? std::stoi(*v) : defaultValue;
    }
    std::string Get(const std::string& key, const std::string& defaultValue) override {
        const std::string* v = values.TryFind(key);
        return v ? *v : defaultValue;
    }
    float GetFloat(const std::string& key, float defaultValue) override {
        const std::string* v = values.TryFind(key);
        return v ? std::stof(*v) : defaultValue;
    }
    bool GetBool(const std::string& key, bool defaultValue) override {
        const std::string* v = values.TryFind(key);
        // Only the exact text "true" counts as true; a scripted "True" or "1" reads as false and
        // does not fall back to the default.
        return v ? *v == "true" : defaultValue;
    }
};

// Instantiates the game's own wardrobe menu and registers it with the flow, but leaves it closed,
// so a test can change progress, remote values or page data before Open or Prepare reads them.
// Adverts are held: a click leaves a claim in the context until the test answers it, which lets
// the state in between be checked. Item ids are indices into the two sets, hats and capes.
class Wardrobe : public EconomyTest {
protected:
    Wardrobe() {
        // With claims held, no advert resolves by itself; a test that forgets to answer leaves its
        // button loading.
        context->holdClaims = true;
        // The root is switched before the loads below, which take the sets and the menu template
        // from the game's content.
        engine::AssetDatabase::SetContentRoot(GAME_CONTENT_DIR);
        hats = engine::AssetDatabase::Load<ItemSet>("items/hats");
        capes = engine::AssetDatabase::Load<ItemSet>("items/capes");
        menu = engine::Instantiate(
            engine::AssetDatabase::Load<CategorizedMarketMenu>("templates/menus/wardrobe"));
        // The menu is instantiated here and not by the flow, so it has to be made known to the
        // flow before Open pushes it.
        flow->EnsureRegistration(menu);
    }

    /// Pushes the wardrobe and runs until it is open.
    void Open() {
        // A failed ASSERT only returns from Open; the calling test goes on with a menu that is not
        // open, so the first failure reported is the one to read.
        ASSERT_TRUE(flow->PushMenu(menu, nullptr, true));
        Settle();
        ASSERT_EQ(menu->CurrentState(), BaseMenu::State::Open);
    }
    /// Runs past the roulette's end.
    void Roulette() { Run(menu->unlockAnimTime + 0.1f); }

    Ref<MarketPageGroup> Category(int32_t index) const {
        return menu->categoryManager.pages[index];
    }
    Ref<MarketPage> Page(int32_t category, int32_t page) const {
        return Category(category)->Page(page);
    }
    /// The page's cell drawing the item called `name`; none when it lists none.
    static Ref<UIItem> Cell(const Ref<MarketPage>& page, const std::string& name) {
        for (int32_t i = 0; i < page->ItemCount(); ++i) {
            // Cells and item paths share their index, so the position of the name in the page's
            // list is also the position of its cell.
            if (page->GetItemPath(i).Item()->name == name) return page->items[i];
        }
        return nullptr;
    }
    std::vector<std::string> Owned(const Ref<ItemSet>& set) const {
        std::vector<std::string> names;
        // The names come in the order in which the items were acquired, not by id: adding Tiara
        // (4) before Crown (3) lists Tiara first. Expected lists therefore also check the unlock
        // order.
        for (const int32_t id : progress()->GetItemSet(*set)->OwnedItems())
            names.push_back((*set->items)[id]->name);
        return names;
    }
    // Taking the events empties the record, so the next call returns only what was reported since
    // this one.
    Events TakeEvents() { return std::exchange(context->analytics, {}); }

    Ref<ItemSet> hats;
    Ref<ItemSet> capes;
    Ref<CategorizedMarketMenu> menu;
};

TEST_F(Wardrobe, AVisitUnlocksTheCheapestLockedItemsByPayingAndByAdvertsWithItsAnalytics) {
    progress()->SetTotalScore(10);
    Open();
    EXPECT_TRUE(Category(0)->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(Category(1)->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(menu->categoryManager.toggleGroup->ActiveSelf()) << "two categories to choose";
    const Ref<MarketPage> classic = Page(0, 0);
    EXPECT_EQ(classic->unlockButtonText.Text(), "2");
    EXPECT_TRUE(classic->unlockButton->Interactable());

    // Paid twice: the cheapest locked hat each time, the price growing with what is owned.
    classic->unlockButton->onClick.Invoke();
    EXPECT_FALSE(menu->Interactable()) << "no taps while the roulette runs";
    Roulette();
    EXPECT_TRUE(menu->Interactable());
    // The second unlock costs 3, one more than the first, because one hat is owned by then. The
    // score falls 10 - 2 - 3 = 5, and the next price is 4.
    classic->unlockButton->onClick.Invoke();
    Roulette();
    EXPECT_EQ(Owned(hats), (std::vector<std::string>{"Beret", "Cap"}));
    EXPECT_EQ(progress()->TotalScore(), 5.0f);
    EXPECT_EQ(classic->unlockButtonText.Text(), "4");
    EXPECT_TRUE(classic->unlockButton->Interactable()) << "5 pays the next price";

    // One advert per unlock on the rare page.
    Category(0)->pageCollection->SetCurrentPage(1);
    const Ref<MarketPage> rare = Page(0, 1);
    // The click only files the claim. Until it is answered the menu takes no taps and the button
    // shows that it is loading.
    rare->unlockRewardedButton.button->onClick.Invoke();
    ASSERT_EQ(context->claims.size(), 1u);
    EXPECT_EQ(context->claims[0].eventName, "market_started");
    EXPECT_FALSE(menu->Interactable());
    EXPECT_EQ(rare->unlockRewardedButton.State(), RewardedButton::ButtonState::Loading);
    context->Answer(Claim::Claimed);
    EXPECT_TRUE(menu->Interactable()) << "the answer gives the taps back at once";
    EXPECT_EQ(rare->unlockRewardedButton.State(), RewardedButton::ButtonState::Normal);
    // The answer starts the roulette, and the Crown is checked only after its end. The last test
    // but three relies on this gap to file a second claim.
    Roulette();
    EXPECT_EQ(Owned(hats), (std::vector<std::string>{"Beret", "Cap", "Crown"}));
    EXPECT_EQ(progress()->TotalScore(), 5.0f) << "an advert page costs nothing";

    // Several adverts per item on the capes page, counted per item.
    menu->categoryManager.GetToggle(1)->SetIsOn(true);
    EXPECT_FALSE(Category(0)->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(Category(1)->GetGameObject()->ActiveSelf());
    const auto& categories = menu->categoryManager;
    EXPECT_EQ(categories.toggleCollection[1]->images[1]->GetColor(), categories.selectedColor);
    EXPECT_EQ(categories.toggleCollection[0]->images[1]->GetColor(), categories.defaultColor);
    const Ref<MarketPage> capesPage = Page(1, 0);
    const Ref<UIItem> red = Cell(capesPage, "Red Cape");
    EXPECT_EQ(red->CurrentState(), 3) << "locked, multiple-advert mode";
    const auto adapter = red->buttons[1]->button->GetComponent<RewardedButtonAdapter>();
    // The Red Cape needs two adverts. The first answer only raises its count and the second
    // unlocks it, without a roulette, so no time has to pass in this loop.
    for (int watched = 0; watched < 2; ++watched) {
        red->buttons[1]->OnClick.Invoke(red, 1);
        // Exactly one claim each time round shows that the previous one was removed when it was
        // answered.
        ASSERT_EQ(context->claims.size(), 1u);
        EXPECT_EQ(context->claims[0].eventName, "");
        EXPECT_FALSE(adapter->UIButton()->Interactable());
        context->Answer(Claim::Claimed);
        EXPECT_TRUE(adapter->UIButton()->Interactable());
    }
    EXPECT_EQ(Owned(capes), (std::vector<std::string>{"Red Cape"}));
    // Unlocking also equips. An equipped item has state 2 on the hat pages and 5 here, so the
    // state tells the page's mode as well as the item's condition.
    EXPECT_EQ(red->CurrentState(), 5) << "equipped, multiple-advert mode";
    // Adverts are counted per set and item id, and the count stays at 2 after the unlock.
    EXPECT_EQ(ItemAdCountTracker::GetTracker(context)->GetAdCount({capes, 0}), 2);

    // The menu is closed before the events are compared, so that the closing event is part of the
    // list.
    ASSERT_TRUE(flow->PopMenuControlled(menu, nullptr, true));
    Run(0.5f);
    // The order matters. On the rare page the unlock event follows the completed advert, while on
    // the capes page it is reported at the click, before the answer, with the count so far: 0,
    // then 1. Equipping is reported ahead of unlocking, and the tap event comes from turning to
    // the rare page.
    EXPECT_EQ(TakeEvents(), (Events{
                                "store_opened",
                                "item_equipped item_name=Beret item_type=hat",
                                "item_unlocked item_name=Beret item_type=hat",
                                "item_equipped item_name=Cap item_type=hat",
                                "item_unlocked item_name=Cap item_type=hat",
                                "store_tap_rare",
                                "market_completed",
                                "rw_skin_unlocked_market_Rare item_name=random videos_watched=0",
                                "item_equipped item_name=Crown item_type=hat",
                                "item_unlocked item_name=Crown item_type=hat",
                                "rw_skin_unlocked_market_Capes item_name=Red Cape videos_watched=0",
                                "market_completed",
                                "rw_skin_unlocked_market_Capes item_name=Red Cape videos_watched=1",
                                "market_completed",
                                "item_equipped item_name=Red Cape item_type=cape",
                                "item_unlocked item_name=Red Cape item_type=cape",
                                "store_closed",
                            }));
}

// Checks the price formula on bare page data, without a menu. The growth per owned item is either
// added or multiplied: 10 + 3 x 5 = 25, or 10 x 2 x 2 x 2 = 80. A factor of 0 means that no
// multiplying takes place, and the maximum is applied to the result, turning 25 into 20.
TEST(MarketPageInfo, PricesFollowTheItemPriceRule) {
    const struct {
        float cost, increase, geometric, max;
        int32_t owned;
        int32_t price;
    } cases[] = {
        {10, 5, 0, 100, 3, 25},   // cost plus the increase per owned item
        {10, 5, 0, 20, 3, 20},    // capped
        {10, 0, 2, 1000, 3, 80},  // times the factor per owned item
        {2.5f, 0, 0, 100, 0, 2},  // halves go to the even neighbour
        {3.5f, 0, 0, 100, 0, 4}, {0, 0, 0, 100, 5, 0},
    };
    for (const auto& c : cases) {
        MarketPageGroup::PageInfo info;
        // The order differs from the table's columns: the factor comes second here and the
        // increase third. Swapping them would still compile.
        info.unlockCost = {c.cost, c.geometric, c.increase, c.max};
        EXPECT_EQ(info.GetCost(c.owned), c.price) << c.cost << " " << c.owned;
        // A cost of exactly 0 marks an advert page, and its price stays 0 however many items are
        // owned.
        EXPECT_EQ(info.UnlockWithAd(), c.cost == 0.0f);
    }
}

TEST_F(Wardrobe, RemotePricesAreReadOnceInTheInvariantCultureAndABadPieceKeepsItsPage) {
    auto remote = std::make_shared<ScriptedRemote>();
    // The list mixes a zero, a number with a leading space and a decimal point, and a piece that
    // is no number, so one reading covers each kind.
    remote->values.Add("market_unlock_random_costs", "0, 7.5,abc");
    context->SetRemoteConfig(remote);
    engine::LogCapture log;
    Open();
    EXPECT_TRUE(log.Contains(
        "The remote cost \"abc\" of \"market_unlock_random_costs\" is no number; its page keeps "
        "its cost."));
    // This refers to the first wardrobe's pages. Once the menu is replaced further down, the
    // checks go through Category again to reach the second one.
    const auto& hatInfos = Category(0)->pageInfos;
    EXPECT_EQ(hatInfos[0].unlockCost.cost, 0.0f) << "a remote 0 makes an advert page";
    EXPECT_EQ(hatInfos[1].unlockCost.cost, 7.5f);
    EXPECT_EQ(Category(1)->pageInfos[0].unlockCost.cost, 0.0f) << "more pieces than pages";
    // The price of 0 also has to reach the page's buttons: the paying button hides and the advert
    // button takes its place.
    EXPECT_FALSE(Page(0, 0)->unlockButton->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(Page(0, 0)->unlockRewardedButton.button->GetGameObject()->ActiveSelf());

    // Read on the first preparation only; a bad piece leaves its page as authored.
    remote->values = {{"market_unlock_random_costs", "4,abc"}};
    // Preparing again must not pick up the new list: the first page stays at 0 although the remote
    // now says 4.
    menu->Prepare();
    EXPECT_EQ(hatInfos[0].unlockCost.cost, 0.0f);
    // A second wardrobe reads them afresh.
    menu = engine::Instantiate(
        engine::AssetDatabase::Load<CategorizedMarketMenu>("templates/menus/wardrobe"));
    flow->EnsureRegistration(menu);
    menu->Prepare();
    EXPECT_EQ(Category(0)->pageInfos[0].unlockCost.cost, 4.0f);
    EXPECT_EQ(Category(0)->pageInfos[1].unlockCost.cost, 0.0f) << "fewer pieces than pages";
    // A piece that cannot be read is kept as NaN in the list of costs, which tells it apart from a
    // real 0; the page itself stays at its authored 0.
    EXPECT_TRUE(std::isnan(Category(0)->UnlockCosts()[1]));
}

TEST_F(Wardrobe, RemotePageValuesOverrideTheirFieldsAndAQuantityBelowOneIsRefused) {
    auto remote = std::make_shared<ScriptedRemote>();
    remote->values = {{"classic_cost", "3"},
                      {"classic_growth", "2"},
                      {"classic_quantity", "0"},
                      {"capes_single", "false"},
                      {"capes_ads", "4"}};
    context->SetRemoteConfig(remote);
    // The remote fields hold the names of keys, not values. They are filled in before Prepare,
    // which looks the keys up and writes the answers into the same page data, so these references
    // show the result afterwards.
    MarketPageGroup::PageInfo& classic = Category(0)->pageInfos[0];
    classic.remote_unlockCost = "classic_cost";
    classic.remote_costIncreaseForLevel = "classic_growth";
    classic.remote_buyQuantity = "classic_quantity";
    // A key of blanks only must change nothing and log nothing; the single log entry expected
    // below belongs to the quantity.
    classic.remote_geometricCost = "  ";
    MarketPageGroup::PageInfo& capeInfo = Category(1)->pageInfos[0];
    capeInfo.remote_unlockMultipleRewardedMode = "capes_single";
    capeInfo.remote_partialUnlockAdCost = "capes_ads";
    engine::LogCapture log;
    menu->Prepare();
    EXPECT_EQ(classic.unlockCost.cost, 3.0f);
    EXPECT_EQ(classic.unlockCost.costIncreaseForLevel, 2.0f);
    // The remote quantity of 0 is refused and the page keeps selling one item at a time.
    EXPECT_EQ(classic.buyQuantity, 1);
    EXPECT_FALSE(capeInfo.unlockMultipleRewardedMode);
    EXPECT_EQ(capeInfo.partialUnlockAdCost, 4);
    EXPECT_EQ(classic.LowerCaseTitle(), "classic");
    // This has to be an ASSERT, since the next check reads the first entry.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message,
              "The remote value 0 of \"classic_quantity\" is no quantity; 1 is kept.");
}

TEST_F(Wardrobe, ACategoryWithoutItemsLosesItsToggleAndOneCategoryNeedsNoRow) {
    // Rule sets are dealt to the pages in order. With just one set, the first hat page gets it,
    // the second hat page is dropped, and the capes category is left without pages.
    engine::Array<ItemGroupData::RuleSet> sets(1);
    sets[0].rules = {ItemGroupData::Rule{hats, 0, 1.0f}};
    menu->itemGroup = ItemGroupData::Create(sets);
    Open();
    EXPECT_EQ(Category(0)->pageCollection->PageCount(), 1) << "the pool has one rule set";
    EXPECT_EQ(Page(0, 0)->ItemCount(), 2);
    EXPECT_FALSE(Category(1)->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(menu->categoryManager.toggleCollection[1]->GetGameObject()->ActiveSelf());
    // With one category left there is nothing to choose, so the whole row hides, but the remaining
    // toggle must still be on.
    EXPECT_FALSE(menu->categoryManager.toggleGroup->ActiveSelf());
    EXPECT_TRUE(menu->categoryManager.GetToggle(0)->IsOn());
}

TEST_F(Wardrobe, APageOverAStackableSetIsRefused) {
    engine::Array<ItemGroupData::RuleSet> sets(1);
    sets[0].rules = {ItemGroupData::Rule{coins, -1, 0.0f}};
    menu->itemGroup = ItemGroupData::Create(sets);
    try {
        // Prepare is called directly, without pushing the menu, so the exception arrives here and
        // its full text can be compared.
        menu->Prepare();
        // Reached only when Prepare does not throw; without this line such a run would pass
        // unnoticed.
        ADD_FAILURE() << "a page of stackable items was laid out";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(),
                     "The market page \"Classic\" lists items of the stackable item set "
                     "\"coins\"; market pages sell owned items only.");
    }
}

TEST_F(Wardrobe, AnAdvertAnswerAfterTheLastUnlockUnlocksNothing) {
    (void)progress()->GetItemSet(*hats)->AddItem(4);  // Tiara: only the Crown is locked
    Open();
    Category(0)->pageCollection->SetCurrentPage(1);
    const Ref<MarketPage> rare = Page(0, 1);
    rare->unlockRewardedButton.button->onClick.Invoke();
    context->Answer(Claim::Claimed);
    // The Crown is still locked while the roulette runs, so this click can file a second claim. By
    // the time that claim is answered, the roulette has given the Crown away.
    rare->unlockRewardedButton.button->onClick.Invoke();  // taps are back during the roulette
    Roulette();
    EXPECT_FALSE(rare->unlockRewardedButton.button->Interactable()) << "nothing left to unlock";
    // Drops the events of the first unlock, so the comparison below sees only what the late answer
    // causes.
    TakeEvents();
    context->Answer(Claim::Claimed);
    Roulette();
    EXPECT_TRUE(menu->Interactable());
    EXPECT_EQ(Owned(hats), (std::vector<std::string>{"Tiara", "Crown"}));
    // The advert was watched, so its completion is still reported, but no item is equipped or
    // unlocked by it.
    EXPECT_EQ(TakeEvents(),
              (Events{"market_completed",
                      "rw_skin_unlocked_market_Rare item_name=random videos_watched=0"}));
}

TEST_F(Wardrobe, RefusedAndCanceledUnlocksChangeNothingAndReportOnlyTheirAnswer) {
    Open();
    // The paid page cannot be paid: a direct unlock buys nothing and reports no unlock.
    const Ref<MarketPage> classic = Page(0, 0);
    EXPECT_FALSE(classic->unlockButton->Interactable());
    classic->unlockButton->onClick.Invoke();
    EXPECT_TRUE(menu->Interactable()) << "no roulette starts";
    // UnlockDirect goes past the button and the roulette, so the refusal has to come from the
    // price check, and it is told by the return value.
    EXPECT_FALSE(classic->UnlockDirect(Cell(classic, "Cap")));
    // Canceled and failed adverts.
    const Ref<MarketPage> rare = Page(0, 1);
    rare->unlockRewardedButton.button->onClick.Invoke();
    context->Answer(Claim::Canceled);
    rare->unlockRewardedButton.button->onClick.Invoke();
    context->Answer(Claim::Failed);
    EXPECT_TRUE(menu->Interactable());
    EXPECT_EQ(rare->unlockRewardedButton.State(), RewardedButton::ButtonState::Normal);
    // The capes page can be used while its category is hidden, so no toggle is switched here and
    // none of the events comes from one.
    const Ref<UIItem> blue = Cell(Page(1, 0), "Blue Cape");
    blue->buttons[1]->OnClick.Invoke(blue, 1);
    context->Answer(Claim::Canceled);
    // Time for a whole roulette passes before the checks, so an unlock wrongly started by one of
    // these answers would show.
    Roulette();
    EXPECT_TRUE(Owned(hats).empty());
    EXPECT_TRUE(Owned(capes).empty());
    // Only a completed advert counts towards the cape; the canceled one leaves its count at 0.
    EXPECT_EQ(ItemAdCountTracker::GetTracker(context)->GetAdCount({capes, 1}), 0);
    // The two skipped events belong to the canceled adverts of the rare page and the cape. The
    // failed advert reports nothing, and the cape's own event appears because it is sent at the
    // click.
    EXPECT_EQ(TakeEvents(),
              (Events{"store_opened", "market_skipped",
                      "rw_skin_unlocked_market_Capes item_name=Blue Cape videos_watched=0",
                      "market_skipped"}));
}

TEST_F(Wardrobe, AClaimWithoutAGameContextFailsAtOnce) {
    // This copy is never registered with the flow, which is what leaves it without a context.
    auto lone = engine::Instantiate(
        engine::AssetDatabase::Load<CategorizedMarketMenu>("templates/menus/wardrobe"));
    std::vector<Claim> answers;
    lone->ClaimReward("Red Cape", 0, "rw_skin_unlocked_market_Capes",
                      [&](Claim answer) { answers.push_back(answer); });
    // The answer is there as soon as the call returns, with no step in between, and the fixture's
    // context has seen neither a claim nor an event.
    EXPECT_EQ(answers, (std::vector<Claim>{Claim::Failed}));
    EXPECT_TRUE(context->claims.empty());
    EXPECT_TRUE(context->analytics.empty());
}

TEST_F(Wardrobe, TappingAnOwnedItemEquipsItAndTheEquippedOneOfAnAdvertPageStays) {
    // Ownership and the equipped item are set before Open, so the cells are first drawn with them.
    // Each item is added before it is equipped.
    for (const int32_t id : {0, 1}) (void)progress()->GetItemSet(*hats)->AddItem(id);
    progress()->GetItemSet(*hats)->SetEquippedItem(1);
    (void)progress()->GetItemSet(*capes)->AddItem(0);
    progress()->GetItemSet(*capes)->SetEquippedItem(0);
    Open();
    const Ref<MarketPage> classic = Page(0, 0);
    const Ref<UIItem> cap = Cell(classic, "Cap");
    const Ref<UIItem> beret = Cell(classic, "Beret");
    const Ref<UIItem> bowler = Cell(classic, "Bowler");
    EXPECT_EQ(beret->CurrentState(), 2);
    // The tap on a locked hat must leave no trace: the event list at the end has no entry for the
    // Bowler.
    bowler->buttons[0]->OnClick.Invoke(bowler, 0);  // locked
    cap->buttons[0]->OnClick.Invoke(cap, 0);
    EXPECT_EQ(cap->CurrentState(), 2);
    EXPECT_EQ(beret->CurrentState(), 1) << "the cell equipped before is owned again";
    cap->buttons[0]->OnClick.Invoke(cap, 0);  // equipped already: reported again
    const Ref<UIItem> red = Cell(Page(1, 0), "Red Cape");
    EXPECT_EQ(red->CurrentState(), 5);
    // On the advert page a tap on the equipped cape neither takes it off nor reports anything,
    // unlike the second tap on the Cap.
    red->buttons[0]->OnClick.Invoke(red, 0);
    EXPECT_EQ(progress()->GetItemSet(*hats)->EquippedItem(), 0);
    EXPECT_EQ(TakeEvents(), (Events{"store_opened", "item_equipped item_name=Cap item_type=hat",
                                    "item_equipped item_name=Cap item_type=hat"}));
}

TEST_F(Wardrobe, TheEquippedPageIsShownWhenAsked) {
    (void)progress()->GetItemSet(*hats)->AddItem(3);
    // Setting the Crown puts the equipped item on the second page, so landing on page 1 cannot be
    // mistaken for the default first page.
    progress()->GetItemSet(*hats)->SetEquippedItem(3);  // the Crown, on the rare page
    // The flag acts when the menu is prepared, so it must be set before Open.
    menu->openEquippedPageAfterPrepare = true;
    Open();
    EXPECT_EQ(Category(0)->pageCollection->CurrentPage(), 1);
    EXPECT_EQ(Category(0)->LastEquippedItemPage(), Page(0, 1));
}

}  // namespace
}  // namespace economy_test
