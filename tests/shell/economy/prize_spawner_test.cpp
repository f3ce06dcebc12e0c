// Prize spawners started in a level of the screen flow: what a start draws and shows, what a
// collection grants, saves and refreshes, and the collections that change nothing.
#include "shell/economy/prize_spawner_component.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "economy_fixture.h"
#include "engine/base/errors.h"
#include "engine/core/random.h"
#include "foundation/pools/reusable_item.h"

namespace economy_test {
namespace {

using PrizeSpawner = PrizeSpawnerComponent::Data;
using Type = PrizeData::Type;

// The large rank factor exposes a wrong rank: a value of 5 would turn into 105 at rank 1, far from
// what the tests expect.
std::shared_ptr<PrizeData> SpawnerPrize(Type type, float value, Ref<ItemSet> set = nullptr,
                                        int32_t itemId = 0) {
    auto prize = std::make_shared<PrizeData>();
    prize->giftType = type;
    prize->value = value;
    prize->valueRankMultiplayer = 100.0f;  // collections and starts use rank 0
    prize->set = std::move(set);
    prize->itemId = itemId;
    return prize;
}

// Sprites get names so that a test can tell by name which of several candidate icons a visual
// ended up showing.
Ref<engine::Sprite> SpawnerSprite(const std::string& name) {
    auto sprite = engine::Sprite::Create(engine::Rect(0, 0, 10, 10));
    sprite->SetName(name);
    return sprite;
}

// Spawners here are configured fully, then started under the fixture's player, and judged by the
// visual they place and by what reaches the progress. Tests that need a player of another kind
// build the spawner themselves.
class PrizeSpawners : public EconomyTest {
protected:
    /// A spawner at (1, 2, 0) with `pool`, set up by `setUp` and started in the current level.
    std::shared_ptr<PrizeSpawner> Spawn(std::vector<std::shared_ptr<PrizeData>> pool,
                                        const std::function<void(PrizeSpawner&)>& setUp = {}) {
        auto spawner = std::make_shared<PrizeSpawner>();
        spawner->position = {1, 2, 0};
        spawner->prizePool =
            engine::Array<std::shared_ptr<PrizeData>>(static_cast<int32_t>(pool.size()));
        for (size_t i = 0; i < pool.size(); ++i)
            spawner->prizePool[static_cast<int32_t>(i)] = pool[i];
        // The set-up runs before the start because the start already acts on fields such as
        // `autoSpawn`, `visualRes` and `prizePool`.
        if (setUp) setUp(*spawner);
        StartInLevel(*spawner, player());
        return spawner;
    }
    /// A visual template: an object "Prize" scaled (2, 4, 1) with a sprite renderer showing
    /// "own".
    static Ref<engine::SpriteRenderer> VisualTemplate() {
        auto object = engine::GameObject::Create("Prize");
        // The uneven scale shows whether the spawner's visual scale multiplies the template's or
        // replaces it.
        object->GetTransform()->SetLocalScale({2, 4, 1});
        auto renderer = object->AddComponent<engine::SpriteRenderer>();
        renderer->SetSprite(SpawnerSprite("own"));
        return renderer;
    }
    // The amount comes from the progress, not from the spawner, so it shows what was really
    // granted.
    int32_t Coins(int32_t id) const { return progress()->GetQuantityItemSet(*coins)->Item(id); }
};

TEST_F(PrizeSpawners, AStartDrawsFromTheWholePoolAndAScorePrizeRaisesWhatTheLevelCanGive) {
    const struct {
        Type type;
        float totalScore;
    } cases[] = {{Type::Score, 5.0f},
                 {Type::ItemWithQuantity, 0.0f},
                 {Type::SingleItem, 0.0f},
                 {Type::ScoreMultiplayer, 0.0f}};
    for (const auto& c : cases) {
        // Starting from zero makes the total read below this start's contribution alone; spawners
        // of earlier cases have already added theirs.
        player()->SetTotalScore(0.0f);
        const auto spawner = Spawn({SpawnerPrize(c.type, 5.0f, coins)});
        EXPECT_EQ(spawner->SelectedPrize(), 0);
        EXPECT_EQ(player()->TotalScore(), c.totalScore) << static_cast<int>(c.type);
    }

    // A fixed seed makes the 60 draws the same on every run, so the check that all three prizes
    // turn up cannot fail by chance.
    engine::Random::InitState(7);
    const std::vector<std::shared_ptr<PrizeData>> pool = {
        SpawnerPrize(Type::ItemWithQuantity, 1.0f, coins),
        SpawnerPrize(Type::ItemWithQuantity, 2.0f, coins),
        SpawnerPrize(Type::ItemWithQuantity, 3.0f, coins)};
    std::set<int32_t> drawn;
    for (int i = 0; i < 60; ++i) {
        const auto spawner = Spawn(pool, [](PrizeSpawner& s) { s.autoSpawn = false; });
        // The start value is neither an index of the pool nor the -1 that stands for no prize, so
        // a usable index below must come from SelectPrize.
        int32_t index = -2;
        // This is a fresh draw and may differ from the one made at the start; the test asks only
        // that the returned prize and index belong together.
        const auto again = spawner->SelectPrize(index);
        EXPECT_EQ(again, pool[static_cast<size_t>(index)]);
        drawn.insert(spawner->SelectedPrize());
    }
    EXPECT_EQ(drawn, (std::set<int32_t>{0, 1, 2})) << "every prize of the pool can be drawn";
}

TEST_F(PrizeSpawners, TheVisualCopiesItsTemplateOrIsAPlainRewardAndShowsTheBestIconFound) {
    (*coins->items)[1]->sprite = SpawnerSprite("gem");
    const Ref<engine::SpriteRenderer> visualTemplate = VisualTemplate();
    const struct {
        const char* what;
        bool withTemplate;
        int32_t itemId;  // the prize's coin: 1 has an icon, 0 none
        bool withCustomIcon;
        const char* name;
        engine::Vector3 scale;
        const char* sprite;  // nullptr: none
    } cases[] = {
        {"template, prize icon", true, 1, true, "Prize(Clone)", {1, 2, 0.5f}, "gem"},
        {"template, custom icon", true, 0, true, "Prize(Clone)", {1, 2, 0.5f}, "custom"},
        {"template, its own sprite", true, 0, false, "Prize(Clone)", {1, 2, 0.5f}, "own"},
        {"plain, prize icon", false, 1, true, "reward", {0.5f, 0.5f, 0.5f}, "gem"},
        {"plain, no sprite", false, 0, false, "reward", {0.5f, 0.5f, 0.5f}, nullptr},
    };
    const Ref<engine::Sprite> custom = SpawnerSprite("custom");
    for (const auto& c : cases) {
        const auto spawner = Spawn({SpawnerPrize(Type::ItemWithQuantity, 1.0f, coins, c.itemId)},
                                   [&](PrizeSpawner& s) {
                                       if (c.withTemplate) s.visualRes = visualTemplate;
                                       if (c.withCustomIcon) s.customIcon = custom;
                                       s.visualScale = 0.5f;
                                   });
        const Ref<engine::SpriteRenderer>& visual = spawner->Visual();
        ASSERT_TRUE(visual) << c.what;
        // The visual has to be a copy, since collecting it switches its object off, and that must
        // not happen to the shared template.
        EXPECT_NE(visual, visualTemplate) << c.what;
        const Ref<engine::Transform> placed = visual->GetTransform();
        EXPECT_EQ(placed->GetGameObject()->Name(), c.name) << c.what;
        EXPECT_EQ(placed->Parent(), player()->GetTransform()) << c.what;
        EXPECT_TRUE(placed->LocalPosition() == engine::Vector3(1, 2, 0)) << c.what;
        EXPECT_TRUE(placed->LocalScale() == c.scale) << c.what;
        // A missing sprite is written as "none" on both sides, so a null case can be compared as
        // text like the others.
        EXPECT_EQ(visual->Sprite() ? visual->Sprite()->Name() : "none",
                  c.sprite ? c.sprite : "none")
            << c.what;
        // The prefab reference points at the template, not at the placed copy, and is empty for a
        // plain reward.
        EXPECT_EQ(spawner->PrefabReference(),
                  c.withTemplate ? visualTemplate->GetTransform() : Ref<engine::Transform>())
            << c.what;
    }
    EXPECT_TRUE(visualTemplate->GetTransform()->LocalScale() == engine::Vector3(2, 4, 1))
        << "the template is left as it was";
}

// Each prize starts from a total of 10 and a level score of 4. A score of 5 gives 15, a multiplier
// of 3 adds (3 - 1) x 4 for 18, and a quantity of 3.9 gives 3 coins. The two prizes that change
// the score send one money event each, and the item prizes send none.
TEST_F(PrizeSpawners, CollectingGrantsTheDrawnPrizeAtRankZeroWithTheLevelsScoreOnce) {
    const auto skins = MakeSet("skins", false, {{"Hat"}, {"Cape"}});
    const struct {
        std::shared_ptr<PrizeData> prize;
        float totalScore;
        int32_t coin0;
        bool capeEquipped;
        size_t moneyEvents;
    } cases[] = {
        {SpawnerPrize(Type::Score, 5.0f), 15.0f, 0, false, 1},
        {SpawnerPrize(Type::ScoreMultiplayer, 3.0f), 10.0f + 2.0f * 4.0f, 0, false, 1},
        {SpawnerPrize(Type::ItemWithQuantity, 3.9f, coins, 0), 10.0f, 3, false, 0},
        {SpawnerPrize(Type::SingleItem, 0.0f, skins, 1), 10.0f, 0, true, 0},
    };
    for (const auto& c : cases) {
        const auto what = static_cast<int>(c.prize->giftType);
        // Wiping the progress keeps the three coins of one case out of the next, which expects
        // none.
        progress()->ResetAllData();
        progress()->SetTotalScore(10.0f);
        // Clearing comes after the total is set, so the events counted below belong to this case's
        // spawner.
        context->money.clear();
        // This is the score the multiplier prize works on, and it is set before the collection
        // that reads it.
        player()->SetScore(4.0f);
        const auto spawner = Spawn({c.prize});
        ASSERT_TRUE(spawner->TryCollect()) << what;
        EXPECT_TRUE(spawner->IsCollected());
        // The visual is switched off but still referenced by the spawner, so it can be inspected
        // after the collection.
        EXPECT_FALSE(spawner->Visual()->GetGameObject()->ActiveSelf()) << what;
        EXPECT_FLOAT_EQ(progress()->TotalScore(), c.totalScore) << what;
        EXPECT_EQ(Coins(0), c.coin0) << what;
        EXPECT_EQ(progress()->GetItemSet(*skins)->EquippedItem() == 1, c.capeEquipped) << what;
        ASSERT_EQ(context->money.size(), c.moneyEvents) << what;
        for (const auto& event : context->money) EXPECT_EQ(event.source, "") << what;

        // A second attempt is refused through both entrances, the direct call and the input, and
        // the totals below confirm that neither granted again.
        EXPECT_FALSE(spawner->TryCollect()) << what;
        EXPECT_TRUE(spawner->HandleInput(nullptr, 0, engine::Any(1.0f)).IsNone());
        EXPECT_FLOAT_EQ(progress()->TotalScore(), c.totalScore) << "granted once: " << what;
        EXPECT_EQ(Coins(0), c.coin0) << "granted once: " << what;
        EXPECT_EQ(context->money.size(), c.moneyEvents) << what;
    }
}

TEST_F(PrizeSpawners, ACollectedPrizeIsSavedAndItsEffectPlaysWhereItWas) {
    auto effectObject = engine::GameObject::Create("Sparkle");
    auto effect = effectObject->AddComponent<BasicReusableItem>();
    // The reusable item is told which object it stands for; the copy played later carries that
    // object's name.
    effect->mainGameObject = effectObject;
    const auto spawner =
        Spawn({SpawnerPrize(Type::ItemWithQuantity, 7.0f, coins, 1)},
              [&](PrizeSpawner& s) { s.collectEffect = ReusableReference(effect); });
    ASSERT_TRUE(spawner->TryCollect());
    // One active copy in the fallback cache shows that the effect was taken from the pool, not
    // merely created somewhere.
    EXPECT_EQ(ReusableCache::Fallback()->ActiveCount(effect), 1);
    const Ref<engine::Transform> played = player()->GetTransform()->Find("Sparkle(Clone)");
    ASSERT_TRUE(played);
    // The effect sits under the player at the spawner's position, so it plays where the prize was
    // although the visual is already hidden.
    EXPECT_TRUE(played->LocalPosition() == engine::Vector3(1, 2, 0));
    EXPECT_TRUE(played->GetGameObject()->ActiveSelf());
    _world->Step();

    // After the restart the coins are read from progress loaded again, not from the object that
    // took the grant.
    Reboot();
    StartLevel();
    EXPECT_EQ(Coins(1), 7) << "the grant was saved";
}

// Input 1 shows the prize, while 0 and 7 both collect it. The steps follow one spawner through
// hidden, shown and collected, and each input that does not fit the current state must leave it
// unchanged.
TEST_F(PrizeSpawners, APrizeIsShownOnceAndOnlyAShownPrizeCanBeCollected) {
    // With `autoSpawn` off the start still draws a prize but places no visual, which leaves the
    // showing to the input.
    const auto spawner = Spawn({SpawnerPrize(Type::ItemWithQuantity, 2.0f, coins)},
                               [](PrizeSpawner& s) { s.autoSpawn = false; });
    EXPECT_FALSE(spawner->Visual());
    EXPECT_TRUE(spawner->HandleInput(nullptr, 0, {}).IsNone());
    EXPECT_FALSE(spawner->IsCollected()) << "nothing to collect before it is shown";
    EXPECT_EQ(Coins(0), 0);

    EXPECT_TRUE(spawner->HandleInput(nullptr, 1, {}).IsNone());
    // The reference is copied, so the later comparisons would notice if the spawner swapped in
    // another visual.
    const Ref<engine::SpriteRenderer> shown = spawner->Visual();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetTransform()->Parent(), player()->GetTransform());
    (void)spawner->HandleInput(nullptr, 1, {});
    EXPECT_EQ(spawner->Visual(), shown) << "shown once";
    // Counting the children catches a second reward that was placed while the spawner went on
    // returning the first.
    int32_t rewards = 0;
    for (int32_t i = 0; i < player()->GetTransform()->ChildCount(); ++i)
        rewards += player()->GetTransform()->GetChild(i)->GetGameObject()->Name() == "reward";
    EXPECT_EQ(rewards, 1);

