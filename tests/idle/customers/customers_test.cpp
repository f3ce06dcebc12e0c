// The customer loop of an idle level: shops' capacities and weights by rank, the draw of customer
// types, spawn attempts that find no shop, a stop without zones, and ten minutes of customers
// walking from a gate to two shops, a till and back with a pool that stops growing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/rigidbody.h"
#include "idle/customers/base_ai.h"
#include "idle/customers/customer_manager.h"
#include "idle/customers/customer_spawn_controller_component.h"
#include "idle/customers/shop_spawner_component.h"
#include "idle/stacks/grid_item_stack.h"
#include "idle/units/animation_based_unit.h"
#include "shell/context/base_level_player.h"
#include "tests/idle/navigation/navigation_fixture.h"

namespace idle_test {
namespace {

using SpawnController = CustomerSpawnControllerComponent::Data;
using Shop = ShopSpawnerComponent::Data;

/// A baked floor of 24 m, a level player, the stop kinds stall, till and exit, and builders of
/// customers, shops, zones and the controller, each started as a level starts it.
class Customers : public NavigationTest {
protected:
    Customers() {
        // The floor must exist before the bake, and the bake must come before the agents, which
        // walk on its result.
        Floor(24);
        Bake();
        auto object = GameObject::Create("level player");
        player = object->AddComponent<BaseLevelPlayer<>>();
        // One dictionary is shared by the components that `Start` adds, so the controller and the
        // shops of a test belong to the same level.
        args.components = std::make_shared<ComponentDictionary>();
        args.parentTr = player->GetTransform();
        args.player = player;
        // The stop kinds carry no data here; a stop in a queue and a zone match when they refer to
        // the same object.
        stall = engine::Object::Create<CustomerTarget>();
        till = engine::Object::Create<CustomerTarget>();
        exit = engine::Object::Create<CustomerTarget>();
    }
    // Lets go of the started components while the fixture's other members are still alive.
    ~Customers() override { args.components->Clear(); }

    /// An inactive customer template walking `queue`.
    Ref<BaseAI> CustomerTemplate(const std::string& name, engine::List<Ref<CustomerTarget>> queue) {
        auto go = Object(name, {});
        // Deactivated before the components are added, so the template itself never walks or
        // counts as a customer.
        go->SetActive(false);
        auto agent = go->AddComponent<engine::NavMeshAgent>();
        agent->SetSpeed(4);
        agent->SetAcceleration(30);
        agent->SetRadius(0.3f);
        // Trigger contacts need a body on one side. It is kinematic so that physics does not push
        // against the movement of the agent.
        go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        auto sphere = go->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(0.3f);
        sphere->SetIsTrigger(true);
        auto ai = go->AddComponent<BaseAI>();
        ai->SetTargetQueue(std::move(queue));
        return ai;
    }
    // Builds a new list on each call, so one case cannot change the weights of another.
    static Ref<CustomerList> List(const std::vector<CustomerList::CustomerType>& types) {
        auto list = engine::Object::Create<CustomerList>();
        list->customers = engine::List<CustomerList::CustomerType>();
        for (const auto& type : types) list->customers.Add(type);
        return list;
    }
    static CustomerList::CustomerType Type(float rate, const Ref<BaseAI>& prefab) {
        CustomerList::CustomerType type;
        type.customerRate = rate;
        // A single template per type makes the weight of the type the weight of that template,
        // which lets a test count draws by template.
        type.customerPrefabs = engine::Array<Ref<BaseAI>>(1);
        type.customerPrefabs[0] = prefab;
        return type;
    }

