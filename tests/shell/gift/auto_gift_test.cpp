// The automatic gift on a menu of the flow standing in a level: the bar's step once per level
// session, the prize drawn and kept until the bar fills, the collect screen and its reclaim
// button, and the prize screen's cells.
#include <gtest/gtest.h>

#include <string>

#include "../economy/economy_fixture.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "shell/economy/item_group_data.h"
#include "shell/gift/auto_gift_menu.h"
#include "shell/gift/prize_display_menu.h"

namespace economy_test {
namespace {

/// A hidden prize cell under `parent` with a title and one image.
Ref<ListElement> PrizeCell(const Ref<engine::RectTransform>& parent) {
    const auto rect = engine::CreateUIObject("Prize Cell", parent);
    auto cell = rect->GetGameObject()->AddComponent<ListElement>();
    cell->title =
        engine::CreateUIObject("Title", rect)->GetGameObject()->AddComponent<engine::Text>();
    cell->images = {
        engine::CreateUIObject("Icon", rect)->GetGameObject()->AddComponent<engine::Image>()};
    // The template stays hidden; the screen shows copies of it. Each cell has one image, so 0 is
    // the only valid image index, which the last test relies on.
    rect->GetGameObject()->SetActive(false);
    return cell;
}

/// A hidden collect screen to copy, with a claim and a back button.
Ref<PrizeDisplayMenu> CollectScreenTemplate() {
    const auto root = engine::CreateUIObject("Collect", nullptr);
    // Made inactive before the screen component is added, so the template itself does not start up
    // as a live menu.
    root->GetGameObject()->SetActive(false);
    auto screen = root->GetGameObject()->AddComponent<PrizeDisplayMenu>();
    screen->claimButton =
        engine::CreateUIObject("Claim", root)->GetGameObject()->AddComponent<engine::Button>();
    screen->backButton =
        engine::CreateUIObject("Back", root)->GetGameObject()->AddComponent<engine::Button>();
    screen->prizeCollection.itemRes = PrizeCell(root);
    return screen;
}

class Gift : public EconomyTest {
protected:
    // Two skins, neither of them owned, are all there is to win. Each gets its own sprite so that
    // an icon can be traced back to its item.
    Gift() {
        skins = MakeSet("skins", false, {{"Cap"}, {"Hat"}});
        for (int32_t id : {0, 1})
            (*skins->items)[id]->sprite = engine::Sprite::Create({0, 0, 8, 8});
        auto go = engine::GameObject::Create("Game Over");
        menu = go->AddComponent<BaseMenu>();
        gift = go->AddComponent<AutoGiftMenu>();
        // The gift's root is an object of its own: the extension hides it when there is nothing to
        // offer, and the menu it sits on must stay visible.
        gift->menuRoot = engine::GameObject::Create("Gift Root")->GetTransform();
        gift->progressUI = go->AddComponent<engine::Image>();
        gift->icons = {engine::GameObject::Create("Icon")->AddComponent<engine::Image>()};
        gift->giftCollectMenuRes = CollectScreenTemplate();
        gift->reclaimModule.reclaimButton =
            engine::GameObject::Create("Reclaim")->AddComponent<engine::Button>();
        gift->itemSelector = Group(skins);
        menu->SetExtensions({BaseMenu::ExtensionReference(gift)});
        flow->EnsureRegistration(menu);
    }

    static Ref<ItemGroupData> Group(const Ref<ItemSet>& set) {
        ItemGroupData::RuleSet rules;
        // With FirstAvailable the draw does not depend on chance, so the tests can follow a prize
        // from one showing to the next. Items already owned are not available, which is how the
        // group can run dry.
        rules.selectMode = ItemGroupData::SelectMode::FirstAvailable;
        ItemGroupData::Rule rule;
        rule.set = set;
        rule.label = -1;
        rules.rules = {rule};
        return ItemGroupData::Create({rules});
    }

    /// Opens the menu and runs until its bar has moved.
    void Show() {
        ASSERT_TRUE(flow->PushMenu(menu, nullptr, false));
        Run(1.2f);
    }
    void Hide() {
        // Pops whatever is on top. A collect screen that is still open would be closed in place of
        // the menu, so tests close it before calling this.
        ASSERT_TRUE(flow->PopMenuControlled(flow->TopMenu(), nullptr, false));
        Run(0.1f);
    }
    void NextSession() {
        // The menu has to be off the stack before the level is opened. Opening 0-1 again also
        // counts as a new session, so this can be called repeatedly.
        Hide();
        ASSERT_TRUE(flow->TryOpenLevel(flow_test::ID::New(0, 1)));
        Settle();
    }
    // -1 tells "never saved" from a saved 0, which is what a filled bar leaves behind.
    float Saved() const { return progress()->GetFloat(AutoGiftMenu::ProgressKey, -1.0f); }
    // Looks at the set name only. The item id alone does not count as a saved prize.
    bool PrizeSaved() const { return progress()->HasBytes(AutoGiftMenu::PrizeDataItemSetNameKey); }
    bool Owns(int32_t id) const { return progress()->GetItemSet(*skins)->HasItem(id); }
    // Needs the button, so it cannot be used where a test has taken the button away.
    bool ReclaimShown() const {
        return gift->reclaimModule.reclaimButton->GetGameObject()->ActiveSelf();
    }

