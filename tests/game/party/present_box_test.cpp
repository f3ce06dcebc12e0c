// The present box and the ending party: the box shows after enough normal furniture with its
// counters, becomes openable with the last normal piece (the supply leaving the house's end to
// it), opens by standing still, gathers the player and the guests in the house to dance, and
// ends the house once; a dancer that never gets to dance does not hold the party back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/render/camera.h"
#include "engine/sdk/call_log.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/cargo/cargo_tracker.h"
#include "game/director/game_component_idle_shopping.h"
#include "game/director/home_exit_zone.h"
#include "game/party/present_box_spawner_component.h"
#include "game/player/character_controller.h"
#include "idle/navigation/nav_mesh_move_module.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using BoxData = PresentBoxSpawnerComponent::Data;
using BoxState = BoxData::State;

// Counts the analytics calls logged so far whose first argument is "level_completed". The
// emptiness check comes before the index, so an event sent without arguments is skipped. The
// number adds up over the log, so a count that is still 1 after a reload means no second
// completion was sent.
int PartyCompletions() {
    int count = 0;
    for (const auto& call : engine::sdk::CallLog::Calls("publisherAnalytics"))
        if (call.name == "Event" && !call.arguments.empty() &&
            call.arguments[0] == "level_completed")
            ++count;
    return count;
}

/// A guest of the fixture manager: a walking character and a record of what the party asked.
class PartyProbeGuest : public IPartyGuest {
public:
    engine::Ref<BaseNavigationCharacter> character;
    // Both flags start as true, so a false read later shows that the party switched them off.
    bool header = true;
    bool interactions = true;
    // Goes up by one per UpdateCargoCountForActions call. The tests read 1 as a dance that ran to
    // its end and 0 as one that did not.
    int updates = 0;

    engine::Ref<BaseNavigationCharacter> PartyCharacter() const override { return character; }
    int32_t PartyAnimation() const override { return 0; }
    int32_t AfterPartyAnimation() const override { return 0; }
    void SetHeaderEnabled(bool enabled) override { header = enabled; }
    void SetInteractionsEnabled(bool enabled) override { interactions = enabled; }
    void UpdateCargoCountForActions() override { ++updates; }
};

// A guest manager driven by hand. `invited` is a plain number that is not derived from `guests`,
// so a test sets it and then invokes `entered` itself. `guests` may hold null entries: they still
// count in GuestCount, and PartyGuest returns null for them.
class PartyProbeGuests : public IPartyGuestManager {
public:
    std::vector<std::shared_ptr<PartyProbeGuest>> guests;
    int invited = 0;
    GuestEntered entered;
    // Gets one entry per activation, so comparing the whole list checks both how often the camera
    // was taken and at which zoom.
    std::vector<float> cameraZooms;
    int cameraReleases = 0;

    int32_t GuestCount() const override { return static_cast<int32_t>(guests.size()); }
    std::shared_ptr<IPartyGuest> PartyGuest(int32_t index) const override {
        return index >= 0 && index < GuestCount() ? guests[index] : nullptr;
    }
    int32_t InvitedGuestCount() const override { return invited; }
    GuestEntered& OnPartyGuestEntered() override { return entered; }
    void ActivateInteractionCamera(const engine::Pose&, float zoom) override {
        cameraZooms.push_back(zoom);
    }
    void DeactivateInteractionCamera() override { ++cameraReleases; }
};

