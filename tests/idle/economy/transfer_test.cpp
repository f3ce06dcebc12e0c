// Automatic transfer by proximity and the money pile: a character's stack filled at the zone's
// rate, a character leaving mid-transfer, a pile that stops being empty looked at again, bills
// chosen by denomination, taken last first, kept in the save file and paid into the wallet of a
// character standing at the pile.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/assets/instantiate.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "idle/stacks/money_item_stack.h"
#include "idle/transfer/auto_item_transfer.h"
#include "idle/transfer/item_collector_ui.h"
#include "idle/transfer/wallet_item_depositor.h"
#include "shell/economy/wallet_component.h"
#include "tests/idle/economy/economy_fixture.h"

namespace idle_economy_test {
namespace {

// Fixture for transfers by proximity. The zone object carries the trigger, the source stack and
// the depositer; each character brings a stack of its own. Nothing moves until the world steps: a
// step first registers the contact, and later steps hand items over, so the tests count steps from
// the entry.
class Transfers : public EconomyTest {
protected:
    /// A depositer zone at the origin whose stack holds `count` A boxes.
    Ref<AutoItemDepositer> DepositZone(int32_t count) {
        auto zone = Zone("zone", {0, 0, 0}, {2, 2, 2});
        // The source grid sits on the zone's own object and takes at most 100 boxes, well above
        // any load used here.
        source = Grid(4, 4, Vector3::One, 100, zone->GetGameObject());
        // A failed add is reported but does not stop the helper, so a test may go on with a
        // smaller load than it asked for.
        for (int32_t i = 0; i < count; ++i) EXPECT_TRUE(source->AddItem(Spawn(boxA)));
        auto depositer = zone->GetGameObject()->AddComponent<AutoItemDepositer>();
        depositer->stack = source;
        depositer->trigger = zone;
        // Activation comes last, after the stack and the trigger are set, so the depositer never
        // runs half wired.
        zone->GetGameObject()->SetActive(true);
        return depositer;
    }
    /// A character far from the zone carrying an empty stack.
    Ref<GridItemStack> Carrier(const std::string& name) {
        // The tag goes on the object whose stack is to be found by the other side's trigger: here
        // the character, in the collector test the pile. The start at x = -10 is well outside the
        // zone at the origin.
        auto go = Character(name, {-10, 0, 0}, BaseItemStack::c_tag);
        auto stack = Grid(2, 2, Vector3::One, 100, go);
        go->SetActive(true);
        return stack;
    }
    // The move goes through the rigidbody and is carried out by the following step, so a test has
    // to step the world before it looks at any contact.
    static void MoveTo(const Ref<GameObject>& go, const Vector3& at) {
        go->GetComponent<engine::Rigidbody>()->MovePosition(at);
    }
    Ref<GridItemStack> source;
};

TEST_F(Transfers, ACharacterInTheZoneReceivesTheLoadAtTheZonesRate) {
    DepositZone(10);
    auto carried = Carrier("porter");
    // One step while the character is still far away, so that the move below is a real entry and
    // not a contact present from the start.
    world.Step();
    MoveTo(carried->GetGameObject(), {0, 0, 0});
    world.Step();  // the entry
    EXPECT_EQ(carried->ItemCount(), 0);
    world.Step();
    EXPECT_EQ(carried->ItemCount(), 1) << "the first item in the first step after the entry";
    // 10 items in 0.5 s: 20 per second, 0.4 per step of 0.02 s.
    world.Step(19);
    // Twenty steps after the entry: 20 x 0.4 = 8 items due, plus the one sent at the start, makes
    // 9.
    EXPECT_EQ(carried->ItemCount(), 9);
    // Six more steps bring the due count to 26 x 0.4 = 10.4, past the whole load, so the transfer
    // is limited by what the source held.
    world.Step(6);
    EXPECT_EQ(carried->ItemCount(), 10);
    EXPECT_EQ(source->ItemCount(), 0);
}

TEST_F(Transfers, ACharacterLeavingMidTransferKeepsWhatItGotAndIsForgotten) {
    // The larger load matters: once the source ran dry, the count of the character that left would
    // stay level whether or not it had been forgotten.
    auto depositer = DepositZone(30);
    auto carried = Carrier("porter");
    auto other = Carrier("second");
    world.Step();
    MoveTo(carried->GetGameObject(), {0, 0, 0});
    // Half a unit apart, yet both inside the zone, so two records exist at the same time.
    MoveTo(other->GetGameObject(), {0, 0, 0.5f});
    world.Step(6);
    EXPECT_EQ(depositer->Depositers().Count(), 2) << "each served on its own";
    EXPECT_GT(carried->ItemCount(), 0);
    EXPECT_GT(other->ItemCount(), 0);
    MoveTo(carried->GetGameObject(), {-10, 0, 0});
    world.Step();
    // Read after the step that carries the character out, so an item handed over during that very
    // step counts as kept.
    const int32_t kept = carried->ItemCount();
    world.Step(10);
    EXPECT_EQ(carried->ItemCount(), kept);
    // The record left is the one of the second character, which is still in the zone.
    EXPECT_EQ(depositer->Depositers().Count(), 1);
}

// A transfer takes an item out of the source before the receiver has accepted it, so a failed add
// must put it back. Checking both ends shows that no box is lost and none is counted twice.
TEST_F(Transfers, AnItemTheReceiverRefusesAfterAllGoesBackToTheSource) {
    DepositZone(3);
    auto carried = Carrier("porter");
    world.Step();
    MoveTo(carried->GetGameObject(), {0, 0, 0});
    // The entry step registers the character without sending anything, so the carried stack is
    // still empty when its adds begin to fail.
    world.Step();
    carried->itemParent = nullptr;  // every add now fails after the stack's own checks
    engine::LogCapture log;
    world.Step(10);
    EXPECT_EQ(source->ItemCount(), 3);
    EXPECT_EQ(carried->ItemCount(), 0);
}

/// Counts the trigger contact starts its object hears.
class EnterCounter : public engine::Behaviour {
public:
    int32_t enters = 0;
    void OnTriggerEnter(const Ref<engine::Collider>&) override { ++enters; }
    REFLECT_DERIVED(idle_economy_test::EnterCounter, engine::Behaviour)
};

// The roles are turned round here: the pile is the tagged object and the character owns the
// trigger and the collector. An empty pile is declined on entry, and a lasting contact gives no
// second entry, so the display has to restart the contact when the pile fills. A pile that is
// already tracked needs no restart.
TEST_F(Transfers, APileThatStopsBeingEmptyIsLookedAtAgainByTheZoneAroundIt) {
    auto pileZone = Zone("pile", {0, 0, 0}, {1, 1, 1});
    pileZone->GetGameObject()->SetTag(BaseItemStack::c_tag);
    auto pile = Grid(2, 2, Vector3::One, 100, pileZone->GetGameObject());
    auto display = pileZone->GetGameObject()->AddComponent<ItemCollectorUI>();
    // This must be the collider the collector touches, since switching it off and on is what
    // produces the new contact.
    display->stackCollider = pileZone;
    display->depotUIText =
        engine::CreateUIObject("count")->GetGameObject()->AddComponent<engine::Text>();
    pileZone->GetGameObject()->SetActive(true);

    auto go = Character("collector", {-10, 0, 0}, "");
    auto carried = Grid(2, 2, Vector3::One, 100, go);
    auto collector = go->AddComponent<AutoItemCollector>();
    collector->stack = carried;
    collector->trigger = go->GetComponent<engine::SphereCollider>();
    auto counter = go->AddComponent<EnterCounter>();
    go->SetActive(true);
    world.Step();
    EXPECT_EQ(display->depotUIText->GetText(), "0 / 100");
    MoveTo(go, {0, 0, 0});
    // Several steps in contact still give one entry, so waiting alone would never make the
    // collector look again.
    world.Step(3);
    EXPECT_EQ(counter->enters, 1);
    EXPECT_EQ(collector->Depositers().Count(), 0) << "an empty pile is declined";

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pile->AddItem(Spawn(boxA)));
    world.Step();  // the display turns the pile's collider off and on after the frame's updates
    EXPECT_EQ(display->depotUIText->GetText(), "3 / 100");
    // The collider was switched after the updates of the previous step, so the new contact is
    // heard only in this one.
    world.Step();
    EXPECT_EQ(counter->enters, 2) << "a fresh contact start";
    EXPECT_EQ(collector->Depositers().Count(), 1);
    world.Step(30);
    EXPECT_EQ(carried->ItemCount(), 3);
    EXPECT_EQ(display->depotUIText->GetText(), "0 / 100");

