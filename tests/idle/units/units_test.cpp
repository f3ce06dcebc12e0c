// Upgradable units: the first showing one physics step after the start, a rank from data beyond
// the unit's ranks, and upgrades by each style.
#include <gtest/gtest.h>

#include <memory>

#include "idle/units/animation_based_unit.h"
#include "idle/units/unit_spawner_component.h"
#include "tests/idle/economy/economy_fixture.h"

namespace idle_economy_test {
namespace {

class Units : public EconomyTest {
protected:
    /// A started spawner of a unit with `count` ranks of `style`, at `defaultRank`.
    std::shared_ptr<UnitSpawnerComponent::Data> Spawner(int32_t count, IUnit::UpgradeStyle style,
                                                        int32_t defaultRank) {
        auto go = GameObject::Create("unit");
        go->SetActive(false);
        auto unit = go->AddComponent<AnimationBasedUnit>();
        unit->ranks = engine::Array<AnimationBasedUnit::RankInfo>(count);
        unit->upgradeStyle = style;
        auto data = std::make_shared<UnitSpawnerComponent::Data>();
        data->res = unit;
        data->defaultRank = defaultRank;
        data->ranks = engine::Array<UnitSpawnerComponent::RankData>(count);
        BaseComponent::InitArgs args;
        args.components = std::make_shared<ComponentDictionary>();
        args.parentTr = player->GetTransform();
        args.player = player;
        data->Start(args);
        return data;
    }
};

TEST_F(Units, AUnitShowsItsRankOneStepAfterTheStartClampedToItsRanks) {
    const struct {
        int32_t defaultRank;
        int32_t shown;
    } cases[] = {{-1, 0}, {1, 1}, {9, 2}};
    for (const auto& c : cases) {
        auto unit = Spawner(3, IUnit::UpgradeStyle::Stop, c.defaultRank);
        EXPECT_FALSE(unit->IsVisible());
        EXPECT_EQ(unit->UniqueId(), "unit_0-0");
        world.Step(2);
        EXPECT_TRUE(unit->IsVisible());
        EXPECT_EQ(unit->Rank(), c.shown) << c.defaultRank;
    }
}

TEST_F(Units, UpgradesFollowTheStyleAndAMaxedStopUnitStays) {
    const struct {
        IUnit::UpgradeStyle style;
        int32_t after;
        bool canUpgrade;
    } cases[] = {{IUnit::UpgradeStyle::Stop, 2, false},
                 {IUnit::UpgradeStyle::Loop, 0, true},
                 {IUnit::UpgradeStyle::ApplyLastLevel, 2, true}};
    for (const auto& c : cases) {
        auto unit = Spawner(3, c.style, 2);
        world.Step(2);
        ASSERT_EQ(unit->Rank(), 2);
        EXPECT_EQ(unit->CanBeUpgraded(), c.canUpgrade);
        EXPECT_EQ(UnitUtils::CanBeUpgraded(unit->UnitInstance()), c.canUpgrade);
        unit->Upgrade();
        EXPECT_EQ(unit->Rank(), c.after) << static_cast<int>(c.style);
    }
    auto empty = Spawner(0, IUnit::UpgradeStyle::Loop, 0);
    engine::LogCapture log;
    world.Step(2);
    empty->Upgrade();
    EXPECT_EQ(empty->Rank(), -1) << "no ranks: nothing hangs, nothing applied";
}

}  // namespace
}  // namespace idle_economy_test