class PresentBoxParty : public CargoContextTest {
protected:
    void Start() {
        // Start runs a second time in the reload test, so a camera is made only when no main one
        // exists.
        if (!engine::Camera::Main()) {
            auto camera = engine::GameObject::Create("Main Camera");
            camera->SetTag("MainCamera");
            camera->AddComponent<engine::Camera>();
        }
        player = Play("levels/party_house");
        director = GameComponentIdleShopping::Get(player);
        supply = CargoStackComponent::Get(player);
        box = At<BoxData>(player, 70);
        ASSERT_TRUE(director && supply && box);
    }
    engine::Ref<CharacterController> Character() const { return director->GetController(); }
    bool BoxShown() const { return box->Instance()->GetGameObject()->ActiveSelf(); }
    /// Places `count` more normal pieces, in the house's slot order.
    void PlaceNormal(int count) {
        // Pairs of component key and number of normal pieces: 4 + 4 + 1 + 1 = 10, the total the
        // box counts up to. Sub index -1 is the zone's own piece and 0 upwards are its children,
        // so a zone of 4 runs from -1 to 2.
        for (const auto& [key, pieces] : {std::pair{3, 4}, {4, 4}, {5, 1}, {6, 1}}) {
            auto zone = At<DropZoneComponent::Data>(player, key);
            for (int32_t s = -1; s < pieces - 1 && count > 0; ++s) {
                // Skipping placed slots without lowering `count` lets calls follow one another:
                // after three pieces, PlaceNormal(7) takes the last slot of key 3, four of key 4,
                // and one each of keys 5 and 6.
                if (zone->IsUnlocked(s)) continue;
                zone->TakeCargo(supply->InstantiateCargo(*zone, s), false, true);
                --count;
            }
        }
    }
    /// The player stands empty-handed in the box's open trigger until the box opens.
    bool OpenByStanding() {
        Character()->GetTransform()->SetPosition(box->Instance()->Position());
        // The comparison relies on the order of the State values: a box that has already moved
        // past Gathering counts as opened too.
        return RunUntil(5.0f, [&] { return box->CurrentState() >= BoxState::Gathering; });
    }
    /// A guest character of the fixture manager at `at`.
    std::shared_ptr<PartyProbeGuest> Guest(const engine::Vector3& at) {
        auto object = engine::GameObject::Create("guest");
        // Kept inactive until the position, the agent and the move module are set, so the
        // character is complete when it is activated.
        object->SetActive(false);
        object->GetTransform()->SetPosition(at);
        object->AddComponent<engine::NavMeshAgent>();
        auto guest = std::make_shared<PartyProbeGuest>();
        guest->character = object->AddComponent<BaseNavigationCharacter>();
        guest->character->moveModule = object->AddComponent<NavMeshMoveModule>();
        object->SetActive(true);
        // Only adds the guest to the probe's list; the level finds that list once WithGuests has
        // been called.
        guests->guests.push_back(guest);
        return guest;
    }
    void WithGuests() {
        // The pointer is cast to the interface first, so the Any holds a pointer to
        // IPartyGuestManager and not one to the probe's own type.
        player->SetExtra(engine::Any(std::string(IPartyGuestManager::c_key)),
                         engine::Any(std::static_pointer_cast<IPartyGuestManager>(guests)));
    }

    engine::Ref<BaseLevelPlayer<>> player;
    std::shared_ptr<GameComponentIdleShopping::Data> director;
    std::shared_ptr<CargoStackComponent::Data> supply;
    std::shared_ptr<BoxData> box;
    std::shared_ptr<PartyProbeGuests> guests = std::make_shared<PartyProbeGuests>();
};

TEST_F(PresentBoxParty, TheBoxShowsWithItsCountersAndTheLastNormalPieceMakesItOpenable) {
    Boot();
    Start();
    WithGuests();
    // Two null guests are enough here, as the counter's total of 2 needs only GuestCount.
    guests->guests.resize(2);
    const auto& ui = *box->Box()->uiManager;
    EXPECT_FALSE(BoxShown());
    PlaceNormal(2);
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(box->CurrentState(), BoxState::Invisible);

    // The third piece is the one that brings the box out; two left it invisible.
    PlaceNormal(1);
    EXPECT_TRUE(BoxShown());
    EXPECT_EQ(box->CurrentState(), BoxState::Visible);
    EXPECT_EQ(ui.cargoCountText->GetText(), "3/10");
    EXPECT_TRUE(ui.cargoCountImages[0]->Enabled());
    EXPECT_FALSE(ui.cargoCountImages[1]->Enabled());
    EXPECT_EQ(ui.guestCountText->GetText(), "0/2");
    // The number is set before the event, because the counter takes its new value when the event
    // is raised.
    guests->invited = 1;
    guests->entered.Invoke();
    EXPECT_EQ(ui.guestCountText->GetText(), "1/2") << "a guest entering while the box shows";

    // A prime piece counts neither in the counter nor in the readiness.
    auto chest = At<DropZoneComponent::Data>(player, 7);
    chest->TakeCargo(supply->InstantiateCargo(*chest, -1), false, true);
    EXPECT_EQ(ui.cargoCountText->GetText(), "3/10");

    // 3 + 7 = 10 normal pieces. The prime chest placed above is not one of them.
    PlaceNormal(7);
    EXPECT_EQ(box->CurrentState(), BoxState::PartyReady);
    EXPECT_EQ(ui.cargoCountText->GetText(), "10/10");
    EXPECT_TRUE(ui.cargoCountImages[1]->Enabled());
    EXPECT_TRUE(box->Box()->openManager->popupDelayer->IsActive());
    EXPECT_TRUE(box->Box()->obtacle->Enabled());
    EXPECT_TRUE(Character()->arrowModule->Active());
    EXPECT_EQ(Character()->arrowModule->TargetPos(), box->Instance()->Position());
    EXPECT_EQ(PartyCompletions(), 0) << "the supply leaves the house's end to the box";
    guests->invited = 2;
    guests->entered.Invoke();
    EXPECT_EQ(ui.guestCountText->GetText(), "1/2") << "the counter stops once the box is ready";
}

