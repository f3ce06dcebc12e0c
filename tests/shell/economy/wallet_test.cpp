// The wallet and the money display: signed changes, the saved record and its reload, the
// main wallet of a level and the displays that follow it, and the texts of amounts.
#include "shell/economy/wallet_component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy_fixture.h"
#include "engine/render/sprite.h"
#include "shell/economy/multiple_cost_panel.h"
#include "shell/economy/ui_money_extension.h"

namespace economy_test {
namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Pairs are copied in the order the record holds them, so comparisons check the order as well as
// the amounts.
Pairs Saved(const AGameProgress::QuantityItemSetData& record) {
    Pairs pairs;
    for (int32_t i = 0; i < record.Pairs().Count(); ++i)
        pairs.emplace_back(record.Pairs()[i].key, record.Pairs()[i].quantity);
    return pairs;
}

class Wallets : public EconomyTest {
protected:
    Pairs SavedCoins() { return Saved(*progress()->GetQuantityItemSet(*coins)); }
};

// The steps build on each other: coin 0 goes from 0 to 3 and back to 0, coin 1 rises to 250, and
// the saved record is compared in between. A change counts as a whole, so a refused one neither
// saves, tells listeners nor reports.
TEST_F(Wallets, ASignedChangeSavesTellsAndReportsOnlyWhatTookPlace) {
    const auto wallet = MakeWallet(true);
    int told = 0;
    wallet->onChange += [&](Ref<WalletComponent>) { ++told; };
    ASSERT_TRUE(wallet->Change({0, 3}, ""));
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(context->money.empty()) << "no source, no report";

    // Taking 5 from 3 is refused outright instead of emptying the wallet.
    EXPECT_FALSE(wallet->Change({0, -5}, "shop")) << "holds 3";
    EXPECT_EQ(told, 1);
    EXPECT_EQ(wallet->GetAmount(0), 3);
    EXPECT_TRUE(context->money.empty());

    ASSERT_TRUE(wallet->Change({1, 250}, "interstitial_bonus"));
    EXPECT_EQ(SavedCoins(), (Pairs{{0, 3}, {1, 250}}));
    EXPECT_EQ(told, 2);
    ASSERT_EQ(context->money.size(), 1u);
    EXPECT_EQ(context->money[0].eventName, "money");
    EXPECT_EQ(context->money[0].amount, 250.0f);
    EXPECT_EQ(context->money[0].source, "interstitial_bonus");

    ASSERT_TRUE(wallet->Change({0, -3}, "shop"));
    // An amount that falls to zero loses its entry altogether; it is not kept as {0, 0}.
    EXPECT_EQ(SavedCoins(), (Pairs{{1, 250}})) << "the record is rewritten whole";
    EXPECT_EQ(context->money.back().amount, -3.0f);
    // The lowest int32_t has no positive counterpart, so its size cannot be had by negating it;
    // the change must still be refused, and the 250 must remain.
    EXPECT_FALSE(wallet->Change({1, std::numeric_limits<int32_t>::min()}, "shop"));

    const auto loose = MakeWallet(false);
    ASSERT_TRUE(loose->Change({0, 7}, "found"));
    EXPECT_EQ(context->money.size(), 2u) << "a wallet that is not kept never reports";
    // A wallet that is not kept holds its 7 coins for itself and leaves the saved record alone.
    EXPECT_EQ(SavedCoins(), (Pairs{{1, 250}}));
}

TEST_F(Wallets, AKeptWalletReloadsItsAmountsAfterARestart) {
    // A saved currency the set has lost since is left out of the wallet, and kept in the save.
    progress()->GetQuantityItemSet(*coins)->SetItem(9, 4);
    const auto wallet = MakeWallet(true);
    EXPECT_EQ(wallet->Items().Count(), 0);
    // Starting at true makes the check below prove that Add wrote the flag.
    bool mismatch = true;
    ItemCluster earned(coins);
    earned.Add(0, 120);
    earned.Add(1, 3);
    wallet->Add(earned, mismatch);
    EXPECT_FALSE(mismatch);
    // Removing 20 of the 120 leaves the 100 expected after the restart.
    EXPECT_TRUE(wallet->TryRemove(ItemCluster::ItemContent(0, 20)));
    _world->Step();

    Reboot();
    StartLevel();
    const auto reloaded = MakeWallet(true);
    EXPECT_EQ(reloaded->GetAmount(0), 100);
    EXPECT_EQ(reloaded->GetAmount(1), 3);
    EXPECT_EQ(reloaded->GetAmount(9), 0);
    // Currency 9 is absent from the wallet but survives its saves, so rewriting the record must
    // carry over entries the set does not know.
    EXPECT_EQ(Saved(*progress()->GetQuantityItemSet(*coins)), (Pairs{{0, 100}, {1, 3}, {9, 4}}));
}

TEST_F(Wallets, AWalletOutsideALevelFailsToStartWithItsReason) {
    auto stray = engine::GameObject::Create("Stray");
    auto wallet = stray->AddComponent<WalletComponent>();
    wallet->moneyUnits = coins;
    // The exception is caught by hand because its text is checked too, not just its type.
    try {
        wallet->EnsureInitialization();
        ADD_FAILURE() << "started without a level player";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(),
                     "Instances of Vodre.IdleGame.WalletComponent must be instantiated under a "
                     "Vodre.VarivAdovovOzozu.BaseLevelPlayer.");
    }
    EXPECT_FALSE(wallet->Initialized());
    // The tag is in place even though the initialization failed, so it is set before the player is
    // looked for.
    EXPECT_EQ(stray->Tag(), WalletComponent::c_tag);
}

