// Rooms: the unlock price scaled by the house on every load from fresh records, upgrade prices
// of the room's own item set copy, the cadence and amount of the payments from the upgrade
// levels, locking, the room rectangle, and the wallet mirror.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/cargo/cargo_stack_component.h"
#include "game/rooms/income_updater.h"
#include "game/rooms/room_manager.h"
#include "game/rooms/room_script.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using Room = RoomSpawnerComponent::Data;
using ID = ALevelSet::ID;

// Reads the first cost entry of rank 1, the step from locked (rank 0) to open. The room must have
// at least two ranks, and rank 1 must carry a cost override with at least one item.
int32_t UnlockPrice(const Room& room) { return room.ranks[1].costOverride->items[0].count; }

// Each house index picks its scale from the remote list. The expected prices fit a base of 30
// times 1 plus the scale's excess over 1, rounded half to even: 1.5 gives 1 + 0, so 30; 2.5 gives
// 1 + 2, so 90; 0.4 gives 1 - 1, so 0; 3.5 gives 1 + 2, so 90. Rounding the scale itself would
// turn 1.5 into 2 and a price of 60.
TEST_F(CargoContextTest, TheUnlockPriceScalesByTheRoundedMultiplierOnEveryLoadAfresh) {
    Boot({{"homeEconomyScales", "1,1.5,2.5,0.4,0.5,3.5"}});
    const struct {
        int32_t house;
        int32_t price;
    } cases[] = {
        {0, 30}, {1, 30}, {2, 90}, {2, 90}, {3, 0}, {4, 30}, {5, 90} /* 2.5: to the even 2 */,
        {2, 90}};
    // House 2 is played twice running and once more at the end. A price scaled on top of an
    // already scaled record would grow on those repeats, while one computed from fresh records
    // stays at 90.
    for (const auto& c : cases) {
        // The house has to be chosen before Play, because the scale is applied while the level
        // loads.
        flow->SetLastOpened(ID::New(0, c.house));
        auto player = Play("levels/rooms");
        EXPECT_EQ(UnlockPrice(*At<Room>(player, 2)), c.price) << "house " << c.house;
        End(player);
    }
}

TEST_F(CargoContextTest, UpgradePricesScaleWithTheRoomAndTheHouseInTheRoomsOwnCopy) {
    Boot({{"homeEconomyScales", "1,2"}});
    flow->SetLastOpened(ID::New(0, 1));
    auto player = Play("levels/rooms");
    const auto& module = *At<Room>(player, 1)->Room()->upgradeModule;
    // The copy is held across the checks below, so that the last one can tell this room's set from
    // the other room's by identity.
    const auto copy = module.ReelItemSet();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Name(), "room_upgrades" + At<Room>(player, 1)->UniqueId());
    EXPECT_EQ(copy->Find(0)->cost, 150);  // 50 x 1.5 x 2
    // The step per level grows by the same factor of 3 as the base cost, so a step of 25 becomes
    // 75.
    EXPECT_FLOAT_EQ(copy->Find(0)->costIncreaseForLevel, 75.0f);
    // Growing linearly from 150 by 75 a level, level 9 would cost 825, so 200 shows the cap at
    // work, and that it was not multiplied by 3 as the cost was.
    EXPECT_EQ(copy->Find(1)->GetCost(9), 200) << "the cap stays";
    // Scaling has to touch the copy alone: a change to the asset's own set would be multiplied
    // again on the next load.
    EXPECT_EQ(module.itemSet->Find(0)->cost, 50) << "the asset is left as it is";
    EXPECT_NE(At<Room>(player, 2)->Room()->upgradeModule->ReelItemSet(), copy);
}

// Boots without remote values and plays the rooms level anew for each test, since gtest constructs
// the fixture per test. The kitchen (id 1) is used as the open, paying room, and the hall (id 2)
// starts locked at rank 0.
class Rooms : public CargoContextTest {
protected:
    Rooms() {
        Boot();
        player = Play("levels/rooms");
        kitchen = At<Room>(player, 1);
        hall = At<Room>(player, 2);
    }
    RoomScript::UpgradeModule& Module(const std::shared_ptr<Room>& room) {
        return *room->Room()->upgradeModule;
    }
    IncomeUpdater& Updater(const std::shared_ptr<Room>& room) {
        return *Module(room).incomeUpdater;
    }
    // Raises the saved level through the path of the room's own item set copy, so another room's
    // levels are not touched. The raise is given only the context and a path, not the room, so
    // UpdateIncrementals must follow to bring the new levels into the cooldown, the amount and
    // their texts.
    void RaiseLevel(const std::shared_ptr<Room>& room, int32_t item, int32_t times) {
        for (int i = 0; i < times; ++i)
            IncrementalMenu::IncreaseItemLevel(*context,
                                               ItemSet::ItemPath(Module(room).ReelItemSet(), item));
        Module(room).UpdateIncrementals();
    }
    engine::Ref<BaseLevelPlayer<>> player;
    std::shared_ptr<Room> kitchen, hall;
};

