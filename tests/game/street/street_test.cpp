// The neighbourhood street: its root wiring the character, joystick and camera and placing the
// character at the house entered last, buying and entering a house, a finished house stepping to
// rank 2 once with the arrow to the next house and paying idle cash, remote house prices, the
// local multipliers by house level number, and the fading boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/sdk/call_log.h"
#include "engine/ui/canvas.h"
#include "foundation/serialization/base_game_progress.h"
#include "game/finance/level_finance_multiplayer.h"
#include "game/house/house_progress.h"
#include "game/player/character_controller.h"
#include "game/street/game_component_neighbour.h"
#include "game/street/out_cash_point_component.h"
#include "game/street/out_cash_point_script.h"
#include "game/street/out_movement_limiter_script.h"
#include "shell/economy/ui_money_extension.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using House = OutCashPointComponent::Data;
using ID = ALevelSet::ID;

const ID kHouse0 = ID::New(0, 0);
const ID kHouse1 = ID::New(0, 1);

// True if the event was sent at least once; it does not tell how often.
bool Sent(const std::string& name) {
    const auto names = EventsSent();
    return std::find(names.begin(), names.end(), name) != names.end();
}

/// The level numbers sent with the publisher's events named `name`.
std::vector<std::string> LevelsSentWith(const std::string& name) {
    // Keeps the calls in the order they were made, so comparing the whole list also proves that an
    // event was sent exactly once. The argument count is checked first, because events without a
    // level have no second argument to read.
    std::vector<std::string> levels;
    for (const auto& call : engine::sdk::CallLog::Calls("publisherAnalytics"))
        if (call.name == "Event" && call.arguments.size() > 1 && call.arguments[0] == name)
            levels.push_back(call.arguments[1]);
    return levels;
}

// Unlike a fixture that plays in its constructor, this one leaves the start to Open, because the
// remote values differ between tests and have to be given at boot.
class Street : public CargoContextTest {
protected:
    void Open(const engine::sdk::RemoteValues& remote = {}) {
        Boot(remote);
        // The tagged camera has to exist before the street is played, because the street looks up
        // the main camera while it wires its own camera and canvas.
        const auto camera = engine::GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        mainCamera = camera->AddComponent<engine::Camera>();
        Replay();
    }
    /// Plays the street (again) on the booted context.
    void Replay() {
        // The running player is ended before a new one starts, and every handle below is then
        // fetched again, as the old ones belong to the ended play. References a test took from a
        // house or the character before a Replay must not be used after it. Only the camera and
        // the saved progress carry over.
        if (player) End(player);
        player = Play("levels/street");
        root = GameComponentNeighbour::Get(player);
        ASSERT_TRUE(root);
        house0 = At<House>(player, 5);
        house1 = At<House>(player, 6);
        chr = root->Character();
        ASSERT_TRUE(chr);
    }
    /// Saves house `id` as finished inside its level, its rooms earning `cashPerSecond`.
    void Finish(ID id, float cashPerSecond) {
        // Equal current and total cargo is what makes the house count as finished. The save goes
        // through house 0's script whatever the id, so the street must be open already, and the
        // houses pick the result up only on the next Replay.
        HouseProgress::HouseData data;
        data.currentCargo = data.totalCargo = 4;
        data.cashPerSecond = cashPerSecond;
        float total = 0.0f;
        house0->Script()->progress->SaveProgress(*context, id, data, total);
    }
    IncomeUpdater& Income(const std::shared_ptr<House>& house) {
        return *house->Script()->incomeUpdater;
    }
    engine::Vector3 Where() const { return chr->GetTransform()->Position(); }

    engine::Ref<BaseLevelPlayer<>> player;
    std::shared_ptr<GameComponentNeighbour::Data> root;
    std::shared_ptr<House> house0, house1;
    engine::Ref<CharacterController> chr;
    engine::Ref<engine::Camera> mainCamera;
};