    std::shared_ptr<SpawnController> StartController(const Ref<CustomerList>& list,
                                                     float rate = 1) {
        auto controller = std::make_shared<SpawnController>();
        // The list and the timings are set before the start, so the controller begins with them in
        // place.
        controller->SetCustomerList(list);
        controller->spawnRate = rate;
        controller->spawnCooltime = 1;
        Start(controller);
        return controller;
    }
    /// A shop of two ranks at `at` whose stall zone is of kind `stall` and whose shelf stack
    /// sits by its counter.
    std::shared_ptr<Shop> StartShop(const Vector3& at, std::vector<int32_t> limits,
                                    std::vector<float> rates, int32_t defaultRank = -1) {
        // The stall is assembled inactive and serves as the resource of the shop; the tests work
        // with the instance that the shop gives out.
        auto go = Object("stall", {});
        go->SetActive(false);
        auto unit = go->AddComponent<AnimationBasedUnit>();
        // Two ranks here and two in `shop->ranks` below give the unit and its shop the same valid
        // ranks, 0 and 1.
        unit->ranks = engine::Array<AnimationBasedUnit::RankInfo>(2);
        go->AddComponent<CustomerAction>()->target = stall;
        go->AddComponent<engine::BoxCollider>()->SetSize({3, 2, 3});
        go->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
        auto counter = Object("counter", {}, go);
        // The kinematic body lets the counter take part in trigger contacts without being moved by
        // them.
        counter->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        auto counterBox = counter->AddComponent<engine::BoxCollider>();
        counterBox->SetSize({3, 2, 3});
        counterBox->SetIsTrigger(true);
        counter->AddComponent<ShopStackDepositer>();
        // At z 0.5 the unit box of the shelf spans z 0 to 1, well inside the counter's box of -1.5
        // to 1.5, so the two triggers overlap from the start.
        auto shelf = Object("shelf", {0, 0, 0.5f}, go);
        auto shelfStack = shelf->AddComponent<GridItemStack>();
        shelfStack->detectable = true;
        shelfStack->itemParent = shelf->GetTransform();
        auto shelfBox = shelf->AddComponent<engine::BoxCollider>();
        shelfBox->SetSize({1, 1, 1});
        shelfBox->SetIsTrigger(true);

        auto shop = std::make_shared<Shop>();
        shop->res = unit;
        shop->position = at;
        // With -1 the shop comes up at rank 0 once shown; a value of 1 brings it up at rank 1.
        shop->defaultRank = defaultRank;
        shop->ranks = engine::Array<UnitSpawnerComponent::RankData>(2);
        // The lengths come from the lists and not from the number of ranks, so a case can leave a
        // rank without an entry.
        shop->customerLimit = engine::Array<int32_t>(static_cast<int32_t>(limits.size()));
        for (size_t i = 0; i < limits.size(); ++i)
            shop->customerLimit[static_cast<int32_t>(i)] = limits[i];
        shop->customerRate = engine::Array<float>(static_cast<int32_t>(rates.size()));
        for (size_t i = 0; i < rates.size(); ++i)
            shop->customerRate[static_cast<int32_t>(i)] = rates[i];
        Start(shop);
        // The instance is there as soon as the shop has started, though its rank stays -1 until
        // frames have run.
        shop->Instance()->SetPosition(at);
        return shop;
    }
    /// A trigger zone at `at` that is a stop of `kind` and, with `spawner`, a spawn zone.
    Ref<CustomerAction> StartZone(const Vector3& at, const Ref<CustomerTarget>& kind,
                                  bool spawner = false) {
        auto go = Object("zone", at);
        // Passing true keeps the world position, so `at` holds wherever the level player stands.
        go->GetTransform()->SetParent(player->GetTransform(), true);
        auto box = go->AddComponent<engine::BoxCollider>();
        box->SetSize({2, 2, 2});
        box->SetIsTrigger(true);
        auto action = go->AddComponent<CustomerAction>();
        action->target = kind;
        action->Start(args);
        // The spawner shares the object with the stop, so one zone can be both the gate where
        // customers appear and the exit where they leave.
        if (spawner) go->AddComponent<CustomerSpawner>()->Start(args);
        return action;
    }
    void Start(const std::shared_ptr<BaseComponent>& component) {
        // Both ids take the number under which the component is added next. The component enters
        // the dictionary before it starts, so a lookup made during its start can find it.
        args.id = args.componentId = next;
        args.components->Add(next++, component);
        component->Start(args);
    }