    (void)spawner->HandleInput(nullptr, 7, {});
    EXPECT_TRUE(spawner->IsCollected());
    // The amount is 2 and not 4, so the early input 0 granted nothing and was not made up for
    // later.
    EXPECT_EQ(Coins(0), 2);
    (void)spawner->HandleInput(nullptr, 1, {});
    EXPECT_EQ(spawner->Visual(), shown) << "a collected prize is not shown again";
    EXPECT_FALSE(shown->GetGameObject()->ActiveSelf());
}

// A null pool and a pool of length zero must behave alike: no prize is drawn and the index is -1,
// yet the visual appears with the custom icon.
TEST_F(PrizeSpawners, AnEmptyPoolDrawsNothingAndCollectingItChangesNothing) {
    const Ref<engine::Sprite> custom = SpawnerSprite("custom");
    for (const bool nullPool : {true, false}) {
        progress()->SetTotalScore(10.0f);
        context->money.clear();
        player()->SetTotalScore(0.0f);
        const auto spawner = Spawn({}, [&](PrizeSpawner& s) {
            // Spawn has already assigned an array of length zero, so this line is what makes the
            // null case.
            if (nullPool) s.prizePool = nullptr;
            s.customIcon = custom;
        });
        // Starting at 5 proves that SelectPrize writes -1 itself when there is nothing to draw.
        int32_t index = 5;
        EXPECT_FALSE(spawner->SelectPrize(index));
        EXPECT_EQ(index, -1);
        EXPECT_EQ(spawner->SelectedPrize(), -1);
        EXPECT_EQ(player()->TotalScore(), 0.0f);
        ASSERT_TRUE(spawner->Visual()) << "the visual is shown all the same";

        // The visual is on display here, so the refusal comes from the missing prize and not from
        // the rule that a prize must be shown first.
        EXPECT_FALSE(spawner->TryCollect()) << nullPool;
        (void)spawner->HandleInput(nullptr, 0, {});
        EXPECT_FALSE(spawner->IsCollected());
        // A refused collection must not hide the visual either.
        EXPECT_TRUE(spawner->Visual()->GetGameObject()->ActiveSelf());
        EXPECT_EQ(progress()->TotalScore(), 10.0f);
        EXPECT_TRUE(context->money.empty());
    }
}

TEST_F(PrizeSpawners, CollectingPreparesTheTopMenuAgainOnlyWhenAsked) {
    // The counter is both a behaviour, so that it can be added to the menu's object, and a menu
    // extension, so that preparing the menu calls it.
    struct Counting : engine::Behaviour, BaseMenu::IExtension {
        void Prepare(const Ref<BaseMenu>&) override { ++prepares; }
        int32_t prepares = 0;
    };
    const Ref<BaseMenu> top = flow->TopMenu();
    ASSERT_TRUE(top);
    const auto counting = top->GetGameObject()->AddComponent<Counting>();
    top->SetExtensions({BaseMenu::ExtensionReference(counting)});
    for (const bool refresh : {false, true}) {
        // The count restarts before each spawner, so the second pass does not inherit calls from
        // the first.
        counting->prepares = 0;
        const auto spawner = Spawn({SpawnerPrize(Type::Score, 1.0f)},
                                   [&](PrizeSpawner& s) { s.updateHudWhenCollected = refresh; });
        ASSERT_TRUE(spawner->TryCollect());
        EXPECT_EQ(counting->prepares, refresh ? 1 : 0);
    }
}

// The kind of prize decides when a wrong player is noticed. A quantity prize starts under any
// level player and fails on collection, whereas a score prize already fails in its start, where it
// adds its value to the player's total.
TEST_F(PrizeSpawners, APrizeThatCannotBeGrantedStaysCollectable) {
    const auto plain = engine::GameObject::Create("Plain")->AddComponent<LevelPlayer>();
    auto spawner = std::make_shared<PrizeSpawner>();
    spawner->prizePool = {SpawnerPrize(Type::ItemWithQuantity, 1.0f, coins)};
    StartInLevel(*spawner, plain);
    ASSERT_TRUE(spawner->Visual());
    EXPECT_THROW((void)spawner->TryCollect(), engine::InvalidCastException)
        << "the player is no shell level player";
    // The exception must leave the spawner as it was, neither marked as collected nor hidden, so
    // the prize is not lost with nothing granted.
    EXPECT_FALSE(spawner->IsCollected());
    EXPECT_TRUE(spawner->Visual()->GetGameObject()->ActiveSelf());

    auto scored = std::make_shared<PrizeSpawner>();
    scored->prizePool = {SpawnerPrize(Type::Score, 1.0f)};
    EXPECT_THROW(StartInLevel(*scored, plain), engine::InvalidCastException)
        << "a score prize needs a shell level player to count in";
}

}  // namespace
}  // namespace economy_test