// On a fresh save no house has been entered, so the character keeps the level's own position, and
// both houses are for sale: the buying spot is shown and the idle cash is hidden.
TEST_F(Street, TheFirstVisitWiresTheStreetAndLeavesTheCharacterWhereTheLevelPlacesIt) {
    Open();
    EXPECT_LT((Where() - engine::Vector3(0, 0, -10)).Magnitude(), 0.1f);
    ASSERT_TRUE(root->Camera());
    EXPECT_FLOAT_EQ(root->Camera()->CameraToUpdate()->OrthographicSize(), 7.0f);
    EXPECT_TRUE(root->Camera()->IsActivated());
    EXPECT_EQ(root->Camera()->CameraToUpdate(), mainCamera);
    ASSERT_TRUE(root->Controls());
    const auto canvas = root->Controls()->Canvas();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->WorldCamera(), mainCamera);
    EXPECT_EQ(canvas->GetRenderMode(), engine::RenderMode::ScreenSpaceCamera);
    EXPECT_FLOAT_EQ(canvas->PlaneDistance(), 5.0f);
    engine::Ref<WalletComponent> wallet;
    ASSERT_TRUE(UIMoneyExtension::TryGetMainWallet(player, wallet));
    // The main wallet the interface finds must be the character's own, or the amount shown would
    // not follow what the character earns and spends.
    EXPECT_EQ(wallet, chr->wallet);
    EXPECT_TRUE(Sent("player_entered_neighborhood"));

    for (const auto& house : {house0, house1}) {
        EXPECT_EQ(house->Rank(), 0);
        EXPECT_FALSE(house->IsFinished());
        EXPECT_TRUE(house->Script()->buyHomeUpgrader->GetGameObject()->ActiveSelf());
        EXPECT_FALSE(Income(house).GetGameObject()->ActiveSelf());
    }
    EXPECT_EQ(house1->Script()->LevelId, kHouse1);
    ID last;
    EXPECT_FALSE(root->TryGetLastOpenedId(last));

    // The axis is read during a step, so the input changes only after one has run. Full right on
    // the stick must come out as world +x with no vertical part.
    root->Controls()->SetAxis(engine::Vector2(1.0f, 0.0f));
    _world->Step();
    EXPECT_LT((chr->Input() - engine::Vector3(1, 0, 0)).Magnitude(), 1e-4f)
        << "the joystick steers along the flattened camera rotation";
}