    // Still tracked: the record kept while the pile was empty catches up to its due count at
    // once, so the pile is emptied within the frame and no toggle is needed.
    world.Step(50);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(pile->AddItem(Spawn(boxA)));
    world.Step();
    // 3 + 2 = 5: both boxes arrive in a single step, because the time spent waiting at the empty
    // pile has already made them due.
    EXPECT_EQ(carried->ItemCount(), 5);
    // The count runs over the whole life of the record and does not restart with each filling: 3
    // from the first load and 2 from the second.
    EXPECT_EQ(collector->Depositers()[0].sentCount, 5);
    // A fresh start of a tracked pile changes nothing.
    pileZone->SetEnabled(false);
    // Off and on by hand, with no step between, is enough to start the contact anew.
    pileZone->SetEnabled(true);
    world.Step(2);
    // Two earlier starts plus this one. The refill with two boxes added none, or the count would
    // be 4.
    EXPECT_EQ(counter->enters, 3);
    ASSERT_EQ(collector->Depositers().Count(), 1);
    // A record made afresh would have begun again at 0, and the collector would then owe itself
    // items it had already received.
    EXPECT_EQ(collector->Depositers()[0].sentCount, 5);
}

// Fixture for money piles. The currency set has a single item at index 0, so a bill, a removed
// cluster and a wallet balance can all be read as one number, the count of that item.
class Money : public EconomyTest {
protected:
    Money() {
        coins = engine::Object::Create<ItemSet>();
        coins->stackable = true;
        (void)coins->items->AddElement(std::make_shared<ItemSet::Item>());
    }
    /// A money pile of bills of `denominations` (ascending) holding at most `max` bills.
    Ref<MoneyItemStack> Pile(std::vector<int32_t> denominations, int32_t max = 100) {
        auto go = Node("pile");
        auto pile = go->AddComponent<MoneyItemStack>();
        pile->itemParent = go->GetTransform();
        pile->maxCount = max;
        pile->deactivateItems = false;
        engine::Array<MoneyItemStack::MoneyItem> items(static_cast<int32_t>(denominations.size()));
        for (size_t i = 0; i < denominations.size(); ++i) {
            // Each denomination is a cluster of its own with the value as its count, and each gets
            // its own template. Separate templates let a test ask the pool about bills of one
            // denomination.
            items[static_cast<int32_t>(i)].minValue = std::make_shared<ItemCluster>(coins);
            items[static_cast<int32_t>(i)].minValue->Add(0, denominations[i]);
            items[static_cast<int32_t>(i)].item = Template("bill", classA);
        }
        pile->moneyItems = items;
        go->SetActive(true);
        return pile;
    }
    // Values in stack order, first placed first. Removal starts from the other end of this list.
    static std::vector<int32_t> Bills(const MoneyItemStack& pile) {
        std::vector<int32_t> bills;
        for (const auto& bill : pile.CounterItems()) bills.push_back(bill.cluster.items[0].count);
        return bills;
    }
    static std::vector<int32_t> Amounts(const ExposedList<ItemCluster>& clusters) {
        std::vector<int32_t> amounts;
        for (const auto& c : clusters) amounts.push_back(c.items[0].count);
        return amounts;
    }
    using Bills_ = std::vector<int32_t>;
    Ref<ItemSet> coins;
};

// Adding goes from the largest denomination down, and the smallest takes whatever is left as its
// count. With 1, 10 and 100, an add of 250 gives two bills of 100 and five of 10, and no bill of 0
// for the empty rest. An amount below the smallest denomination still gets a bill: 3 with 5 and 50
// gives one bill of 3.
TEST_F(Money, AddsChooseTheLargestBillsAndTheSmallestCarriesTheRest) {
    const struct {
        std::vector<int32_t> denominations;
        // With regrouping on, an add lays out the new total again: 7 and then 5 become 10 and 2.
        // With it off, the second add only puts its own bill on top: 7, 5.
        bool regroup;
        // The limit on bills never costs money: with room for two, 35 becomes one bill of 10, and
        // the last place takes the other 25.
        int32_t max;
        std::vector<int32_t> adds;
        Bills_ bills;
    } cases[] = {
        {{1, 10, 100}, true, 100, {7}, {7}},
        {{1, 10, 100}, true, 100, {7, 5}, {10, 2}},
        {{1, 10, 100}, true, 100, {250}, {100, 100, 10, 10, 10, 10, 10}},
        {{5, 50}, true, 100, {3}, {3}},
        {{1, 10, 100}, false, 100, {7, 5}, {7, 5}},
        {{1, 10}, true, 2, {35}, {10, 25}},
        {{1}, true, 100, {INT_MAX, 5}, {INT_MAX}},
    };
    for (const auto& c : cases) {
        auto pile = Pile(c.denominations, c.max);
        pile->checkStackForBiggerDenominaton = c.regroup;
        // Each add must report success, even the 5 on top of INT_MAX, where the total stays at
        // INT_MAX instead of overflowing into a negative number.
        for (int32_t add : c.adds) EXPECT_TRUE(pile->AddMoney(add, false));
        EXPECT_EQ(Bills(*pile), c.bills) << c.adds.size() << " adds, first " << c.adds[0];
        EXPECT_EQ(pile->CounterItemsCount(), pile->ItemCount());
    }
}

TEST_F(Money, AnInstanceOfAPileKeepsItsDenominationsApartFromTheOriginals) {
    auto pile = Pile({1, 10});
    auto copy = engine::Instantiate(pile, player->GetTransform(), false);
    ASSERT_TRUE(copy->AddMoney(12, false));
    EXPECT_EQ(Bills(*copy), (Bills_{10, 2}));
    // Turns the copy's 10 into a 5. Were the cluster shared with the original, the add below would
    // lay out 12 as 5, 5, 2.
    copy->moneyItems[1].minValue->items[0].count = 5;
    ASSERT_TRUE(pile->AddMoney(12, false));
    EXPECT_EQ(Bills(*pile), (Bills_{10, 2})) << "the copy's denominations are its own";
}

// Removal walks back from the last bill and breaks the one it cannot take whole. For 15 from 100,
// 10, 2 it takes the 2 and the 10, then 3 out of the 100, which stays on the pile as 97.
TEST_F(Money, RemovalTakesUpToTheAmountLastBillFirstAndNeverAZero) {
    auto pile = Pile({1, 10, 100});
    pile->checkStackForBiggerDenominaton = false;
    for (int32_t add : {100, 10, 2}) ASSERT_TRUE(pile->AddMoney(add, false));
    ExposedList<ItemCluster> taken;
    ASSERT_TRUE(pile->RemoveMoney(15, taken));
    EXPECT_EQ(Amounts(taken), (Bills_{2, 10, 3}));
    EXPECT_EQ(Bills(*pile), (Bills_{97}));
    // Asking for nothing succeeds and also clears the list, which still held the three clusters of
    // the call before.
    ASSERT_TRUE(pile->RemoveMoney(0, taken));
    EXPECT_TRUE(Amounts(taken).empty()) << "no cluster of 0";
    // Asking for more than there is gives what is there and still succeeds; only a pile with
    // nothing left reports failure.
    ASSERT_TRUE(pile->RemoveMoney(500, taken));
    EXPECT_EQ(Amounts(taken), (Bills_{97}));
    EXPECT_FALSE(pile->RemoveMoney(5, taken)) << "an empty pile";
    EXPECT_FALSE(pile->AddMoney(-3, false));
    EXPECT_EQ(ItemPool::Get(player)->SpareCount(pile->moneyItems[2].item), 1)
        << "taken bills go back to the pool";
}

// Lets a test fill the pile first and then make it turn down every item by setting the flag.
class RefusingFilter : public engine::Behaviour, public BaseItemStack::IFilter {
public:
    bool refuse = false;
    bool CanContain(const Ref<Item>&) override { return !refuse; }
    REFLECT_DERIVED(idle_economy_test::RefusingFilter, engine::Behaviour)
};

// The add of 5 has to lay out 17 anew in place of 10 and 2, and every new bill is refused. The old
// bills must survive: dropping them before the new ones are placed would lose the 12 already paid
// in.
TEST_F(Money, ARegroupThatCannotPlaceItsBillsLeavesThePileAsItWas) {
    auto pile = Pile({1, 10});
    ASSERT_TRUE(pile->AddMoney(12, false));
    auto filter = pile->GetGameObject()->AddComponent<RefusingFilter>();
    pile->filters.push_back(filter);
    filter->refuse = true;
    EXPECT_FALSE(pile->AddMoney(5, false));
    EXPECT_EQ(Bills(*pile), (Bills_{10, 2}));
    EXPECT_EQ(pile->GetTotalMoney(), 12);
    EXPECT_EQ(pile->ItemCount(), 2);
}

// Payments are seen from the wallet's side, as the change of its balance in each step.
TEST_F(Money, AWalletAtThePileIsPaidEveryCooldownUntilItIsEmpty) {
    auto zone = Zone("pay zone", {0, 0, 0}, {2, 2, 2});
    auto pile = Pile({1, 5, 10});
    ASSERT_TRUE(pile->AddMoney(25, false));
    ASSERT_EQ(Bills(*pile), (Bills_{10, 10, 5}));
    auto depositor = zone->GetGameObject()->AddComponent<WalletItemDepositor>();
    depositor->stack = pile;
    depositor->trigger = zone;
    zone->GetGameObject()->SetActive(true);

    auto go = Character("buyer", {-10, 0, 0}, "");
    auto wallet = WalletComponent::Create(player, go, coins, false);
    go->SetActive(true);
    // The wallet needs this step to initialise, and the character must be outside the zone
    // meanwhile so that its entry comes afterwards.
    world.Step();
    ASSERT_TRUE(wallet->Initialized());
    go->GetComponent<engine::Rigidbody>()->MovePosition({0, 0, 0});
    world.Step();
    ASSERT_EQ(depositor->Depositers().Count(), 1);
    std::vector<int32_t> received;
    for (int i = 0; i < 100; ++i) {
        const int32_t before = wallet->GetAmount(0);
        world.Step();
        // Steps without a payment are skipped, so the waits of the cooldown leave no zeros. These
        // are amounts gained, not bills in pile order: the 10 comes in first although the last
        // bill on the pile is the 5.
        if (wallet->GetAmount(0) != before) received.push_back(wallet->GetAmount(0) - before);
    }
    EXPECT_EQ(received, (Bills_{10, 10, 5}));
    EXPECT_EQ(pile->GetTotalMoney(), 0);

    // Only the wallet goes; the character stays in the zone, so no exit takes place that could
    // remove its record.
    engine::Object::DestroyImmediate(wallet.AsObject());
    ASSERT_TRUE(pile->AddMoney(7, false));
    world.Step(60);
    EXPECT_EQ(pile->GetTotalMoney(), 7) << "a record whose wallet is gone takes nothing";
}

TEST_F(Money, APersistentPileKeepsItsTotalInTheSaveFile) {
    const std::string key = "unit_0-4Upg";
    // An earlier session writes the total first, so that the pile below has something to load.
    auto earlier = Session(false);
    earlier->GameProgressValue()->SetInt(key, 42);
    earlier->SaveProgress();

    auto pile = Pile({1, 10});
    EXPECT_FALSE(pile->TrySaveMoney()) << "not persistent";
    EXPECT_FALSE(pile->TrySetPersistent(Session(), ""));
    ASSERT_TRUE(pile->TrySetPersistent(Session(), key));
    // The saved total is laid out like an add of 42: four bills of 10 and one of 2.
    EXPECT_EQ(Bills(*pile), (Bills_{10, 10, 10, 10, 2}));
    EXPECT_FALSE(pile->TrySetPersistent(player->Context(), "other")) << "one key per pile";
    EXPECT_EQ(pile->GetTotalMoney(), 42);

    // Once the pile has its key, each add and removal writes the new total by itself: 42 + 8 = 50,
    // then 50 - 15 = 35.
    ASSERT_TRUE(pile->AddMoney(8, false));
    EXPECT_EQ(SavedInt(key), 50);
    ExposedList<ItemCluster> taken;
    ASSERT_TRUE(pile->RemoveMoney(15, taken));
    EXPECT_EQ(SavedInt(key), 35);
    // Only 35 can be taken, and the file must then hold 0, or the next load would bring the money
    // back.
    ASSERT_TRUE(pile->RemoveMoney(100, taken));
    EXPECT_EQ(SavedInt(key), 0);
    EXPECT_FALSE(pile->RemoveMoney(1, taken));
    // The refused second key must not have been written either.
    EXPECT_EQ(SavedInt("other"), -1);
}

}  // namespace
}  // namespace idle_economy_test

// These stand at global scope, after both namespaces are closed. The qualified names still reach
// the classes inside the unnamed namespace.
REFLECT_DEFINE(idle_economy_test::RefusingFilter)
REFLECT_DEFINE(idle_economy_test::EnterCounter)