// A menu with one money extension, registered with the screen flow. Both coins get different
// sprites, so a test can tell from a cell's image which currency it stands for.
class MoneyDisplay : public Wallets {
protected:
    MoneyDisplay() {
        (*coins->items)[0]->sprite = engine::Sprite::Create(engine::Rect(0, 0, 4, 4));
        (*coins->items)[1]->sprite = engine::Sprite::Create(engine::Rect(0, 0, 8, 8));
        auto go = engine::GameObject::Create("Shop");
        menu = go->AddComponent<BaseMenu>();
        money = go->AddComponent<UIMoneyExtension>();
        money->currencies = coins;
        const auto list = engine::CreateUIObject("Amounts");
        money->costCollection.itemRes = CellTemplate(list, 1);
        menu->SetExtensions({BaseMenu::ExtensionReference(money)});
        flow->EnsureRegistration(menu);
    }

    // Texts are read from the cells in use, in order, so a missing, extra or swapped cell changes
    // the result.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < money->costCollection.Count(); ++i)
            texts.push_back(money->costCollection[i]->richTexts[0]->GetText());
        return texts;
    }

    Ref<BaseMenu> menu;
    Ref<UIMoneyExtension> money;
};

TEST_F(MoneyDisplay, ShowsTheSavedAmountsThenFollowsTheMainWalletOnce) {
    progress()->GetQuantityItemSet(*coins)->SetItem(1, 40);
    // No main wallet exists yet, so the display falls back on the saved amounts. Preparing twice
    // must not add a second cell, and coin 0, of which there is none, gets no cell.
    menu->Prepare();
    menu->Prepare();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"40"}));
    EXPECT_EQ(money->costCollection[0]->images[0]->GetSprite(), (*coins->items)[1]->sprite);

    const auto wallet = MakeWallet(false);
    ASSERT_TRUE(wallet->Change({0, 5}, ""));
    // The wallet already holds its 5 coins when it becomes the main one, so the display has to
    // refresh at once; the saved 40 disappear because this wallet does not hold them.
    UIMoneyExtension::SetMainWallet(player(), wallet);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"5"})) << "the waiting display follows it";
    Ref<WalletComponent> found;
    EXPECT_TRUE(UIMoneyExtension::TryGetMainWallet(player(), found));
    EXPECT_EQ(found, wallet);
    const size_t listeners = wallet->onChange.Count();
    EXPECT_EQ(listeners, 1u);
    menu->Prepare();
    menu->Prepare();
    EXPECT_EQ(wallet->onChange.Count(), listeners) << "held once however often prepared";
    // No Prepare follows this change, so the new cell can only come from the display listening to
    // the wallet.
    ASSERT_TRUE(wallet->Change({1, 2500}, ""));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"5", "2500"}));

    // Nothing to show: one "0" cell of the chosen currency, or none.
    ASSERT_TRUE(wallet->Change({0, -5}, ""));
    ASSERT_TRUE(wallet->Change({1, -2500}, ""));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0"}));
    EXPECT_EQ(money->costCollection[0]->images[0]->GetSprite(), (*coins->items)[0]->sprite);
    // A value of -1 switches the "0" cell off. Setting the field triggers nothing, which is why
    // UpdateUI is called by hand.
    money->showCurrencyIfEmpty = -1;
    money->UpdateUI(wallet);
    EXPECT_EQ(money->costCollection.Count(), 0);
}

TEST(MultipleCostPanel, FormatsAmountsAsPlainDigitsThroughAFormatOrWithSuffixes) {
    MultipleCostPanel panel;
    EXPECT_EQ(panel.FormatCurrency(1234), "1234");
    panel.currencyFormat = "$ {0}";
    EXPECT_EQ(panel.FormatCurrency(1234), "$ 1234");
    panel.formatModule->enable = true;
    panel.formatModule->decimalCount = 1;
    const struct {
        int32_t amount;
        const char* text;
    } cases[] = {
        {999, "999"},      {1000, "1K"},         {1500, "1.5K"},
        {999999, "1000K"}, {2500000, "2.5M"},    {0, "0"},
        {-4500, "-4,500"}, {1250000000, "1.3B"}, {std::numeric_limits<int32_t>::max(), "2.1B"},
    };
    for (const auto& c : cases) EXPECT_EQ(panel.FormatCurrency(c.amount), c.text) << c.amount;
    // With no decimals 1500 is 1.5 thousand, which rounds up to 2K.
    panel.formatModule->decimalCount = 0;
    EXPECT_EQ(panel.FormatCurrency(1500), "2K");
}

}  // namespace
}  // namespace economy_test