TEST_F(Street, BuyingAHouseOpensItsEntryAndWalkingInOpensItsLevel) {
    Open();
    const auto entry = [&](const std::shared_ptr<House>& house) {
        return house->Script()->homeEntry->GetTransform()->Position();
    };
    // The character is placed straight onto the entry; the steps that follow let the physics
    // notice the contact. It is then moved back to the start, so that house 0 is bought with
    // nobody at a door.
    chr->GetTransform()->SetPosition(entry(house1));
    _world->Step(3);
    ID last;
    EXPECT_FALSE(root->TryGetLastOpenedId(last)) << "a house for sale stays closed";
    chr->GetTransform()->SetPosition(engine::Vector3(0, 0, -10));
    _world->Step(2);

    // Buying moves the house from rank 0 to 1, which swaps the buying spot for the bought effect
    // and the tutorial arrow.
    house0->Upgrade();
    _world->Step(2);
    EXPECT_EQ(house0->Rank(), 1);
    EXPECT_TRUE(house0->Script()->boughtHomeParticle->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(house0->Script()->tutorialArrowParticle->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(house0->Script()->buyHomeUpgrader->GetGameObject()->ActiveSelf());
    // Level index 0, the first house, is the publisher's level 1.
    EXPECT_EQ(LevelsSentWith("player_bought_house"), std::vector<std::string>{"1"});

    // Calls the entry directly with an empty character for a house that is already bought, so that
    // only the check of who enters can refuse it.
    root->CharacterTriesToEnterHome(kHouse0, engine::Ref<CharacterController>());
    EXPECT_FALSE(root->TryGetLastOpenedId(last)) << "only the street's own character enters";

    chr->GetTransform()->SetPosition(entry(house0));
    _world->Step(3);
    ASSERT_TRUE(root->TryGetLastOpenedId(last));
    EXPECT_EQ(last, kHouse0);
    // Comparing the whole list shows that one interstitial was requested, although the character
    // stands on the entry for three steps.
    EXPECT_EQ(adverts->interstitials, std::vector<std::string>{"enter_home"});
    // The change of level may still be under way after three steps, so either a busy flow or the
    // house already set as last opened is accepted.
    EXPECT_TRUE(flow->IsBusy() || flow->LastOpenedId() == kHouse0);
}

// The saved id is looked up among the street's houses on load. House 1 puts the character at its
// spawn point (6, 0, 2); level 7 has no house here, so the position set by the level, (0, 0, -10),
// stays.
TEST_F(Street, TheCharacterComesOutOfTheHouseEnteredLastOrStaysPutForAnUnknownOne) {
    Open();
    const engine::Vector3 door1 = house1->Script()->WorldSpawntPoint();
    EXPECT_LT((door1 - engine::Vector3(6, 0, 2)).Magnitude(), 1e-4f);
    const struct {
        const char* name;
        ID saved;
        engine::Vector3 start;
    } cases[] = {{"house 1", kHouse1, door1},
                 {"a level the street has no house of", ID::New(0, 7), {0, 0, -10}}};
    for (const auto& c : cases) {
        root->SaveLastOpenedID(c.saved);
        Replay();
        EXPECT_LT((Where() - c.start).Magnitude(), 0.1f) << c.name;
    }
}

// The step to rank 2 happens on load, when a bought house is found finished: bought at rank 1,
// saved as finished, then replayed. The arrow comes with that step, so the second replay, which
// finds rank 2 already saved, shows none.
TEST_F(Street, AFinishedHouseStepsToRankTwoOnceAndPointsToTheNextHouse) {
    Open();
    house0->Upgrade();
    _world->Step(2);
    Finish(kHouse0, 25.0f);
    Replay();
    EXPECT_TRUE(house0->IsFinished());
    EXPECT_EQ(house0->Rank(), 2);
    // The default of -1 tells a missing save from a saved rank.
    EXPECT_EQ(Progress()->GetInt(house0->UniqueId(), -1), 2) << "saved";
    EXPECT_FALSE(house0->Script()->tutorialArrowParticle->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(house0->Script()->buyHomeUpgrader->GetGameObject()->ActiveSelf());
    ASSERT_TRUE(chr->arrowModule->Active());
    // The target shares x = 6 with house 1's spawn point at (6, 0, 2), so the arrow leads to the
    // next house and not to the finished one.
    EXPECT_LT((chr->arrowModule->TargetPos() - engine::Vector3(6, 0, 6)).Magnitude(), 1e-4f);
    EXPECT_FLOAT_EQ(chr->arrowModule->StopDistance(), 5.0f);
    EXPECT_TRUE(chr->arrowModule->textTransform->GetGameObject()->ActiveSelf());

    Replay();
    EXPECT_EQ(house0->Rank(), 2);
    EXPECT_FALSE(chr->arrowModule->Active()) << "the next house is pointed out once";
}

// One payment is the cash per second times the 2 s cooldown, cut to a whole number: 25 x 2 = 50,
// and 0.4 x 2 = 0.8 becomes 0. Rounding would pay 1 in the second case.
TEST_F(Street, AFinishedHousePaysWhatItsRoomsEarnedOverEachCooldown) {
    const struct {
        float cashPerSecond;
        int32_t perPayment;
    } cases[] = {{25.0f, 50}, {0.4f, 0} /* 0.8 truncates to 0 */};
    for (const auto& c : cases) {
        Restart();
        Open();
        Finish(kHouse0, c.cashPerSecond);
        Replay();
        IncomeUpdater& income = Income(house0);
        ASSERT_TRUE(income.GetGameObject()->ActiveSelf());
        EXPECT_TRUE(income.Paying());
        EXPECT_FLOAT_EQ(income.IncomeCooldown(), 2.0f);
        EXPECT_EQ(income.IncomeAmount, c.perPayment) << c.cashPerSecond;
        const int32_t before = income.stack->GetTotalMoney();
        // Slightly more than two cooldowns, so that the second payment at 4 s is surely in and the
        // third at 6 s is not.
        _world->RunFor(4.1f);
        EXPECT_EQ(income.stack->GetTotalMoney(), before + 2 * c.perPayment) << c.cashPerSecond;
        EXPECT_EQ(house0->Rank(), 0) << "the idle cash runs whatever the rank";
        EXPECT_FALSE(Income(house1).GetGameObject()->ActiveSelf());
    }
    // Goes on with the street left by the last case. The total is read right after the replay,
    // before any time runs, so no new payment can hide a lost or doubled sum.
    const int32_t kept = Income(house0).stack->GetTotalMoney();
    Finish(kHouse0, 25.0f);
    Replay();
    EXPECT_EQ(Income(house0).stack->GetTotalMoney(), kept) << "the cash on the stack is kept";
}

// The remote list is indexed by level number: house 1 takes the second value, 500, and the third
// has no house here. A list too short to reach the house leaves its configured price of 300.
TEST_F(Street, ARemotePriceReplacesTheFirstCurrencyOfAHouseWithinTheList) {
    const struct {
        const char* remote;
        int32_t house1Price;
    } cases[] = {{"0,500,1500", 500}, {"0", 300} /* too short: configured */, {"", 300}};
    for (const auto& c : cases) {
        Restart();
        Open({{"homeUnlockCosts", c.remote}});
        EXPECT_EQ(house1->ranks[1].costOverride->GetCount(0), c.house1Price) << c.remote;
        EXPECT_EQ(house0->ranks[1].costOverride->GetCount(0), 0) << c.remote;
    }

    // A bare record with two currencies shows what the level cannot: only the entry of currency 0
    // is replaced, and the 7 of currency 1 survives.
    House house;
    house.ranks = engine::Array<UnitSpawnerComponent::RankData>(2);
    house.ranks[1].costOverride = std::make_shared<ItemCluster>();
    house.ranks[1].costOverride->items = {{0, 300}, {1, 7}};
    const engine::List<int32_t> remote = {0, 500};
    // A default id has no level number to use as an index, so the call must leave the price alone
    // even though the list has values.
    house.levelID = ID();  // no level number: nothing to look up
    house.ApplyRemotePrice(remote);
    EXPECT_EQ(house.ranks[1].costOverride->items[0].count, 300);
    house.levelID = kHouse1;
    house.ApplyRemotePrice(remote);
    // The old entry for currency 0 is removed and the new one appended, so the order turns from 0,
    // 1 to 1, 0. Code reading the price by position would then get the wrong currency; GetCount
    // looks it up by id.
    const auto& items = house.ranks[1].costOverride->items;
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items[0].id, 1);
    EXPECT_EQ(items[0].count, 7);
    EXPECT_EQ(items[1].id, 0) << "the remote price comes last";
    EXPECT_EQ(items[1].count, 500);
}

// Loading the street is enough to fill and save the multipliers: index 0 holds house 0's 1.5 and
// index 1 holds house 1's 2.0.
TEST_F(Street, TheHousesMultipliersAreSavedByLevelNumber) {
    Open();
    const auto& local = LevelFinanceMultiplayer::Get(*context)->LocalMultiplayers();
    ASSERT_EQ(local.LengthOrZero(), 2);
    EXPECT_FLOAT_EQ(local[0], 1.5f);
    EXPECT_FLOAT_EQ(local[1], 2.0f);
    EXPECT_TRUE(Progress()->HasBytes(LevelFinanceMultiplayer::c_saveKey));
}

// The array is as long as the larger of the house count and the highest level number plus one, and
// slots without a house hold the neutral 1. Numbers 0 and 3 give four slots with 1 in the middle
// two. A house without a number still counts for the length, but its 9 is stored nowhere, giving 2
// and 1.
TEST(StreetManager, SizesTheMultipliersToFitEveryLevelNumberAndRefusesATwinHouse) {
    const auto house = [](ID id, float m) {
        auto data = std::make_shared<House>();
        data->levelID = id;
        data->levelFinanceMultiplayer = m;
        return data;
    };
    const struct {
        const char* name;
        std::vector<std::pair<ID, float>> houses;
        std::vector<float> expected;
    } cases[] = {
        {"0..n-1", {{ID::New(0, 1), 3.0f}, {ID::New(0, 0), 2.0f}}, {2.0f, 3.0f}},
        {"past the count", {{ID::New(0, 0), 2.0f}, {ID::New(0, 3), 4.0f}}, {2.0f, 1, 1, 4.0f}},
        {"no level number", {{ID(), 9.0f}, {ID::New(0, 0), 2.0f}}, {2.0f, 1}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        OutCashPointComponent::Manager manager;
        // The first case registers house 1 before house 0, so the values must be placed by level
        // number and not by order of registration.
        for (const auto& [id, m] : c.houses) manager.Register(house(id, m));
        const engine::Array<float> values = manager.BuildMultiplayers();
        ASSERT_EQ(values.LengthOrZero(), static_cast<int32_t>(c.expected.size())) << c.name;
        for (int32_t i = 0; i < values.Length(); ++i)
            EXPECT_FLOAT_EQ(values[i], c.expected[static_cast<size_t>(i)]) << c.name << " " << i;
    }
    OutCashPointComponent::Manager manager;
    manager.Register(house(kHouse0, 1.0f));
    // The twin differs only in its multiplier, so the level id alone decides. The count of 1
    // afterwards shows that the refused house was not left in the list.
    EXPECT_THROW(manager.Register(house(kHouse0, 2.0f)), engine::InvalidOperationException);
    EXPECT_EQ(manager.Points().Count(), 1);
}

// Touching sets the direction of the fade and the alpha follows over time. The fence is shown as
// soon as the fade-in begins, but hidden only once the alpha is back at 0, so that the fade-out
// can be seen.
TEST_F(Street, TheBoundaryFadesInWhileTheCharacterTouchesItAndHidesAfterItLeaves) {
    Open();
    const auto limiters = engine::Object::FindObjectsOfType<OutMovementLimiterScript>();
    ASSERT_EQ(limiters.size(), 1u);
    const auto limiter = limiters.front();
    const auto fence = limiter->limiterMeshRenderer[0];
    EXPECT_FALSE(fence->GetGameObject()->ActiveSelf());
    EXPECT_EQ(limiter->CurrentAlpha(), 0.0f);

    chr->GetTransform()->SetPosition(limiter->GetTransform()->Position());
    // Two steps are enough for the contact to register and the fade to begin but not to end, hence
    // an alpha strictly between 0 and 1. Half a second then completes it.
    _world->Step(2);
    EXPECT_EQ(limiter->Touching(), chr);
    EXPECT_TRUE(fence->GetGameObject()->ActiveSelf());
    EXPECT_GT(limiter->CurrentAlpha(), 0.0f);
    EXPECT_LT(limiter->CurrentAlpha(), 1.0f);
    _world->RunFor(0.5f);
    EXPECT_FLOAT_EQ(limiter->CurrentAlpha(), 1.0f);
    // Checks the renderer's material as well, since the limiter's own alpha value alone would not
    // prove that the fence is drawn with it.
    EXPECT_FLOAT_EQ(fence->Material()->Color().a, 1.0f);

    chr->GetTransform()->SetPosition(engine::Vector3(0, 0, -10));
    _world->RunFor(0.5f);
    EXPECT_FALSE(limiter->Touching());
    EXPECT_FLOAT_EQ(limiter->CurrentAlpha(), 0.0f);
    EXPECT_FALSE(fence->GetGameObject()->ActiveSelf());
}

}  // namespace
}  // namespace cargo_test
