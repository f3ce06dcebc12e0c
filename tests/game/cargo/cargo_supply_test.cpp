// The cargo supply and the cargo man: trips of boxes while furniture is undelivered and the
// areas have room, the prime box on its remote delay and cooldown and never for locked rooms
// only, a start repeated while the man is off the mesh, a refused box brought again, adverts and
// the end of the normal furniture, and the checks of the level's data.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/cargo/box_drop_zone.h"
#include "game/cargo/cargo_man.h"
#include "game/cargo/cargo_stack_component.h"
#include "idle/items/item_pool.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using Zone = DropZoneComponent::Data;

class Delivery : public CargoContextTest {
protected:
    void Start(const char* level = "levels/delivery") {
        Boot();
        player = Play(level);
        supply = CargoStackComponent::Get(player);
        ASSERT_TRUE(supply);
        man = supply->GetCargoMan();
        ASSERT_TRUE(man);
        const auto areas = BoxDropZone::Manager::Get(player);
        normalArea = areas->GetDropArea(CargoType::Normal);
        primeArea = areas->GetDropArea(CargoType::Prime);
    }
    /// Runs until the man is idle (at most `seconds`).
    void RunUntilIdle(float seconds) {
        for (float t = 0; t < seconds; t += _world->FrameTime()) {
            _world->Step();
            if (!man->Busy() && !man->IsDoingAction()) return;
        }
    }
    /// The player takes a box of the normal area and places a normal piece.
    void TakeAndPlace(int32_t key, int32_t subItem) {
        const auto box = normalArea->Boxes().front();
        ASSERT_TRUE(normalArea->TryRemoveBox(box));
        ItemPool::Get(player)->Recycle(box->item);
        auto zone = At<Zone>(player, key);
        zone->TakeCargo(supply->InstantiateCargo(*zone, subItem), false, true);
    }
    int32_t Settled(const engine::Ref<BoxDropZone>& area) const {
        int32_t settled = 0;
        for (const auto& box : area->Boxes()) {
            const engine::Vector3 at = box->GetTransform()->Position();
            const engine::Vector3 centre = area->GetTransform()->Position();
            const bool inside =
                std::abs(at.x - centre.x) < 2.0f && std::abs(at.z - centre.z) < 2.0f;
            settled += inside && box->Body()->Velocity().Magnitude() < 0.05f ? 1 : 0;
        }
        return settled;
    }

    engine::Ref<BaseLevelPlayer<>> player;
    std::shared_ptr<CargoStackComponent::Data> supply;
    engine::Ref<CargoMan> man;
    engine::Ref<BoxDropZone> normalArea, primeArea;
};

TEST_F(Delivery, TripsOfFourFillTheAreaUntilItIsFullAndGoOnWhenBoxesAreTaken) {
    Start();
    std::vector<int32_t> loads;
    man->onBoxesDropped += [&](engine::Ref<CargoMan>) { loads.push_back(normalArea->BoxCount()); };
    RunUntilIdle(29.0f);  // before the first prime box
    EXPECT_EQ(loads, (std::vector<int32_t>{4, 8}));
    EXPECT_EQ(normalArea->BoxCount(), 8) << "a full area starts no trip";
    EXPECT_EQ(man->LeftCounts()[CargoType::Normal], 2);
    EXPECT_FALSE(man->Busy());
    // A box that moves to the box layer is rebuilt in the physics world, which stirs a pile
    // for a while before it comes to rest.
    _world->RunFor(20.0f);
    EXPECT_EQ(Settled(normalArea), 8) << "the boxes came to rest inside the area";

    TakeAndPlace(3, -1);
    TakeAndPlace(3, 0);
    RunUntilIdle(25.0f);
    EXPECT_EQ(loads.back(), 8) << "the last two came";
    EXPECT_EQ(man->LeftCounts()[CargoType::Normal], 0);
    EXPECT_EQ(
        std::count(adverts->interstitials.begin(), adverts->interstitials.end(), "cargo_placed"),
        2);
}

