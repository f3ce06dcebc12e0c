// The cargo tracker: each room's pieces in delivery order, counts by type and room, the room
// chosen by its left pieces, the look-ahead that passes over no piece, placements and the
// first-play flag.
#include "game/cargo/cargo_tracker.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/cargo/cargo_stack_component.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using Zone = DropZoneComponent::Data;

// The constructor starts the level anew for each test, so placements and unlocked rooms do not
// carry over from one test to the next. The tracker is taken from the supply, the same one that
// Place uses.
class Tracker : public CargoContextTest {
protected:
    Tracker() {
        Boot();
        player = Play("levels/tracker");
        supply = CargoStackComponent::Get(player);
        tracker = supply->Tracker();
    }
    /// "key.sub" of each piece of a room tracker's list, e.g. "3.-1".
    static std::vector<std::string> Names(const CargoTracker::RoomIndexTracker& room,
                                          CargoType type) {
        std::vector<std::string> names;
        for (const auto& piece : room.GetItems(type)) names.push_back(Name(piece));
        return names;
    }
    // The first number is the zone's key in the level and the second the piece within it, where -1
    // is the zone's root piece. An empty item gives "none".
    static std::string Name(const CargoTracker::Item& piece) {
        if (!piece.item) return "none";
        return std::to_string(piece.item->StartIndex()) + "." + std::to_string(piece.subItemIndex);
    }
    // Hands the piece straight to its zone, with no box or cargo man involved. The tracker still
    // notices, as the zone's change is what lowers its counts.
    void Place(int32_t key, int32_t subItem) {
        auto zone = At<Zone>(player, key);
        zone->TakeCargo(supply->InstantiateCargo(*zone, subItem), false, true);
    }

    engine::Ref<BaseLevelPlayer<>> player;
    std::shared_ptr<CargoStackComponent::Data> supply;
    std::shared_ptr<CargoTracker> tracker;
};

