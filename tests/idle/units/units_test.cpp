// Upgradable units: the first showing one physics step after the start, a rank from data beyond
// the unit's ranks, upgrades by each style, and a saved rank that reveals the units it gates when
// the level loads again.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "idle/units/animation_based_unit.h"
#include "idle/units/unit_spawner_component.h"
#include "tests/idle/units/units_fixture.h"

namespace idle_economy_test {
namespace {

using Units = UnitTest;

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

/// A unit of `rankCount` Stop ranks that records each rank it is shown at and whether that was
/// while loading (no animation).
class ProbeUnit : public engine::Behaviour, public IUnit {
public:
    int32_t rankCount = 5;
    std::vector<std::pair<int32_t, bool>> shown;

    UnitSpawnerComponent::Data* Spawner() const override { return _spawner; }
    void SetSpawner(UnitSpawnerComponent::Data* spawner) override { _spawner = spawner; }
    void SetLevel(int32_t level, bool initial) override { shown.emplace_back(level, initial); }
    int32_t RankCount() const override { return rankCount; }
    std::shared_ptr<ItemCluster> GetDefaultCost(int32_t) override { return nullptr; }
    IUnitRank* GetRank(int32_t) override { return nullptr; }
    UpgradeStyle UpgradeStyleWhenMaxed() const override { return UpgradeStyle::Stop; }

private:
    UnitSpawnerComponent::Data* _spawner = nullptr;

    REFLECT_DERIVED(idle_economy_test::ProbeUnit, engine::Behaviour, rankCount)
};

/// A level component that records the inputs it hears.
class PortProbe : public BaseComponent {
public:
    std::vector<int32_t> heard;
    void Start(const InitArgs&) override {}
    engine::Any HandleInput(ILogicComponent*, int32_t index, const engine::Any&) override {
        heard.push_back(index);
        return {};
    }
};

/// One session of a level of three components: under key 0 a one-rank unit hidden until the
/// unit under key 1 reaches rank 2 (its output 0 pulls that unit's input 258), under key 1 that
/// gating unit of five ranks, whose output 258 goes to the probe under key 2.
class SavedUnits : public EconomyTest {
protected:
    // The components hold their dictionary, as a level player's do, until it is cleared.
    ~SavedUnits() override {
        for (const auto& components : _started) components->Clear();
    }

    struct UnitLevel {
        std::shared_ptr<UnitSpawnerComponent::Data> gated, gate;
        std::shared_ptr<PortProbe> ports = std::make_shared<PortProbe>();
        ProbeUnit& Shown(const UnitSpawnerComponent::Data& unit) const {
            return *dynamic_cast<ProbeUnit*>(unit.UnitInstance());
        }
    };

    UnitLevel StartLevel() {
        Session();
        UnitLevel level;
        level.gated = Unit(1);
        level.gated->Connections()->AddConnection(
            {UnitSpawnerComponent::c_rankInputOffset + 2, 0, 1});
        level.gate = Unit(5);
        level.gate->ranks[2].hasOutput = true;
        level.gate->Connections()->AddConnection(
            {7, UnitSpawnerComponent::c_rankOutputOffset + 2, 2});
        auto components = _started.emplace_back(std::make_shared<ComponentDictionary>());
        components->Add(0, level.gated);
        components->Add(1, level.gate);
        components->Add(2, level.ports);
        for (int32_t key = 0; key < 2; ++key) {
            BaseComponent::InitArgs args;
            args.components = components;
            args.parentTr = player->GetTransform();
            args.player = player;
            args.id = args.componentId = key;
            components->At(key)->Start(args);
        }
        world.Step(2);
        return level;
    }
    /// Ends the level's units and removes what they placed, and the session.
    void EndLevel(const UnitLevel& level) {
        for (const auto& unit : {level.gated, level.gate}) {
            unit->End();
            engine::Object::DestroyImmediate(unit->Instance()->GetGameObject());
        }
        engine::Object::DestroyImmediate(player->Context()->GetGameObject());
    }

private:
    std::shared_ptr<UnitSpawnerComponent::Data> Unit(int32_t rankCount) {
        auto go = GameObject::Create("unit");
        go->SetActive(false);
        auto unit = go->AddComponent<ProbeUnit>();
        unit->rankCount = rankCount;
        auto data = std::make_shared<UnitSpawnerComponent::Data>();
        data->res = unit;
        data->ranks = engine::Array<UnitSpawnerComponent::RankData>(rankCount);
        return data;
    }

    std::vector<std::shared_ptr<ComponentDictionary>> _started;
};

TEST_F(SavedUnits, ASavedRankRevealsTheUnitsItGatesWhenTheLevelLoadsAgain) {
    using Shown = std::vector<std::pair<int32_t, bool>>;
    const UnitLevel first = StartLevel();
    EXPECT_FALSE(first.gated->IsVisible()) << "waits for rank 2 of the gate";
    EXPECT_EQ(first.Shown(*first.gate).shown, (Shown{{0, true}}));
    EXPECT_EQ(SavedInt(first.gate->UniqueId()), -1) << "nothing written before an upgrade";
    for (int i = 0; i < 3; ++i) first.gate->Upgrade();
    EXPECT_TRUE(first.gated->IsVisible());
    EXPECT_EQ(first.Shown(*first.gated).shown, (Shown{{0, false}})) << "revealed by a purchase";
    EXPECT_EQ(first.ports->heard, (std::vector<int32_t>{7}));
    EndLevel(first);

    ASSERT_EQ(SavedInt(first.gate->UniqueId()), 3);
    const UnitLevel second = StartLevel();
    EXPECT_EQ(second.gate->Rank(), 3);
    EXPECT_EQ(second.Shown(*second.gate).shown, (Shown{{3, true}}));
    EXPECT_TRUE(second.gated->IsVisible());
    EXPECT_EQ(second.Shown(*second.gated).shown, (Shown{{0, true}})) << "revealed while loading";
    EXPECT_EQ(second.ports->heard, (std::vector<int32_t>{7})) << "rank 2 reached on the way";
    EXPECT_EQ(SavedInt(second.gated->UniqueId()), -1) << "a reveal writes nothing";
}

}  // namespace
}  // namespace idle_economy_test

REFLECT_DEFINE(idle_economy_test::ProbeUnit)