    Ref<BaseLevelPlayer<>> player;
    BaseComponent::InitArgs args;
    Ref<CustomerTarget> stall, till, exit;
    // Counts up across controllers and shops; a repeated number would put two components under one
    // key.
    int32_t next = 0;
};

TEST_F(Customers, AShopsLimitAndWeightFollowItsRankAndAreZeroWhereNoEntryIsGiven) {
    // The limit and the weight are read at the index of the rank. Limits {2, 3} at rank 1 give 3,
    // while {2} at rank 1 has no such entry and gives 0 instead of reading past the end.
    const struct {
        const char* what;
        std::vector<int32_t> limits;
        std::vector<float> rates;
        int32_t rank;
        bool shown;
        int32_t limit;
        float rate;
    } cases[] = {
        {"rank 0", {2, 3}, {1, 4}, -1, true, 2, 1},
        {"rank 1", {2, 3}, {1, 4}, 1, true, 3, 4},
        {"arrays shorter than the ranks", {2}, {1}, 1, true, 0, 0},
        {"no arrays", {}, {}, 1, true, 0, 0},
        {"not shown yet: rank -1", {2, 3}, {1, 4}, 1, false, 0, 0},
    };
    for (const auto& c : cases) {
        auto shop = StartShop({}, c.limits, c.rates, c.rank);
        // Without these frames the unit is not shown and its rank is -1, which is below the first
        // index and also yields zeros.
        if (c.shown) world.Step(2);
        EXPECT_EQ(shop->Rank(), c.shown ? std::max(c.rank, 0) : -1) << c.what;
        EXPECT_EQ(shop->currentCustomerLimit(), c.limit) << c.what;
        EXPECT_EQ(shop->currentCustomerRate(), c.rate) << c.what;
        // No customer is in the shop here, so having room comes down to a limit above zero.
        EXPECT_EQ(shop->isAvaliableForCustomer(), c.limit > 0) << c.what;
    }
}

TEST_F(Customers, TypesAreDrawnByTheirWeights) {
    // A fixed seed makes the draws repeat from run to run, so the tolerance below cannot fail by
    // chance.
    engine::Random::InitState(7);
    const auto first = CustomerTemplate("first", {});
    const auto second = CustomerTemplate("second", {});
    // The weights add up to 4, so `first` should come up in 1/4 of 4000 draws, or 1000. The
    // standard deviation is about 27, and the tolerance of 100 is more than three times that.
    const auto list = List({Type(1, first), Type(3, second), Type(0, second)});
    int32_t firsts = 0;
    for (int32_t i = 0; i < 4000; ++i) firsts += list->DrawPrefab() == first ? 1 : 0;
    EXPECT_NEAR(firsts, 1000, 100);
    EXPECT_FALSE(List({Type(0, first)})->DrawPrefab()) << "no positive weight: no customer";
    EXPECT_FALSE(List({})->DrawPrefab());
}

TEST_F(Customers, AnAttemptThatFindsNoShopTakesNoCustomerAndTheNextOneSpawnsOnceAShopHasRoom) {
    const struct {
        const char* what;
        float rate;
        int32_t alreadyThere;
    } cases[] = {{"zero weight", 0, 0}, {"shop full under the maximum", 1, 2}};
    // The two cases block a spawn in different ways: by a shop that carries no weight, and by a
    // shop whose two places are taken.
    for (const auto& c : cases) {
        const auto prefab = CustomerTemplate("customer", {stall});
        auto controller = StartController(List({Type(1, prefab)}));
        auto shop = StartShop({4, 0, 4}, {2, 2}, {c.rate, c.rate});
        StartZone({0, 0, -6}, exit, true);
        world.Step(2);
        // Set by hand, so the places are filled without the controller having sent anyone.
        shop->currentCustomers = c.alreadyThere;
        // The level's pool outlives each case's controller.
        const CustomerManager& pool = *controller->Customers();
        // The checks compare with these counts and not with zero, because the second case begins
        // after the first has made a customer.
        const int32_t made = pool.MadeCount(), active = pool.ActiveCount();
        // A full shop keeps the maximum above the count: its customers are not the controller's.
        for (int32_t i = 0; i < 5; ++i) controller->TrySpawn();
        EXPECT_EQ(controller->CurrentCustomers(), 0) << c.what;
        EXPECT_EQ(pool.MadeCount(), made) << c.what;
        EXPECT_EQ(pool.ActiveCount(), active) << c.what;

        // Clears both obstacles at once, so the same lines serve either case. Entry 0 is the one
        // in use because the shop is at rank 0.
        shop->currentCustomers = 0;
        shop->customerRate[0] = 1;
        controller->TrySpawn();
        EXPECT_EQ(controller->CurrentCustomers(), 1) << c.what;
        EXPECT_EQ(shop->currentCustomers, 1) << c.what;
        // Stops this controller before the next case starts its own on the same level.
        controller->End();
    }
}

TEST_F(Customers, ACustomerWhoseNextStopHasNoZoneLeavesAndFreesItsPlace) {
    // A stop kind that no zone is started for, placed second in the queue so that the customer can
    // still set out for the stall.
    const auto nowhere = engine::Object::Create<CustomerTarget>();
    const auto prefab = CustomerTemplate("customer", {stall, nowhere});
    auto controller = StartController(List({Type(1, prefab)}));
    auto shop = StartShop({4, 0, 4}, {2, 2}, {1, 1});
    StartZone({0, 0, -6}, exit, true);
    world.Step(2);
    controller->TrySpawn();
    ASSERT_EQ(controller->CurrentCustomers(), 1);
    std::vector<Ref<BaseAI>> out = engine::Object::FindObjectsOfType<BaseAI>();
    // The template is also a BaseAI but is inactive; filtering leaves the one customer that is
    // out.
    std::erase_if(out, [](const Ref<BaseAI>& ai) { return !ai->IsActiveAndEnabled(); });
    ASSERT_EQ(out.size(), 1u);
    // The capture must exist before the call whose message it is to catch.
    engine::LogCapture log;
    // Called by hand in place of an arrival at the stall. The next stop is `nowhere`, so the
    // customer is released: it leaves the controller's count, frees its place in the shop and
    // becomes a spare.
    controller->SetNextTarget(out[0]);
    EXPECT_TRUE(log.Contains("no zone is registered for the next stop"));
    EXPECT_EQ(controller->CurrentCustomers(), 0);
    EXPECT_EQ(shop->currentCustomers, 0);
    EXPECT_EQ(controller->Customers()->SpareCount(), 1);
    controller->SetNextTarget(out[0]);  // a customer back in the pool is not released twice
    // A second release would make this 2, and the pool could then hand one instance to two
    // customers.
    EXPECT_EQ(controller->Customers()->SpareCount(), 1);
    controller->End();
}

TEST_F(Customers, TenMinutesOfTheShopLoopKeepAtMostFiveCustomersAndASteadyPool) {
    engine::Random::InitState(11);
    const engine::List<Ref<CustomerTarget>> queue{stall, till, exit};
    const auto quick = CustomerTemplate("quick", queue);
    const auto slow = CustomerTemplate("slow", queue);
    // Slower than the 4 of the template, so customers overtake one another and do not return in
    // the order they left.
    slow->GetComponent<engine::NavMeshAgent>()->SetSpeed(2.5f);
    auto controller = StartController(List({Type(3, quick), Type(1, slow)}));
    // Both shops stay at rank 0, so the first entries apply: 2 places here and 3 in the other
    // shop, together the maximum of 5. The second entries, 4 and 5, would show up as a broken
    // bound below if they were read.
    auto left = StartShop({-6, 0, 6}, {2, 4}, {1, 1});
    auto right = StartShop({6, 0, 6}, {3, 5}, {1, 2});
    auto tillZone = StartZone({0, 0, 0}, till);
    StartZone({0, 0, -8}, exit, true);
    int32_t paid = 0;
    // Counts arrivals at the till, the middle stop, which a customer that skipped part of its
    // queue would miss.
    tillZone->onCustomerArrived += [&paid](Ref<BaseAI>) { ++paid; };

    // 600 s at 0.02 s a frame makes 30000 frames.
    const int32_t steps = static_cast<int32_t>(600 / 0.02f);
    // The -1 cannot equal a real count, so the final comparison fails if the halfway sample is
    // never taken.
    int32_t madeHalfway = -1, most = 0;
    for (int32_t step = 0; step < steps; ++step) {
        world.Step();
        const auto& pool = *controller->Customers();
        const int32_t out = controller->CurrentCustomers();
        most = std::max(most, out);
        ASSERT_LE(out, 5) << step;
        // A customer holds one shop place for as long as it is out, including the walk to the till
        // and the exit, so the places taken add up to the customers out.
        ASSERT_EQ(left->currentCustomers + right->currentCustomers, out) << step;
        ASSERT_LE(left->currentCustomers, 2) << step;
        ASSERT_LE(right->currentCustomers, 3) << step;
        ASSERT_EQ(pool.ActiveCount(), out) << step;
        // An instance is either out or spare. A lost one or one released twice breaks this sum in
        // the frame where it happens.
        ASSERT_EQ(pool.ActiveCount() + pool.SpareCount(), pool.MadeCount()) << step;
        if (step == steps / 2) madeHalfway = pool.MadeCount();
    }
    const auto& pool = *controller->Customers();
    // The bound must also be reached; otherwise the checks in the loop would pass with hardly any
    // customers about.
    EXPECT_EQ(most, 5);
    // At most five customers of each template are ever out at once.
    EXPECT_LE(pool.MadeCount(), 10);
    EXPECT_EQ(pool.MadeCount(), madeHalfway) << "the pool stops growing";
    EXPECT_GT(controller->ServedCustomers(), 100);
    // Every served customer walked its whole queue: a customer from the pool starts it over
    // instead of leaving at once by the gate it appears at.
    EXPECT_GE(paid, controller->ServedCustomers());
    // Up to five customers may have passed the till without having left yet, so the payments can
    // run ahead of the served count by that many.
    EXPECT_LE(paid, controller->ServedCustomers() + 5);
    controller->End();
}

}  // namespace
}  // namespace idle_test
