// Incremental upgrades: the cells of the upgrade menu, payment and saved levels, the advert
// offer, and the extension that shows the menu from a given level on.
#include "shell/market/incremental_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../economy/economy_fixture.h"
#include "shell/economy/ui_money_extension.h"

namespace economy_test {
namespace {

// Keeps the advert's answer callback instead of calling it, so a test decides when the advert ends
// and whether it was watched to the end.
class ProbeAdvert : public engine::Behaviour, public IncrementalMenu::IAddHandler {
public:
    bool offer = true;
    IncrementalMenu::AddResult pending;

    bool ShouldOfferAdd(const engine::Ref<IncrementalMenu>&, const ItemSet::ItemPath&,
                        int32_t) override {
        return offer;
    }
    void ShowAdd(const engine::Ref<IncrementalMenu>&, const ItemSet::ItemPath&, int32_t,
                 IncrementalMenu::AddResult result) override {
        // The menu stays blocked while this is held. Calling it with true grants the level, with
        // false it just unblocks the menu.
        pending = std::move(result);
    }

    REFLECT_DERIVED(economy_test::ProbeAdvert, engine::Behaviour)
};

class Upgrades : public EconomyTest {
protected:
    Upgrades() {
        // Speed costs 100 and gains 50 for a level taken, so its second level costs 150. Reach has
        // no step and still costs 10 at level 5.
        upgrades = MakeSet("upgrades", true, {{"Speed", 100, 50}, {"Reach", 10, 0}});
        auto go = engine::GameObject::Create("Upgrades");
        go->SetActive(false);
        menu = go->AddComponent<IncrementalMenu>();
        menu->buttons.itemRes = CellTemplate(engine::CreateUIObject("Cells"), 3);
        menu->maxLevels = {5, 5, 5};
        menu->paymentModule.type = PaymentType::Currency;
        menu->paymentModule.currency = {coins, 0};
        menu->onIncrementalUpdate += [this](int32_t index) { updates.push_back(index); };
        flow->EnsureRegistration(menu);
        ItemGroupData::RuleSet all;
        all.selectMode = ItemGroupData::SelectMode::FirstAvailable;
        all.rules = {ItemGroupData::Rule{upgrades, -1, 0.0f}};
        group = ItemGroupData::Create({all});
        wallet = MakeWallet(true);
        // Upgrades are paid from the player's main wallet, so the tests fund and check this same
        // object.
        UIMoneyExtension::SetMainWallet(player(), wallet);
    }

    // Text 0 of a cell is its level, 1 the price and 2 the upgrade's name.
    std::string Text(int32_t cell, int32_t text) const {
        return menu->buttons[cell]->richTexts[text]->GetText();
    }
    int32_t Level(int32_t id) const { return progress()->GetQuantityItemSet(*upgrades)->Item(id); }
    // Calls the menu's handler directly, past the cell's button, so a click arrives whatever state
    // the cell is drawn in.
    void Click(int32_t cell) { menu->IncrementButtonClick(menu->buttons[cell], 0); }