TEST_F(Delivery, APrimeBoxComesAfterTheRemoteDelayOnlyForAnUnlockedRoom) {
    Start();
    _world->RunFor(25.0f);
    EXPECT_EQ(primeArea->BoxCount(), 0) << "not before the initial delay of 30 s";
    EXPECT_FALSE(man->PrimeCargoReady());
    _world->RunFor(20.0f);
    EXPECT_EQ(primeArea->BoxCount(), 1);
    EXPECT_EQ(man->LeftCounts()[CargoType::Prime], 1) << "the locked room's piece waits";
    _world->RunFor(70.0f);
    EXPECT_EQ(primeArea->BoxCount(), 1) << "left minus blocked is 0: nothing more";

    // The player refuses the prime box: it goes back and is brought again.
    supply->RecycleBox(primeArea->Boxes().front());
    EXPECT_EQ(primeArea->BoxCount(), 0);
    EXPECT_EQ(man->LeftCounts()[CargoType::Prime], 2);
    _world->RunFor(20.0f);
    EXPECT_EQ(primeArea->BoxCount(), 1);
}

TEST_F(Delivery, RepeatedStartsOffTheMeshAddNoSecondListenerOrPrimeTimer) {
    Start("levels/no_mesh");
    _world->Step(40);
    EXPECT_FALSE(man->moveModule->IsOnNavMesh());
    EXPECT_EQ(supply->Tracker()->leftCountsChanged.Count(), 1u);
    EXPECT_EQ(man->PendingPrimeTimers(), 1);
    EXPECT_EQ(man->LeftCounts()[CargoType::Normal] + man->CarryCounts()[CargoType::Normal] +
                  static_cast<int32_t>(man->stack->ItemCount()),
              10)
        << "no start takes the counts again";
}

TEST_F(Delivery, TheLastNormalPieceEndsTheBasicFurnitureOnceWithoutAnAdvert) {
    Start();
    int ended = 0;
    supply->allBasicCargosPlaced += [&] { ++ended; };
    for (const auto& [key, count] : {std::pair{3, 4}, {4, 4}, {5, 1}, {6, 1}}) {
        auto zone = At<Zone>(player, key);
        for (int32_t s = -1; s < count - 1; ++s)
            zone->TakeCargo(supply->InstantiateCargo(*zone, s), false, true);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(adverts->interstitials.size(), 9u) << "one advert for each but the last piece";
    auto chest = At<Zone>(player, 7);
    chest->TakeCargo(supply->InstantiateCargo(*chest, -1), false, true);
    EXPECT_EQ(adverts->interstitials.size(), 10u) << "a prime piece still shows one";
    EXPECT_EQ(ended, 1);
}

TEST_F(Delivery, ThrowsFlyForwardWithTheirSpread) {
    Start();
    man->dropVelocityRandomness = 0.0f;
    man->GetTransform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));
    const engine::Vector3 v = man->NextThrowVelocity();
    EXPECT_LT((v - engine::Vector3(4, 4, 0)).Magnitude(), 1e-4f);
    man->dropVelocityRandomness = 0.25f;
    for (int i = 0; i < 50; ++i) {
        const engine::Vector3 spread = man->NextThrowVelocity();
        EXPECT_GE(spread.y, 3.0f - 1e-4f);
        EXPECT_LE(spread.y, 5.0f + 1e-4f);
        EXPECT_LE(std::abs(spread.z), 0.25f * 5.0f + 1e-4f);
    }
}

TEST_F(CargoContextTest, ASupplyWithoutItsLinksOrAreasIsRefusedWithTheLevelNamed) {
    Boot();
    const struct {
        const char* level;
        const char* message;
    } cases[] = {
        {"levels/no_truck",
         "Level 'no_truck': CargoStackComponent 0: output 1 must answer the truck position"},
        {"levels/no_area", "Level 'no_area': CargoStackComponent 0: the level has no box area"},
    };
    for (const auto& c : cases) {
        _log.Clear();
        auto player = Play(c.level, 2);
        EXPECT_TRUE(_log.Contains(c.message)) << c.level;
        End(player);
    }
}

}  // namespace
}  // namespace cargo_test
