// The guests of a house: the waiting point and its label, the walk to the home entry, the
// welcome, the saved states and interaction progress, the interaction levels the placed
// furniture and the rooms allow, the interaction camera and the levels that cannot host guests.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/render/camera.h"
#include "foundation/containers/short_pair.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/director/game_component_idle_shopping.h"
#include "game/dropzones/drop_zone_component.h"
#include "game/guests/guest_manager_component.h"
#include "game/party/party_guests.h"
#include "game/player/character_controller.h"
#include "services/analytics/game_context_with_analytics.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using Spawner = GuestSpawnerComponent::Data;
using GuestState = Spawner::State;

// Component keys of the two guest spawners in the guest test levels.
constexpr int32_t kMia = 73;
constexpr int32_t kLeo = 74;

// Holds one played level with its guest manager and cargo supply. Tests call Boot, optionally seed
// saved progress, then Start, and drive the guests by placing furniture.
class Guests : public CargoContextTest {
protected:
    // The camera is made before the level starts, so that the level's components find a main
    // camera during their set-up.
    void Start(const std::string& level = "levels/guests") {
        EnsureMainCamera();
        player = Play(level, 4);
        manager = GuestManagerComponent::Get(player);
        supply = CargoStackComponent::Get(player);
    }
    std::shared_ptr<Spawner> Guest(int32_t key) const { return At<Spawner>(player, key); }
    engine::Ref<CharacterController> Character() const {
        return GameComponentIdleShopping::Get(player)->GetController();
    }
    /// Places the next `count` normal pieces of the first room.
    void Place(int32_t count) {
        // Each pair is a drop zone key and the piece within that zone, where -1 is passed for the
        // first one. The table has ten entries, so a test can place ten pieces at most before
        // resetting `_placed`.
        static const std::pair<int32_t, int32_t> pieces[] = {
            {3, -1}, {3, 0}, {3, 1}, {3, 2}, {4, -1}, {4, 0}, {4, 1}, {4, 2}, {5, -1}, {6, -1}};
        // `_placed` carries on between calls: Place(2) followed by Place(1) puts down entries 0, 1
        // and then 2.
        for (int32_t n = 0; n < count; ++n, ++_placed) {
            const auto& [key, sub] = pieces[_placed];
            auto zone = At<DropZoneComponent::Data>(player, key);
            zone->TakeCargo(supply->InstantiateCargo(*zone, sub), false, true);
        }
    }
    engine::Ref<GuestWaitingPoint> Point() const { return manager->GuestWaitingPoint(); }
    /// The saved state key of the guest under `key` in the level that Play opens.
    std::string StateKey(int32_t key) const {
        // The id comes from the level the flow opened last, not from the asset given to Play. The
        // key is therefore already valid between Boot and Start, where tests seed a saved state.
        return "gstSpw_" + GameContextWithAnalytics::LastOpenedId(*context).ToString() + "." +
               std::to_string(key);
    }
    // Distance on the ground plane; height is ignored so that a difference in pivot or floor
    // height does not matter.
    static float Flat(const engine::Vector3& a, const engine::Vector3& b) {
        return engine::Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
    }

    engine::Ref<BaseLevelPlayer<>> player;
    std::shared_ptr<GuestManagerComponent::Data> manager;
    std::shared_ptr<CargoStackComponent::Data> supply;
    int32_t _placed = 0;
};