TEST_F(Tracker, EachRoomListsItsOrderFirstThenItsZonesAndCountsWhatIsLeft) {
    ASSERT_TRUE(tracker->IsDataReady());
    const auto& rooms = tracker->RoomTrackers();
    ASSERT_EQ(rooms.size(), 3u);
    // 3.2 leads because the room's order names it. The rest follow zone by zone with the root
    // first, and 3.2 is not listed a second time at the end of zone 3.
    EXPECT_EQ(Names(*rooms[0], CargoType::Normal),
              (std::vector<std::string>{"3.2", "3.-1", "3.0", "3.1", "4.-1", "4.0", "4.1"}))
        << "missing and out-of-range paths of the order are skipped";
    EXPECT_EQ(Names(*rooms[1], CargoType::Normal), (std::vector<std::string>{"5.-1"}));
    EXPECT_EQ(Names(*rooms[1], CargoType::Prime), (std::vector<std::string>{"6.-1"}));
    EXPECT_EQ(Names(*rooms[2], CargoType::Prime), (std::vector<std::string>{"8.-1"}));

    const struct {
        CargoType type;
        int32_t left, total, blocked;
        // Normal has 7 pieces in the first room and 1 in the second, so 8. Prime has one in each
        // of the last two rooms, so 2, of which 1 is blocked because its room is locked.
        bool space;
    } cases[] = {{CargoType::Normal, 8, 8, 0, true}, {CargoType::Prime, 2, 2, 1, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(tracker->GetLeftCargoCount(c.type), c.left);
        EXPECT_EQ(tracker->GetTotalCargoCount(c.type), c.total);
        EXPECT_EQ(tracker->BlockedCount(c.type), c.blocked);
        EXPECT_EQ(tracker->HasAvailableSpace(c.type), c.space);
    }
    EXPECT_EQ(tracker->TotalUpgradeCount(), 3);
    EXPECT_EQ(At<Zone>(player, 3)->Room(), At<RoomSpawnerComponent::Data>(player, 1));
    EXPECT_FALSE(At<Zone>(player, 9)->Room()) << "outside every room";
}

// A room's chance is its share of the left pieces: 7 of 8 for the first room and 1 of 8 for the
// second, or about 7000 and 1000 of 8000 draws. The tolerance of 0.02 allows 160 draws either way,
// more than five standard deviations.
TEST_F(Tracker, RoomsAreChosenByTheirLeftPiecesAndLockedRoomsNever) {
    std::map<std::string, int> chosen;
    for (int i = 0; i < 8000; ++i) {
        bool root = false;
        CargoTracker::Item piece;
        // Selecting does not use the piece up, so every draw of the loop sees the same weights.
        ASSERT_TRUE(tracker->TrySelectNextItem(CargoType::Normal, root, piece, 0));
        ++chosen[Name(piece)];
    }
    EXPECT_EQ(chosen.size(), 2u) << "each room offers its next piece only";
    EXPECT_NEAR(chosen["3.2"] / 8000.0, 7.0 / 8.0, 0.02);
    EXPECT_NEAR(chosen["5.-1"] / 8000.0, 1.0 / 8.0, 0.02);

    std::map<std::string, int> prime;
    for (int i = 0; i < 400; ++i) {
        bool root = false;
        CargoTracker::Item piece;
        ASSERT_TRUE(tracker->TrySelectNextItem(CargoType::Prime, root, piece, 0));
        EXPECT_TRUE(root);
        ++prime[Name(piece)];
    }
    EXPECT_EQ(prime["6.-1"], 400) << "the locked room's piece is never chosen";
    // Upgrading the room's spawner unlocks it, which takes the blocked count from 1 to 0 and lets
    // its piece into the draw.
    At<RoomSpawnerComponent::Data>(player, 7)->Upgrade();
    EXPECT_EQ(tracker->BlockedCount(CargoType::Prime), 0);
    prime.clear();
    for (int i = 0; i < 400; ++i) {
        bool root = false;
        CargoTracker::Item piece;
        ASSERT_TRUE(tracker->TrySelectNextItem(CargoType::Prime, root, piece, 0));
        ++prime[Name(piece)];
    }
    // Two rooms with one piece each should share the 400 draws about evenly, so 100 is a wide
    // lower bound around an expected 200.
    EXPECT_GT(prime["8.-1"], 100) << "an unlocked room competes by its count";

    bool root = false;
    CargoTracker::Item piece;
    EXPECT_FALSE(tracker->TrySelectNextItem(CargoType::Prime, root, piece, 2))
        << "a look-ahead past the room's pieces finds nothing";
    // The root flag comes back true even though nothing was found, so a caller must go by the
    // returned value and not by this flag.
    EXPECT_TRUE(root);
    EXPECT_FALSE(piece.item);
}

// A look-ahead counts unplaced pieces from the front of the list. With 3.2, 3.-1, 3.0 at the
// front, 2 gives 3.0. Once the root 3.-1 is placed, 1 gives 3.0, and once 3.2 is placed as well, 0
// does.
TEST_F(Tracker, ALookAheadPassesOverNoPieceAndPlacementsLowerTheCounts) {
    auto& room = *tracker->RoomTrackers()[0];
    EXPECT_EQ(Name(room.GetNextItem(CargoType::Normal, 2)), "3.0");
    // Asked after the look-ahead of 2 to show that looking ahead does not move the room's
    // position.
    EXPECT_EQ(Name(room.GetNextItem(CargoType::Normal, 0)), "3.2") << "still the first piece";
    int heard = 0;
    tracker->leftCountsChanged += [&](CargoTracker*) { ++heard; };
    Place(3, -1);
    EXPECT_EQ(Name(room.GetNextItem(CargoType::Normal, 1)), "3.0")
        << "the placed root is passed, the unplaced first piece is not";
    EXPECT_EQ(Name(room.GetNextItem(CargoType::Normal, 0)), "3.2");
    Place(3, 2);
    EXPECT_EQ(Name(room.GetNextItem(CargoType::Normal, 0)), "3.0");
    EXPECT_EQ(heard, 2);
    // Two placements take the level from 8 to 6 and this room from 7 to 5, with one notification
    // each.
    EXPECT_EQ(tracker->GetLeftCargoCount(CargoType::Normal), 6);
    EXPECT_EQ(room.leftCounts[CargoType::Normal], 5);
    EXPECT_EQ(tracker->GetCurrentPlacedCargoCount(CargoType::Normal), 2);
    EXPECT_EQ(room.TotalIncome(), 101 + 5);
    // Instantiating alone does not count as placing, so the room still accepts this piece.
    const auto sub0 = supply->InstantiateCargo(*At<Zone>(player, 3), 0);
    EXPECT_TRUE(room.CanTakeCargo(sub0));
    EXPECT_FALSE(room.CanTakeCargo(At<Zone>(player, 3)->PlacedItem())) << "the root is placed";

    Place(9, -1);  // outside every room: counted nowhere
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(tracker->GetLeftCargoCount(CargoType::Normal), 6);
}

TEST_F(Tracker, OnlyTheFirstStartOfALevelIsTheFirstPlay) {
    EXPECT_TRUE(tracker->FirstTimePlay());
    // The fallback of -1 tells a stored 0 apart from a value that was never saved.
    EXPECT_EQ(Progress()->GetFloat(tracker->SaveName(), -1.0f), 0.0f);
    End(player);
    player = Play("levels/tracker");
    // The supply is fetched again, since the fixture's own members still belong to the level that
    // has ended.
    EXPECT_FALSE(CargoStackComponent::Get(player)->FirstTimePlay());
}

}  // namespace
}  // namespace cargo_test