// The cooldown is one divided by the speed. Two seconds at level 0 means speed 0.5, and ten levels
// bring it to 3, so each level adds 0.25.
TEST_F(Rooms, TheCadenceAndAmountFollowTheUpgradeLevelsAndASpeedOfZeroPaysNothing) {
    EXPECT_EQ(kitchen->Room()->Title(), "Kitchen");
    const auto& module = Module(kitchen);
    EXPECT_FLOAT_EQ(Updater(kitchen).IncomeCooldown(), 2.0f);
    EXPECT_EQ(Updater(kitchen).IncomeAmount, 0) << "no furniture placed yet";
    EXPECT_EQ(module.incomeCooldownText.text->GetText(), "2s");
    // An odd base amount makes the 1.5 multiplier end in a half, so the next check tells rounding
    // (152) from truncation (151).
    kitchen->UpdateIncome(101);
    EXPECT_EQ(Updater(kitchen).IncomeAmount, 101);
    RaiseLevel(kitchen, 0, 1);  // x 1.5: 151.5
    EXPECT_EQ(Updater(kitchen).IncomeAmount, 152);
    EXPECT_EQ(module.incomeAmountText.text->GetText(), "152$");
    RaiseLevel(kitchen, 1, 10);  // speed 3: a third of a second
    EXPECT_FLOAT_EQ(Updater(kitchen).IncomeCooldown(), 1.0f / 3.0f);
    EXPECT_EQ(module.incomeCooldownText.text->GetText(), "0.33s");

    // Ten levels still add 2.5, so a base of -2.5 makes the speed exactly 0 and the cooldown
    // infinite. This is the edge where a division by the speed could leak into the cash rate or
    // the schedule.
    Module(kitchen).incomeSpeed.baseValue = -2.5f;  // level 10: speed 0
    Module(kitchen).UpdateIncrementals();
    EXPECT_FALSE(std::isfinite(Updater(kitchen).IncomeCooldown()));
    int32_t cash = 0;
    // Starts at -1 so that the 0 expected below has to be written by GetCashState and cannot be a
    // leftover.
    float perSecond = -1.0f;
    kitchen->GetCashState(cash, perSecond);
    EXPECT_EQ(perSecond, 0.0f);
    const int32_t before = Updater(kitchen).stack->GetTotalMoney();
    _world->RunFor(5.0f);
    EXPECT_EQ(Updater(kitchen).stack->GetTotalMoney(), before) << "nothing paid, nothing broken";
}

TEST_F(Rooms, PaymentsArriveOnTheirCadenceAndASpeedChangeNeverPostponesOne) {
    kitchen->UpdateIncome(20);
    auto& updater = Updater(kitchen);
    ASSERT_TRUE(updater.Paying());
    const int32_t start = updater.stack->GetTotalMoney();
    const float due = updater.NextIncomeTime();
    // Runs to 0.2 s before the due time; the 0.25 s after that ends 0.05 s past it, so exactly one
    // payment falls in between. Two more seconds, one full cooldown, bring exactly one more.
    _world->RunFor(due - engine::Time::TimeSeconds() - 0.2f);
    EXPECT_EQ(updater.stack->GetTotalMoney(), start);
    _world->RunFor(0.25f);
    EXPECT_EQ(updater.stack->GetTotalMoney(), start + 20);
    _world->RunFor(2.0f);
    EXPECT_EQ(updater.stack->GetTotalMoney(), start + 40);

    // The last payment was about 0.05 s ago, so the next is nearly 2 s away. A cooldown of 10 must
    // not push it back, while one of 0.5 must pull it to at most half a second from now.
    const float next = updater.NextIncomeTime();
    updater.SetIncomeCooldown(10.0f);
    EXPECT_FLOAT_EQ(updater.NextIncomeTime(), next) << "slower: the due payment stays";
    updater.SetIncomeCooldown(0.5f);
    EXPECT_LE(updater.NextIncomeTime(), engine::Time::TimeSeconds() + 0.5f) << "faster: at once";

    updater.IncomeAmount = 0;
    const int32_t held = updater.stack->GetTotalMoney();
    const float before = updater.NextIncomeTime();
    // One second is longer than the 0.5 s cooldown, so at least one due time passes with an amount
    // of 0. The schedule must still move on, or a later amount would meet an outdated due time.
    _world->RunFor(1.0f);
    EXPECT_EQ(updater.stack->GetTotalMoney(), held);
    EXPECT_GT(updater.NextIncomeTime(), before) << "the schedule goes on";
}