    Ref<ItemSet> upgrades;
    Ref<IncrementalMenu> menu;
    Ref<ItemGroupData> group;
    Ref<WalletComponent> wallet;
    std::vector<int32_t> updates;
};

TEST_F(Upgrades, AnUpgradeIsPaidSavedAndRaisesThePrice) {
    ASSERT_TRUE(wallet->Change({0, 160}, ""));
    std::vector<int32_t> heard;
    // A listener outside the menu can be stored among the player's extras. The lambda refers to a
    // local vector, so no upgrade may happen after this test body ends.
    player()->SetExtra(
        std::string(IncrementalListeners::c_actionsKey),
        engine::Any(engine::Action<int32_t>([&](int32_t index) { heard.push_back(index); })));
    menu->Prepare(group);
    ASSERT_EQ(menu->buttons.Count(), 2) << "the pool gives two of the three cells";
    EXPECT_EQ(Text(0, 0), "Level 1");
    EXPECT_EQ(Text(0, 1), "100");
    EXPECT_EQ(Text(0, 2), "Speed");
    EXPECT_EQ(menu->buttons[0]->CurrentState(), IncrementalMenu::kBuy);

    menu->buttons[0]->buttons[0]->ButtonAction();  // the cell's own button
    // One level is taken: the wallet goes from 160 to 60, the stored level from 0 to 1 and the
    // label, which counts from 1, to 2. The new price of 150 is more than the 60 left.
    EXPECT_EQ(Level(0), 1);
    EXPECT_EQ(wallet->GetAmount(0), 60);
    EXPECT_EQ(Text(0, 0), "Level 2");
    EXPECT_EQ(Text(0, 1), "150");
    EXPECT_EQ(menu->buttons[0]->CurrentState(), IncrementalMenu::kTooExpensive);
    EXPECT_EQ(updates, (std::vector<int32_t>{0}));
    EXPECT_EQ(heard, (std::vector<int32_t>{0}));
    EXPECT_EQ(context->money.back().source, "incremental-Speed");
    EXPECT_EQ(context->money.back().amount, -100.0f);

    // A cell drawn as affordable whose money went meanwhile pays nothing and upgrades nothing.
    menu->buttons[1]->SetState(IncrementalMenu::kBuy);
    // Taking the remaining 60 leaves nothing for Reach's price of 10, though its cell is still
    // drawn as affordable.
    ASSERT_TRUE(wallet->Change({0, -60}, ""));
    Click(1);
    EXPECT_EQ(Level(1), 0);
    EXPECT_EQ(menu->buttons[1]->CurrentState(), IncrementalMenu::kTooExpensive);

    // The level is saved: it reads the same after a restart.
    _world->Step();
    Reboot();
    StartLevel();
    // The set is built anew with the same name and no items, so the level cannot come from the old
    // object.
    EXPECT_EQ(progress()->GetQuantityItemSet(*MakeSet("upgrades", true, {}))->Item(0), 1);
}

TEST_F(Upgrades, AMaxedCellIgnoresClicksAndAnAdvertUpgradesWithoutPayment) {
    progress()->GetQuantityItemSet(*upgrades)->SetItem(1, 5);
    const auto advert = engine::GameObject::Create("Ads")->AddComponent<ProbeAdvert>();
    menu->SetAddHandler(advert);
    ASSERT_TRUE(wallet->Change({0, 40}, ""));
    // The limits are looked up by item index, and index 1 lies past the end. Reach at level 5 can
    // then still be bought, with 40 coins against a price of 10.
    menu->maxLevels = {5};  // the second cell has no highest level
    menu->Prepare(group);
    EXPECT_EQ(menu->buttons[0]->CurrentState(), IncrementalMenu::kOfferAdvert);
    EXPECT_EQ(menu->buttons[1]->CurrentState(), IncrementalMenu::kBuy) << "10 for Reach";
    menu->maxLevels = {5, 5};
    // The changed limits reach the cell with this redraw, where level 5 of 5 counts as maxed.
    menu->RefreshButtonVisual(1);
    EXPECT_EQ(menu->buttons[1]->CurrentState(), IncrementalMenu::kMaxed);
    Click(1);
    EXPECT_EQ(Level(1), 5);

    Click(0);
    EXPECT_FALSE(menu->Interactable());
    advert->pending(false);
    EXPECT_TRUE(menu->Interactable());
    EXPECT_EQ(Level(0), 0) << "a skipped advert grants nothing";
    Click(0);
    advert->pending(true);
    advert->pending(true);  // answered twice: the second answer is ignored
    EXPECT_EQ(Level(0), 1);
    EXPECT_EQ(wallet->GetAmount(0), 40);
    EXPECT_EQ(updates, (std::vector<int32_t>{0}));
}

TEST_F(Upgrades, TheExtensionShowsTheMenuFromItsStartLevelOn) {
    auto parentObject = engine::GameObject::Create("Hud");
    parentObject->SetActive(false);
    const auto parent = parentObject->AddComponent<BaseMenu>();
    const auto extension = parentObject->AddComponent<IncrementalExtension>();
    extension->active = true;
    // The start level counts from 1 and the level index from 0: index 0 is level 1 and keeps the
    // menu closed, index 1 is level 2 and opens it.
    extension->startLevel = 2;
    extension->SetItemSet(upgrades);
    menu->GetGameObject()->SetActive(false);
    extension->incrementalMenuRes = menu;
    parent->SetExtensions({BaseMenu::ExtensionReference(extension)});
    flow->EnsureRegistration(parent);
    ASSERT_TRUE(flow->PushMenu(parent, nullptr, false));
    _world->Step();
    EXPECT_EQ(extension->Menu()->CurrentState(), BaseMenu::State::Closed) << "level index 0";

    ASSERT_TRUE(flow->TryOpenLevel(flow_test::ID::New(0, 1)));  // linear index 1
    Settle();  // the level's display replaced the menus
    ASSERT_TRUE(flow->PushMenu(parent, nullptr, false));
    _world->Step();
    EXPECT_EQ(extension->Menu()->CurrentState(), BaseMenu::State::Open);
    EXPECT_EQ(extension->Menu()->Paths().Count(), 2);
    EXPECT_EQ(extension->PrepareGroupData()->Groups()[0].name, "upgrades");
}

}  // namespace
}  // namespace economy_test

REFLECT_DEFINE(economy_test::ProbeAdvert)