// Follows one guest through its states: absent below 3 pieces, waiting from 3, sent to the entry
// at 6, and entered once the player's character comes home.
TEST_F(Guests, AGuestShowsUpWithItsLabelWalksToTheEntryAndIsWelcomedEmptyHanded) {
    Boot();
    Start();
    ASSERT_TRUE(manager && manager->IsInitialized());
    const auto mia = Guest(kMia);
    ASSERT_TRUE(mia->Guest);
    EXPECT_FALSE(mia->Guest->GetGameObject()->ActiveSelf()) << "not there before 3 pieces";
    EXPECT_EQ(mia->Guest->headerModule->name->GetText(), "Mia");
    Place(2);
    EXPECT_EQ(mia->CurrentState(), GuestState::NotEntered);
    EXPECT_FALSE(Point()->IsLabelShown());

    Place(1);
    EXPECT_EQ(mia->CurrentState(), GuestState::WaitingForCargoCount);
    EXPECT_TRUE(mia->Guest->GetGameObject()->ActiveSelf());
    EXPECT_LT(Flat(mia->Guest->GetTransform()->Position(), Point()->WorldWaitingPoint().position),
              0.2f);
    EXPECT_TRUE(Point()->IsLabelShown());
    // The label shows the placed pieces over the count at which the guest may enter.
    EXPECT_EQ(Point()->LabelText(), "3/6");
    Place(2);
    EXPECT_EQ(Point()->LabelText(), "5/6") << "the label follows the placed furniture";
    // The state is stored as a number: 1 while waiting for the count, and 3 once entered, as
    // checked further down. Changing the order of the states would misread existing saves.
    EXPECT_EQ(Progress()->GetInt(StateKey(kMia), -1), 1) << "saved at once";

    Place(1);
    EXPECT_EQ(mia->CurrentState(), GuestState::WaitingToEnter);
    EXPECT_FALSE(Point()->IsLabelShown());
    const engine::Vector3 entry = manager->HomeEnterPose().position;
    // Being near the entry is not enough; the guest must also have finished its action, or the
    // welcome would begin in the middle of the walk.
    ASSERT_TRUE(RunUntil(10.0f, [&] {
        return Flat(mia->Guest->GetTransform()->Position(), entry) < 0.3f &&
               !mia->Guest->IsDoingAction();
    })) << "the guest walks to the home entry";

    std::vector<std::shared_ptr<Spawner>> entered;
    manager->onGuestEntered += [&](std::shared_ptr<Spawner> guest) { entered.push_back(guest); };
    // The house's party sees the same guests through the level's manager.
    const auto party = IPartyGuestManager::Get(player);
    // The cast makes both sides pointers to the same interface, as the address of a base can
    // differ from that of the whole object.
    ASSERT_EQ(party.get(), static_cast<IPartyGuestManager*>(manager.get()));
    int partyEntered = 0;
    party->OnPartyGuestEntered() += [&] { ++partyEntered; };
    // Raises the event by hand in place of walking the player's character into the home area.
    Character()->onEnterHomeArea.Invoke(Character());
    EXPECT_EQ(mia->CurrentState(), GuestState::Entered);
    EXPECT_EQ(Progress()->GetInt(StateKey(kMia), -1), 3);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0], mia);
    EXPECT_EQ(manager->InvitedGuestCount(), 1);
    EXPECT_EQ(partyEntered, 1);
    EXPECT_EQ(party->InvitedGuestCount(), 1);
    EXPECT_EQ(party->GuestCount(), static_cast<int32_t>(manager->Guests().size()));
    EXPECT_EQ(party->PartyGuest(0)->PartyCharacter(),
              engine::Ref<BaseNavigationCharacter>(mia->Guest));
    // An index one past the last guest gives an empty result instead of failing.
    EXPECT_FALSE(party->PartyGuest(party->GuestCount()));
    // Lets the welcome play out, because interactions are enabled only at its end.
    _world->Step(30);
    // Entry order counts from 0, and -1 marks a guest that has not entered.
    EXPECT_EQ(GuestAI::GuestEntryCounter::Get(*context)->GetOrder("Mia"), 0);
    EXPECT_EQ(GuestAI::GuestEntryCounter::Get(*context)->GetOrder("Leo"), -1);
    EXPECT_TRUE(mia->Guest->InteractoinsEnabled) << "the welcome's end hands out the first offer";
    EXPECT_EQ(mia->Guest->InteractionLevel(), 0) << "6 pieces allow level 1, the guest is at 0";

    Character()->onEnterHomeArea.Invoke(Character());
    EXPECT_EQ(entered.size(), 1u) << "nobody else waits at the entry";
}