    Ref<ItemSet> skins;
    Ref<BaseMenu> menu;
    Ref<AutoGiftMenu> gift;
};

TEST_F(Gift, FromNinetyTheBarFillsAndTheCollectScreenOffersTheSavedPrize) {
    progress()->SetFloat(AutoGiftMenu::ProgressKey, 90.0f);
    progress()->SetString(AutoGiftMenu::PrizeDataItemSetNameKey, "skins");
    // Item 1 is not the first of the set, so a fresh draw in FirstAvailable mode would not pass
    // for the saved prize.
    progress()->SetInt(AutoGiftMenu::PrizeDataItemIdKey, 1);
    ASSERT_TRUE(flow->PushMenu(menu, nullptr, false));
    EXPECT_TRUE(gift->menuRoot->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(menu->Interactable()) << "no input while the bar moves";
    // 90 + 10 fills the bar, and the new cycle's 0 is saved at once, before the bar has moved.
    // Leaving during the animation therefore cannot fill the same bar a second time. The saved
    // prize is removed at the same moment, while the gift itself still holds it for the collect
    // screen.
    EXPECT_EQ(Saved(), 0.0f);
    EXPECT_FALSE(PrizeSaved()) << "the next cycle draws a new prize";
    EXPECT_EQ(gift->icons[0]->GetSprite(), (*skins->items)[1]->sprite);
    Run(0.3f);
    // The fill is the progress divided by 100: 90 gives 0.9, and it reaches 1.0 only after the bar
    // has moved.
    EXPECT_FLOAT_EQ(gift->progressUI->FillAmount(), 0.9f) << "the old value shows first";
    Run(0.9f);
    EXPECT_FLOAT_EQ(gift->progressUI->FillAmount(), 1.0f);

    const Ref<PrizeDisplayMenu> collect = gift->GiftCollectMenu();
    ASSERT_TRUE(collect);
    EXPECT_EQ(flow->TopMenu(), collect);
    EXPECT_EQ(collect->Prizes()[0]->itemId, 1);
    EXPECT_EQ(collect->Prizes()[0]->giftType, PrizeData::Type::SingleItem);
    // The collect screen has only just been pushed; it has to finish opening before its button is
    // used.
    Settle();
    collect->claimButton->onClick.Invoke();
    Settle();
    EXPECT_TRUE(Owns(1));
    EXPECT_EQ(flow->TopMenu(), menu);
    EXPECT_TRUE(menu->Interactable());
    EXPECT_FALSE(ReclaimShown()) << "a collected gift is not offered again";
}

TEST_F(Gift, TheBarStepsOncePerLevelSessionAndKeepsItsPrizeUntilItFills) {
    Show();
    // Nothing was saved before, so the bar counts from 0 and one step brings it to 10. The prize
    // is drawn at this first step already, long before it can be collected.
    EXPECT_EQ(Saved(), 10.0f);
    EXPECT_TRUE(PrizeSaved());
    const int32_t drawn = progress()->GetInt(AutoGiftMenu::PrizeDataItemIdKey, -1);
    EXPECT_FLOAT_EQ(gift->progressUI->FillAmount(), 0.1f);
    EXPECT_TRUE(menu->Interactable());
    EXPECT_FALSE(gift->GiftCollectMenu()) << "nothing to collect below 100";

    // Showing the menu again in the same level must not move the bar, or a player could fill it by
    // opening and closing the screen. Only a new session brings 10 to 20.
    Hide();
    Show();
    EXPECT_EQ(Saved(), 10.0f) << "the same session steps once";
    NextSession();
    Show();
    EXPECT_EQ(Saved(), 20.0f);
    // The prize stays the one drawn at the first step; a new draw at each step would change the
    // icon that the player is playing for.
    EXPECT_EQ(progress()->GetInt(AutoGiftMenu::PrizeDataItemIdKey, -1), drawn);
}

TEST_F(Gift, BackingOutLeavesTheSamePrizeBehindTheReclaimButton) {
    // Only the progress is set, so the prize is drawn in the same showing that fills the bar and
    // offers it.
    progress()->SetFloat(AutoGiftMenu::ProgressKey, 90.0f);
    Show();
    const Ref<PrizeDisplayMenu> collect = gift->GiftCollectMenu();
    ASSERT_TRUE(collect);
    const int32_t offered = collect->Prizes()[0]->itemId;
    Settle();
    collect->backButton->onClick.Invoke();
    Settle();
    EXPECT_EQ(flow->TopMenu(), menu);
    EXPECT_TRUE(ReclaimShown());
    EXPECT_FALSE(Owns(offered));

    // The reclaim button brings back the same screen with the same prize. By now the saved prize
    // is gone from the progress, so the offer lives on only in the menu.
    gift->reclaimModule.reclaimButton->onClick.Invoke();
    Settle();
    EXPECT_EQ(flow->TopMenu(), collect);
    EXPECT_EQ(collect->Prizes()[0]->itemId, offered);
    collect->claimButton->onClick.Invoke();
    Settle();
    EXPECT_TRUE(Owns(offered));
    EXPECT_FALSE(ReclaimShown());
}

TEST_F(Gift, WithoutAPrizeToOfferTheGiftHidesButItsStepCounts) {
    // The cases share one fixture and run in this order, with the saved progress going from 0 to
    // 10, 20 and 30. Owning everything has to come last, because items once added stay owned and
    // would leave nothing to draw in the others.
    const struct {
        const char* what;
        const char* savedSet;
        int32_t savedId;
        bool ownAll;
    } cases[] = {
        {"a saved set the group lost", "hats", 0, false},
        {"a saved item the set lost", "skins", 7, false},
        {"nothing left to draw", nullptr, 0, true},
    };
    for (const auto& c : cases) {
        // The reclaim button is optional; the gift has to work without one.
        gift->reclaimModule.reclaimButton = nullptr;
        if (c.savedSet) {
            progress()->SetString(AutoGiftMenu::PrizeDataItemSetNameKey, c.savedSet);
            progress()->SetInt(AutoGiftMenu::PrizeDataItemIdKey, c.savedId);
        }
        if (c.ownAll)
            for (int32_t id : {0, 1}) (void)progress()->GetItemSet(*skins)->AddItem(id);
        // Before the first case nothing is saved and Saved gives -1, which would make the expected
        // value 9 instead of 10.
        const float before = std::max(0.0f, Saved());
        Show();
        EXPECT_FALSE(gift->menuRoot->GetGameObject()->ActiveSelf()) << c.what;
        EXPECT_TRUE(menu->Interactable()) << c.what;
        EXPECT_EQ(Saved(), before + 10.0f) << c.what;
        // A saved prize that can no longer be found is removed and not replaced in the same
        // showing. The gift hides this time, and a later session can draw again.
        EXPECT_FALSE(PrizeSaved()) << c.what;
        // Without a new session, the next case would not step the bar.
        NextSession();
    }
}

TEST_F(Gift, PrizeCellsShowTheIconByKindAndOnlyWhereTheCellHasTheImage) {
    auto coins = MakeSet("gems", true, {{"Gem"}});
    (*coins->items)[0]->sprite = engine::Sprite::Create({0, 0, 4, 4});
    // The template itself is filled here, without the flow, since only the cells are of interest.
    const Ref<PrizeDisplayMenu> screen = CollectScreenTemplate();
    screen->coinIcon = engine::Sprite::Create({0, 0, 2, 2});
    const auto stack = std::make_shared<PrizeData>();
    const auto single = std::make_shared<PrizeData>();
    const auto score = std::make_shared<PrizeData>();
    stack->giftType = PrizeData::Type::ItemWithQuantity;
    stack->set = coins;
    stack->value = 1;
    // The value is put into the label because it is marked as a format: a value of 1 gives "Gem
    // x1". The score prize has no label and shows its bare value, 50.
    stack->label = "Gem x{0}";
    stack->labelIsFormat = true;
    single->giftType = PrizeData::Type::SingleItem;
    single->set = skins;
    single->itemId = 1;
    score->value = 50;
    screen->SetPrizes({stack, single, score}, 0);
    const auto icon = [&](int32_t i) { return screen->prizeCollection[i]->images[0]->GetSprite(); };
    EXPECT_EQ(screen->prizeCollection[0]->title->GetText(), "Gem x1");
    EXPECT_EQ(icon(0), (*coins->items)[0]->sprite);
    EXPECT_EQ(screen->prizeCollection[0]->CurrentState(), ListElement::State::Main);
    EXPECT_EQ(icon(1), (*skins->items)[1]->sprite);
    // A single item puts its cell in the secondary state, while the item with a quantity uses the
    // main one.
    EXPECT_EQ(screen->prizeCollection[1]->CurrentState(), ListElement::State::Secondary);
    EXPECT_EQ(icon(2), screen->coinIcon);

    // Both indices lie outside a cell's one image, one below and one above. Such an index means
    // that no icon is set, and it must not be used to reach into the list.
    screen->quantitiableItemIconImageIndex = -1;
    screen->singleItemIconImageIndex = 5;
    // The cells are used again: cell 0 showed the gem and now gets the score prize. Its text
    // changes to 50, but without a valid image index the gem's sprite stays in place.
    screen->SetPrizes({score, single}, 0);
    EXPECT_EQ(screen->prizeCollection[0]->title->GetText(), "50");
    EXPECT_EQ(icon(0), (*coins->items)[0]->sprite) << "left as it was: only the text changes";
    EXPECT_EQ(icon(1), (*skins->items)[1]->sprite);
}

}  // namespace
}  // namespace economy_test