TEST_F(Rooms, ALockedRoomIsClosedAndPaysNothingUntilItIsBought) {
    auto* room = hall->Room().Get();
    EXPECT_EQ(hall->Rank(), 0);
    EXPECT_TRUE(room->blockerObjects[0]->ActiveSelf());
    EXPECT_FALSE(room->roomUpgradeRoot->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(Updater(hall).Paying());
    // Looking forward with the up vector pointing down is a half turn about the forward axis.
    EXPECT_TRUE(
        kitchen->Room()->panelRoots[0]->LocalRotation() ==
        engine::Quaternion::LookRotation(engine::Vector3::Forward, engine::Vector3(0, -1, 0)));
    int unlocked = 0;
    // Subscribed before the upgrade, and counted rather than flagged, so a second call of the
    // event would show as well.
    room->onUnlock += [&](engine::Ref<RoomScript>) { ++unlocked; };
    hall->Upgrade();
    EXPECT_TRUE(hall->IsUnlocked());
    EXPECT_EQ(unlocked, 1);
    EXPECT_FALSE(room->blockerObjects[0]->ActiveSelf());
    EXPECT_TRUE(Updater(hall).Paying());
}

// The rectangle is centred on the position and includes its lower edges but not its upper ones:
// the first room covers x from -2 up to but not including 2, and z from -1 up to but not including
// 1. Half-open edges let adjoining rooms share a border without both claiming a zone on it.
TEST(RoomManager, AZoneBelongsToTheFirstRoomWhoseRectangleHoldsIt) {
    const auto room = [](engine::Vector3 at) {
        auto data = std::make_shared<Room>();
        data->position = at;
        data->size = {4, 2};
        return data;
    };
    const auto zone = [](engine::Vector3 at) {
        auto data = std::make_shared<DropZoneComponent::Data>();
        data->position = at;
        return data;
    };
    RoomManager manager;
    // Zones 10 and 11 are added before any room exists, so they can reach a room only when one
    // registers and claims them. Zones 12 to 14 come after both rooms and are sorted as they are
    // added.
    manager.AddItem(10, zone({-2, 0, -1}));  // lower-left corner of the first room
    manager.AddItem(11, zone({2, 0, 0}));    // its upper x edge
    const auto first = room({0, 0, 0});
    manager.AddRoom(0, first);
    manager.AddRoom(1, room({1, 0, 0}));  // overlaps the first
    // Lies in both rectangles, as the second room covers x from -1 up to 3; the room registered
    // first wins.
    manager.AddItem(12, zone({1.5f, 0, 0}));
    manager.AddItem(13, zone({2.5f, 0, 0.5f}));
    manager.AddItem(14, zone({9, 0, 0}));
    ASSERT_EQ(manager.Rooms().Count(), 2);
    const auto ids = [](const RoomManager::RoomContent& content) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < content.items.Count(); ++i) out.push_back(content.items[i].id);
        return out;
    };
    EXPECT_EQ(ids(manager.Rooms()[0]), (std::vector<int32_t>{10, 12}));
    EXPECT_EQ(ids(manager.Rooms()[1]), (std::vector<int32_t>{11, 13}))
        << "11, on the first room's upper edge, moves to the second room when it registers";
    // A zone outside every rectangle is kept in the null room, not dropped.
    EXPECT_EQ(ids(manager.NullRoom()), (std::vector<int32_t>{14}));
    std::shared_ptr<Room> found;
    EXPECT_TRUE(manager.TryFindRoom({2, 0, 0}, found));
    EXPECT_NE(found, first);
    EXPECT_FALSE(manager.TryFindRoom({9, 0, 0}, found));
}

}  // namespace
}  // namespace cargo_test