// Two guests share one waiting point, so a guest whose count is reached still has to stay away
// until the point is free.
TEST_F(Guests, OnlyOneGuestWaitsAtTheWaitingPointTheNextComesWhenItMovesOn) {
    Boot();
    Start();
    const auto mia = Guest(kMia);
    const auto leo = Guest(kLeo);
    // Both guests now become due at 3 pieces, which forces the conflict. Leo's entry count of 7
    // keeps him waiting when Mia is sent on at 6.
    leo->firstAppearTime.cargoCount = 3;
    leo->enterTime.cargoCount = 7;
    Place(3);
    EXPECT_EQ(mia->CurrentState(), GuestState::WaitingForCargoCount);
    EXPECT_EQ(leo->CurrentState(), GuestState::NotEntered) << "the waiting area is taken";
    EXPECT_FALSE(leo->Guest->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(manager->IsWaitingAreaAvailable());
    Place(3);
    EXPECT_EQ(mia->CurrentState(), GuestState::WaitingToEnter);
    EXPECT_EQ(leo->CurrentState(), GuestState::WaitingForCargoCount)
        << "the count change that sends the first on lets the next one come";
    EXPECT_EQ(Point()->LabelText(), "6/7");
    Place(1);
    EXPECT_EQ(leo->CurrentState(), GuestState::WaitingToEnter);
}

// An offer needs an unlocked room and enough furniture for the guest's saved level. Furniture
// beyond that does not raise the offer, and furniture short of it gives no lower level instead.
TEST_F(Guests, TheOfferedLevelFollowsThePlacedFurnitureTheSavedLevelAndTheRoom) {
    Boot();
    // Saved before Start because the spawners restore their guests while the level sets up; 3 is
    // the entered state.
    Progress()->SetInt(StateKey(kMia), 3);
    Progress()->SetInt(StateKey(kLeo), 3);
    // The pair packs the interaction level, 1, and the number of interactions done, 4, into one
    // integer.
    Progress()->SetInt("gstInt_mia", ShortPair(1, 4).SaveValue());
    Start();
    const auto mia = Guest(kMia);
    const auto leo = Guest(kLeo);
    ASSERT_EQ(mia->CurrentState(), GuestState::Entered);
    EXPECT_TRUE(mia->Guest->GetGameObject()->ActiveSelf()) << "restored without a welcome";
    EXPECT_LT(Flat(mia->Guest->GetTransform()->Position(), mia->position), 0.01f)
        << "placed in its room at once";
    EXPECT_EQ(mia->InteractionLevel(), 1);
    EXPECT_EQ(mia->DoneInteractionCount(), 4);
    // The header counts levels from 1 while the code counts from 0, so level 1 reads "Lv. 2".
    EXPECT_EQ(mia->Guest->headerModule->lvl->GetText(), "Lv. 2");

    // Unlock times (2: level 0), (5: level 1), (9: level 2); saved level 1.
    const struct {
        int32_t placed;
        int32_t offered;
    } cases[] = {{0, -1}, {4, -1}, {5, 1}, {6, 1}, {9, 1}};
    for (const auto& c : cases) {
        // The count is passed straight to the spawner, so these rows do not depend on furniture
        // really being placed.
        mia->PlacedCargoCountChanged(c.placed);
        EXPECT_EQ(mia->Guest->InteractionLevel(), c.offered) << c.placed;
        EXPECT_EQ(mia->Guest->PreviousInteractionCount(), 4) << c.placed;
    }
    EXPECT_TRUE(mia->Guest->HasCharaacterInteractionToDo());
    EXPECT_FALSE(mia->Guest->CanDoCasualInteraction());

    // Leo's room is locked: nothing is offered and he waits by the room's money.
    ASSERT_TRUE(leo->Room());
    EXPECT_FALSE(leo->Room()->IsUnlocked());
    // The same count would be plenty for Mia; here the locked room decides.
    leo->PlacedCargoCountChanged(10);
    EXPECT_EQ(leo->Guest->InteractionLevel(), -1);
    EXPECT_TRUE(leo->Guest->InteractoinsEnabled);
}

// Each finished interaction adds one to the done count, but only a premium choice moves the guest
// to its next level.
TEST_F(Guests, APremiumChoiceRaisesTheSavedLevelAStandardOneKeepsItBothCount) {
    Boot();
    Progress()->SetInt(StateKey(kMia), 3);
    Progress()->SetInt("gstInt_mia", ShortPair(1, 0).SaveValue());
    Start();
    const auto mia = Guest(kMia);
    // Nine pieces unlock levels 0 to 2, so furniture does not limit the offers in the rows below.
    mia->PlacedCargoCountChanged(9);
    const struct {
        bool premium;
        int32_t level;
        int32_t done;
        int32_t offered;
    } cases[] = {{false, 1, 1, 1}, {true, 2, 2, 2}, {true, 3, 3, -1}, {false, 3, 4, -1}};
    for (const auto& c : cases) {
        mia->OnInteractionDone(mia->InteractionLevel(), c.premium);
        EXPECT_EQ(mia->InteractionLevel(), c.level) << c.done;
        EXPECT_EQ(mia->DoneInteractionCount(), c.done);
        EXPECT_EQ(Progress()->GetInt("gstInt_mia", 0), ShortPair(c.level, c.done).SaveValue());
        EXPECT_EQ(mia->Guest->InteractionLevel(), c.offered) << c.done;
    }
    // The guest may have begun a casual action by itself already, in which case it cannot start
    // another; either state is right.
    EXPECT_TRUE(mia->Guest->CanDoCasualInteraction() || mia->Guest->IsDoingAction())
        << "a guest past its last level has nothing to offer";
    EXPECT_FALSE(mia->Guest->HasCharaacterInteractionToDo());
}

// With no saved interactions the guest is at level 0, which needs 2 pieces. Dropping the count to
// 1 must therefore withdraw a prompt that was already active.
TEST_F(Guests, AGuestWithAnOfferOpensItsPromptOnlyWhileIdle) {
    Boot();
    Progress()->SetInt(StateKey(kMia), 3);
    Start();
    const auto mia = Guest(kMia);
    mia->PlacedCargoCountChanged(2);
    // The opener is checked after a few frames, to let it take up the new offer.
    _world->Step(3);
    EXPECT_TRUE(mia->Guest->menuOpener->Enabled());
    EXPECT_TRUE(mia->Guest->menuOpener->delayer->IsActive());
    mia->PlacedCargoCountChanged(1);
    _world->Step(3);
    EXPECT_FALSE(mia->Guest->menuOpener->Enabled()) << "nothing to offer below 2 pieces";
    EXPECT_FALSE(mia->Guest->menuOpener->delayer->IsActive());
}

// The main camera eases to 0.7 of its normal size during an interaction and eases back afterwards.
// The normal size is read before the first zoom, as every later check is relative to it.
TEST_F(Guests, TheInteractionCameraFramesThePairAndTheMainCameraZoomsInAndBack) {
    Boot();
    Start();
    const auto main = engine::Camera::Main();
    const float normal = main->OrthographicSize();
    const auto& cameras = *manager->cameraManager;
    ASSERT_EQ(cameras.Cameras().size(), 1u);
    ASSERT_TRUE(cameras.Extension());
    EXPECT_EQ(cameras.Extension()->DefaultSize(), normal);

    manager->InteractionStatusChanged(engine::Vector3(2, 0, 2), true);
    EXPECT_EQ(cameras.SelectedIndex(), 0);
    EXPECT_TRUE(cameras.Cameras()[0]->IsActivated());
    _world->Step(3);
    // Three frames in, the size must lie strictly between the two ends; a jump would fail the next
    // check.
    EXPECT_LT(main->OrthographicSize(), normal) << "eases, not jumps";
    EXPECT_GT(main->OrthographicSize(), normal * 0.7f);
    _world->RunFor(4.0f);
    EXPECT_NEAR(main->OrthographicSize(), normal * 0.7f, 0.01f);

    manager->InteractionStatusChanged(engine::Vector3(2, 0, 2), false);
    // No camera is selected outside an interaction, which the index shows as -1.
    EXPECT_EQ(cameras.SelectedIndex(), -1);
    EXPECT_FALSE(cameras.Cameras()[0]->IsActivated());
    _world->RunFor(4.0f);
    EXPECT_NEAR(main->OrthographicSize(), normal, 0.01f);

    // Ends the level while the camera is zoomed in. The main camera outlives the level, so the
    // size has to be put back without an easing that nothing would finish.
    manager->InteractionStatusChanged(engine::Vector3(2, 0, 2), true);
    _world->RunFor(1.0f);
    End(player);
    _world->Step(2);
    EXPECT_EQ(main->OrthographicSize(), normal) << "the level's end restores the size at once";
}

// Covers two levels that lack a part guests need. Both must log the reason and keep running, with
// their guests never leaving the first state.
TEST_F(Guests, SpawnersWithoutAManagerOrAWaitingPointAreSkippedWithALog) {
    Boot();
    Start("levels/guests_no_manager");
    EXPECT_TRUE(_log.Contains("GuestSpawnerComponent 73: the level has no guest manager"));
    EXPECT_TRUE(_log.Contains("GuestSpawnerComponent 74: the level has no guest manager"));
    EXPECT_FALSE(Guest(kMia)->Guest);
    // Three pieces would bring Mia in a complete level.
    Place(3);
    EXPECT_EQ(Guest(kMia)->CurrentState(), GuestState::NotEntered);
    End(player);

    _log.Clear();
    // The next level starts with empty zones, so placing begins again at the first table entry.
    _placed = 0;
    Start("levels/guests_no_waiting_point");
    EXPECT_TRUE(_log.Contains("the level has no guest waiting point; its 2 guests are skipped"));
    Place(3);
    EXPECT_EQ(Guest(kMia)->CurrentState(), GuestState::NotEntered);
    // Unlike in the level without a manager, the guest object exists here, but it stays hidden.
    EXPECT_FALSE(Guest(kMia)->Guest->GetGameObject()->ActiveSelf());
    Character()->onEnterHomeArea.Invoke(Character());
    EXPECT_EQ(manager->InvitedGuestCount(), 0);
}

// Loads from the game's own content root instead of the test fixtures, so a broken reference in
// the guest templates shows up here. It needs only a bare engine world, with no booted context.
TEST(GuestContent, TheGuestSamplesOfTheFirstHouseLoad) {
    engine::TestWorld world;
    engine::AssetDatabase::SetContentRoot(GAME_CONTENT);
    const auto ai = engine::AssetDatabase::Load<GuestAI>("templates/cargo/guest");
    ASSERT_TRUE(ai);
    EXPECT_TRUE(ai->menuOpener->menuRes);
    EXPECT_TRUE(ai->characterTrigger);
    for (const char* key : {"templates/cargo/guest_mia", "templates/cargo/guest_leo"}) {
        const auto guest = engine::AssetDatabase::Load<GuestInteractions>(key);
        ASSERT_TRUE(guest) << key;
        // More than one level is required so that a premium choice has somewhere to lead.
        EXPECT_GT(guest->LevelCount(), 1) << key;
    }
    const auto point =
        engine::AssetDatabase::Load<GuestWaitingPoint>("templates/cargo/guest_waiting_point");
    ASSERT_TRUE(point);
    EXPECT_TRUE(point->label);
}

}  // namespace
}  // namespace cargo_test