// WithGuests is not called, so the level has no guest manager and the player is the only dancer.
TEST_F(PresentBoxParty, WithoutGuestsThePlayersDanceIsThePartyAndTheHouseEndsOnce) {
    Boot();
    Start();
    Character()->endingAnimations = engine::Array<int32_t>({0});
    // Opening before the box is ready is ignored.
    box->OnPresentBoxOpened(Character());
    EXPECT_EQ(box->CurrentState(), BoxState::Invisible);
    PlaceNormal(10);
    ASSERT_TRUE(OpenByStanding());
    EXPECT_FALSE(Character()->arrowModule->Active());
    ASSERT_TRUE(RunUntil(1.0f, [&] { return box->CurrentState() == BoxState::Partying; }))
        << "the party starts when the player dances";
    ASSERT_TRUE(RunUntil(3.0f, [&] { return box->CurrentState() == BoxState::Ended; }));
    EXPECT_FALSE(BoxShown());
    // This saved flag outlives the level, and the reload below depends on it.
    EXPECT_TRUE(Progress()->GetBool(box->SaveKey(), false));
    // rfind with a start position of 0 can match only at the very beginning, so a result of 0
    // means the key starts with "present_box".
    EXPECT_EQ(box->SaveKey().rfind("present_box", 0), 0u);
    EXPECT_EQ(PartyCompletions(), 1);
    const auto exit = HomeExitZone::HomeManager::Get(player)->homeExitZone;
    EXPECT_EQ(Character()->arrowModule->TargetPos(), exit->GetTransform()->Position());
    _world->Step(3);
    EXPECT_FALSE(Character()->IsBusy()) << "the dance ended with the party";

    // A house reloaded after its party never shows the box nor ends again.
    End(player);
    // Start replaces player, director, supply and box with those of the new level, so the checks
    // below look at the reloaded house.
    Start();
    _world->Step(3);
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(box->CurrentState(), BoxState::Invisible);
    EXPECT_EQ(PartyCompletions(), 1);
}

TEST_F(PresentBoxParty, GuestsThatCannotDanceDoNotHoldThePartyBack) {
    Boot();
    Start();
    WithGuests();
    // Off the floor: no walk reaches its dance point.
    const auto unreachable = Guest({0, 0, 200});
    // Cleared by someone else before its dance began.
    const auto cleared = Guest({0, 0, 200});
    // Not in the house yet: not invited.
    const auto away = Guest({1, 0, 1});
    away->character->GetGameObject()->SetActive(false);
    PlaceNormal(10);
    ASSERT_TRUE(OpenByStanding());
    EXPECT_FALSE(unreachable->header);
    EXPECT_FALSE(unreachable->interactions);
    EXPECT_TRUE(away->interactions);
    // Two of the three listed guests are awaited: the inactive one is left out, while both guests
    // off the floor count.
    EXPECT_EQ(box->Ending()->TotalCount(), 2);
    // Drops the guest's pending actions after it was counted, so the party has to write it off
    // without a dance.
    cleared->character->ClearActions();
    // Two seconds is less than the gather time limit, which the next test shows to be over four,
    // so it is not the limit that starts this party.
    ASSERT_TRUE(RunUntil(2.0f, [&] { return box->CurrentState() == BoxState::Partying; }));
    EXPECT_EQ(guests->cameraZooms, std::vector<float>{0.6f});
    ASSERT_TRUE(RunUntil(3.0f, [&] { return box->CurrentState() == BoxState::Ended; }));
    EXPECT_EQ(guests->cameraReleases, 1);
    EXPECT_EQ(PartyCompletions(), 1);
    // The update comes with the end of the guest's own dance, which may be later than the end of
    // the party, hence a separate wait.
    ASSERT_TRUE(RunUntil(2.0f, [&] { return unreachable->updates == 1; }));
    EXPECT_TRUE(unreachable->header) << "the header returns after the dance";
    EXPECT_EQ(cleared->updates, 0);
    EXPECT_EQ(away->updates, 0);
}

TEST_F(PresentBoxParty, AGuestThatNeverStartsDancingIsLeftBehindAfterTheGatherTimeLimit) {
    Boot();
    Start();
    WithGuests();
    const auto frozen = Guest({2, 0, 2});
    PlaceNormal(10);
    // Its character no longer steps its actions, so its dance never begins.
    frozen->character->SetEnabled(false);
    ASSERT_TRUE(OpenByStanding());
    // After 4 seconds the box still gathers, and it must move on within 3 more, which puts the
    // limit between about 4 and 7 seconds.
    _world->RunFor(4.0f);
    EXPECT_EQ(box->CurrentState(), BoxState::Gathering);
    ASSERT_TRUE(RunUntil(3.0f, [&] { return box->CurrentState() == BoxState::Partying; }));
    // The log line gives the number of dancers left behind, here the one frozen guest.
    EXPECT_TRUE(_log.Contains("without 1 dancer(s)"));
    ASSERT_TRUE(RunUntil(3.0f, [&] { return box->CurrentState() == BoxState::Ended; }));
    EXPECT_EQ(PartyCompletions(), 1);
}

}  // namespace
}  // namespace cargo_test
