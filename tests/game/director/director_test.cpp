// The house director: the player, camera and joystick it takes at the delayed start, the
// first-play camera routines (cargo-man watch, room show until the camera is still, arrow
// tutorial), the saved hint flags and placed-furniture count, the end of the normal furniture
// and the exit that opens the street through the screen flow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/sdk/call_log.h"
#include "game/cargo/box_drop_zone.h"
#include "game/cargo/cargo_man.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/cargo/pet.h"
#include "game/director/camera_and_controls_manager.h"
#include "game/director/home_exit_zone.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"
#include "game/rooms/room_manager.h"
#include "game/rooms/room_script.h"
#include "idle/items/item_pool.h"
#include "shell/economy/ui_money_extension.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using DirectorData = GameComponentIdleShopping::Data;
using DirectorCams = DirectorData::CameraAndControlsManager;
using DirectorPhase = DirectorCams::Phase;
using DirectorArrowState = DirectorCams::FirstArrowTutorialHandler::State;

/// The level numbers an analytics event was sent with, in order (the level index + 1).
std::vector<int> DirectorEventLevels(const std::string& name) {
    // Collects from the call log every "Event" whose first argument is the given name. The size
    // check comes before the arguments are read, so events without a second argument are skipped.
    // That argument must be numeric, since std::stoi throws otherwise.
    std::vector<int> levels;
    for (const auto& call : engine::sdk::CallLog::Calls("publisherAnalytics"))
        if (call.name == "Event" && call.arguments.size() > 1 && call.arguments[0] == name)
            levels.push_back(std::stoi(call.arguments[1]));
    return levels;
}

// Counts how often the director announces the start. A call with an empty character adds nothing,
// so it shows up in the tests as a start that is missing.
class DirectorProbeTutorial : public DirectorData::ITutorial {
public:
    int started = 0;
    void GameStarted(const engine::Ref<CharacterController>& c) override { started += c ? 1 : 0; }
};

// Fixture for the director tests. Start fills the members below from a freshly played house, and
// Replay ends that house and plays it again in the same context, so saved progress and the
// analytics log carry over. References taken from the director or player before a Replay belong to
// the old run and must be fetched anew.
class HouseDirector : public CargoContextTest {
protected:
    /// Plays the house with a main camera for its camera component.
    void Start(int frames = 3) {
        // Created only when there is no main camera yet, so a replay does not add a second one.
        if (!engine::Camera::Main()) {
            auto camera = engine::GameObject::Create("Main Camera");
            camera->SetTag("MainCamera");
            camera->AddComponent<engine::Camera>();
        }
        player = Play("levels/house", frames);
        director = GameComponentIdleShopping::Get(player);
        // A failed ASSERT returns from this helper only, not from the test that called it. The
        // supply and the box area below would then stay unset.
        ASSERT_TRUE(director);
        supply = CargoStackComponent::Get(player);
        normalArea = BoxDropZone::Manager::Get(player)->GetDropArea(CargoType::Normal);
    }
    void Replay() {
        End(player);
        Start();
    }
    engine::Ref<CharacterController> Character() const { return director->GetController(); }
    const std::shared_ptr<DirectorCams>& Manager() const { return director->CameraAndControls(); }
    /// The next normal piece, opened into the character's hands.
    /// Opens the next normal piece into the character's hands, as opening a box at home does.
    engine::Ref<CargoItem> OpenItem() {
        // Receives an output of InstantiateNextItem that this helper has no use for.
        bool root = false;
        const auto item =
            supply->InstantiateNextItem(CargoType::Normal, Character()->GetTransform(), root, 0);
        if (item)
            Character()->carryManager->ReplaceBoxWithItem(*Character(), item, engine::Vector3::One,
                                                          engine::Pose());
        // May be empty when the supply yields no piece. The hands are left alone in that case, and
        // callers that need the piece assert on it.
        return item;
    }
    /// Places every normal piece of the house.
    void PlaceAllNormal() {
        // Each pair is a zone key and its number of pieces, the root included: 4 + 4 + 1 + 1 = 10
        // pieces in all. The list has to match the zones of levels/house, or the end of the normal
        // furniture is not reached.
        for (const auto& [key, count] : {std::pair{3, 4}, {4, 4}, {5, 1}, {6, 1}}) {
            // Index -1 is the zone's root and the sub-items count from 0, so a count of 4 runs
            // through -1, 0, 1 and 2. The root goes in first because its sub-items belong to it.
            auto zone = At<DropZoneComponent::Data>(player, key);
            for (int32_t s = -1; s < count - 1; ++s)
                zone->TakeCargo(supply->InstantiateCargo(*zone, s), false, true);
        }
    }

    engine::Ref<BaseLevelPlayer<>> player;
    std::shared_ptr<DirectorData> director;
    std::shared_ptr<CargoStackComponent::Data> supply;
    engine::Ref<BoxDropZone> normalArea;
};

TEST_F(HouseDirector, TheDelayedStartTakesThePlayerCameraJoystickAndWallet) {
    Boot();
    Start();
    ASSERT_TRUE(Character());
    ASSERT_TRUE(director->Camera());
    EXPECT_EQ(director->Camera()->CameraToUpdate()->OrthographicSize(), 9.0f);
    ASSERT_TRUE(director->Controls());
    // The joystick hangs under the player, while its canvas is drawn through the main camera at a
    // fixed distance of 5.
    EXPECT_EQ(director->Controls()->GetTransform()->Parent(), player->GetTransform());
    EXPECT_EQ(director->Controls()->Canvas()->WorldCamera(), engine::Camera::Main());
    EXPECT_EQ(director->Controls()->Canvas()->PlaneDistance(), 5.0f);
    // Filled by TryGetMainWallet. It has to be the very wallet the character carries, so that what
    // the character earns and what the money display shows are one balance.
    engine::Ref<WalletComponent> wallet;
    ASSERT_TRUE(UIMoneyExtension::TryGetMainWallet(player, wallet));
    EXPECT_EQ(wallet, Character()->wallet);
    EXPECT_EQ(DirectorEventLevels("level_started").size(), 1u) << "a first play is reported";
}

TEST_F(HouseDirector, AFirstPlayWatchesTheCargoManUntilHisFirstDropThenTheJoystickSteers) {
    Boot();
    Start();
    EXPECT_EQ(Manager()->CurrentPhase(), DirectorPhase::CargoManWatch);
    EXPECT_TRUE(Manager()->IsCargoManTutorialRunning());
    const auto man = supply->GetCargoMan();
    // Gives the camera three seconds to catch up with the cargo man before its position is judged.
    _world->RunFor(3.0f);
    // Taking the camera's configured offset away from its position leaves the point it follows.
    // Exactly on target, the difference to the cargo man would be zero; the margin of 2.5 allows
    // for easing behind a man who keeps moving.
    const engine::Vector3 watched = director->Camera()->CurrentCameraPose().position -
                                    director->Camera()->data->offset.position;
    EXPECT_LT((watched - man->GetTransform()->Position()).Magnitude(), 2.5f)
        << "the camera follows the cargo man";
    // Two signs are accepted: the man has finished a trip and is idle, or the phase is Standard
    // when the wait gives up. Either way the next lines require the Standard phase, so the looser
    // wait does not weaken the result.
    ASSERT_TRUE(RunUntil(20.0f, [&] { return man->TripCount() > 0 && !man->Busy(); }) ||
                Manager()->CurrentPhase() == DirectorPhase::Standard);
    EXPECT_EQ(Manager()->CurrentPhase(), DirectorPhase::Standard);
    EXPECT_FALSE(Manager()->IsCargoManTutorialRunning());

    // The camera looks along +x: pushing the stick up, however little, walks along +x at full
    // speed.
    director->Camera()->data->offset =
        engine::Pose(engine::Vector3(-6, 8, 0), engine::Quaternion::Euler(30, 90, 0));
    // Jumps to the new offset at once. Otherwise the camera would still be easing towards its new
    // heading while the stick is read against it.
    director->Camera()->TeleportToTarget();
    // The stick is pushed straight up by 0.2. A yaw of 90 degrees turns forward from +z to +x, the
    // pitch of 30 degrees must not leak into y, and the length is raised from 0.2 to 1, which
    // gives (1, 0, 0).
    director->Controls()->SetAxis(engine::Vector2(0.0f, 0.2f));
    _world->Step(2);
    const engine::Vector3 input = Character()->Input();
    EXPECT_NEAR(input.x, 1.0f, 1e-3f);
    EXPECT_NEAR(input.y, 0.0f, 1e-3f);
    EXPECT_NEAR(input.z, 0.0f, 1e-3f);
    director->SetCameraOffset(3);
    // An offset of 3 arrives as 1.5, half of the value passed in.
    EXPECT_FLOAT_EQ(Manager()->OffsetY(), 1.5f);
}

TEST_F(HouseDirector, AReplayStartsTheStandardCameraAtOnceWithoutWatchArrowOrLevelStart) {
    Boot();
    Start();
    // The save written by the first run is still there, and that is what marks the second run as a
    // replay.
    Replay();
    EXPECT_EQ(Manager()->CurrentPhase(), DirectorPhase::Standard);
    // A replay makes no arrow tutorial at all, and the director reports a missing tutorial as
    // finished. Code that waits for the end of the tutorial therefore does not hang on a replay.
    EXPECT_FALSE(Manager()->ArrowTutorial());
    EXPECT_TRUE(director->IsArrowTutorialFinished());
    // The call log spans both runs, so the single entry is the one from the first play.
    EXPECT_EQ(DirectorEventLevels("level_started").size(), 1u) << "only the first play";
}

TEST_F(HouseDirector, TheFirstOpenedBoxShowsItsRoomUntilTheCameraIsStillThenControlReturns) {
    Boot();
    Start();
    // The room show is tried from the Standard phase, so the cargo-man watch has to run out first.
    ASSERT_TRUE(
        RunUntil(20.0f, [&] { return Manager()->CurrentPhase() == DirectorPhase::Standard; }));
    const auto item = OpenItem();
    ASSERT_TRUE(item);
    // OpenItem only puts the piece into the hands; the event that announces an opened box is
    // raised here explicitly.
    Character()->onBoxOpened.Invoke(Character());
    EXPECT_EQ(Manager()->CurrentPhase(), DirectorPhase::RoomShow);
    // Walking is held by counted requests. The show adds one and must give it back, because a
    // request left over would keep the player standing for good.
    EXPECT_EQ(Character()->StopWalkRequestCount(), 1) << "the player stands while shown";
    const auto room = At<RoomSpawnerComponent::Data>(player, 1);
    EXPECT_EQ(Manager()->RoomToDisplay(), room->Room());

    // Starts above any distance in the level, so the first sample replaces it.
    float nearest = 1e9f;
    // The distance is sampled inside the wait because the show is over when the wait ends, and by
    // then the camera may already be on its way back to the player. Keeping the smallest value
    // proves that it got there in between.
    ASSERT_TRUE(RunUntil(30.0f, [&] {
        const engine::Vector3 to = director->Camera()->CurrentCameraPose().position -
                                   director->Camera()->data->offset.position -
                                   room->Room()->GetTransform()->Position();
        nearest = std::min(nearest, to.Magnitude());
        return Manager()->CurrentPhase() == DirectorPhase::Standard;
    }));
    EXPECT_LT(nearest, 0.5f) << "the camera reached the room";
    EXPECT_EQ(Character()->StopWalkRequestCount(), 0);
    EXPECT_EQ(Character()->onBoxOpened.Count(), 1u) << "only the first opening shows a room";
}

// Walks the tutorial through its states in order: DropZone, CarryingBox, GoingToDrop,
// WaitingForMoney, then finished. The tutorial follows what the character holds, so every act is
// followed by a world step before the state is read.
TEST_F(HouseDirector, TheArrowLeadsFromTheBoxAreaToTheDropZoneAndToTheRoomsMoney) {
    Boot();
    Start();
    const auto& arrow = *Character()->arrowModule;
    ASSERT_TRUE(Manager()->ArrowTutorial());
    // A plain reference into what the manager holds. The end of the tutorial is therefore asked of
    // the director, not of this reference.
    const auto& tutorial = *Manager()->ArrowTutorial();
    // In this state the arrow points at the area where boxes arrive, not at a furniture slot,
    // since nothing is carried yet.
    EXPECT_EQ(tutorial.CurrentState(), DirectorArrowState::DropZone);
    EXPECT_TRUE(arrow.Active());
    EXPECT_EQ(arrow.TargetPos(), normalArea->GetTransform()->Position());
    EXPECT_FALSE(director->IsArrowTutorialFinished());

    // The area starts without boxes; the cargo man has to deliver the first one.
    ASSERT_TRUE(RunUntil(20.0f, [&] { return normalArea->BoxCount() > 0; }));
    const auto box = normalArea->Boxes().front();
    // The box leaves the area before the character takes it, so it is never held in two places.
    ASSERT_TRUE(normalArea->TryRemoveBox(box));
    Character()->carryManager->Take(*Character(), box);
    _world->Step();
    EXPECT_EQ(tutorial.CurrentState(), DirectorArrowState::CarryingBox);
    ASSERT_TRUE(tutorial.TargetZone());
    // While the box is still closed, the arrow aims at the position stored in the zone's data.
    EXPECT_EQ(arrow.TargetPos(), tutorial.TargetZone()->position);

    const auto item = OpenItem();
    _world->Step();
    EXPECT_EQ(tutorial.CurrentState(), DirectorArrowState::GoingToDrop);
    ASSERT_TRUE(tutorial.TargetZone()->CanTakeCargo(item))
        << "the arrow leads where the piece goes";
    // A zone that has a live instance is pointed at where the instance stands; one without falls
    // back to the position in its data. The expected target is worked out the same way.
    const auto zoneAt = tutorial.TargetZone()->Instance()
                            ? tutorial.TargetZone()->Instance()->Position()
                            : tutorial.TargetZone()->position;
    EXPECT_EQ(arrow.TargetPos(), zoneAt);
    // The hands let go of the piece before the zone takes it, in the same order as with the box
    // above.
    ASSERT_EQ(Character()->carryManager->ReleaseItem(*Character()), item);
    tutorial.TargetZone()->TakeCargo(item, false, true);
    _world->Step();
    EXPECT_EQ(tutorial.CurrentState(), DirectorArrowState::WaitingForMoney);
    const auto& updater =
        At<RoomSpawnerComponent::Data>(player, 1)->Room()->upgradeModule->incomeUpdater;
    ASSERT_TRUE(updater);
    ASSERT_TRUE(updater->stack);
    ASSERT_TRUE(Character()->wallet);
    // The arrow shows while the room's stack holds money, and collecting any money ends it.
    ASSERT_TRUE(RunUntil(10.0f, [&] { return updater->stack->GetTotalMoney() > 0; }));
    // The wait ends as soon as the stack holds money; one more step lets the tutorial notice it
    // and show the arrow.
    _world->Step();
    EXPECT_TRUE(arrow.Active());
    EXPECT_EQ(arrow.TargetPos(), updater->GetTransform()->Position());
    bool mismatch = false;
    // The cluster is built on the wallet's own money units so that the two match. The coin goes
    // straight into the wallet and leaves the room's stack untouched, which shows that a gain in
    // the wallet is enough to end the tutorial.
    ItemCluster coin(Character()->wallet->moneyUnits);
    coin.items.Add({0, 1});
    Character()->wallet->Add(coin, mismatch);
    _world->Step();
    EXPECT_TRUE(director->IsArrowTutorialFinished());
    EXPECT_FALSE(arrow.Active());
}

TEST_F(HouseDirector, TheRightRoomHintShowsOnceEverAndHidesAtThePlacement) {
    Boot();
    Start();
    // Raises the event for entering room 1 and tells whether the hint is visible afterwards. It
    // looks the character and the room up on each call, so it still works after Replay has
    // replaced them.
    auto enter = [&] {
        Character()->onEnterRightRoom.Invoke(Character(),
                                             At<RoomSpawnerComponent::Data>(player, 1)->Room());
        return Character()->findDropAreaText.root->GetGameObject()->ActiveSelf();
    };
    const auto item = OpenItem();
    ASSERT_TRUE(item);
    // The hint names the piece by this text, hence "Bring the crate to its room" below.
    item->optionalTutorialName = "crate";
    EXPECT_TRUE(enter());
    EXPECT_EQ(Character()->findDropAreaText.text->GetText(), "Bring the crate to its room");
    // The shown hints are kept as bits of one saved number. RightRoomEntered is the bit worth 4
    // and the only one set so far.
    EXPECT_EQ(Progress()->GetInt("ob_tutorials", 0), 4);
    Character()->onItemPlaced.Invoke(Character());
    EXPECT_FALSE(Character()->findDropAreaText.root->GetGameObject()->ActiveSelf());

    Replay();
    OpenItem();
    EXPECT_FALSE(enter()) << "shown once in the life of the save";
    // Adding a hint answers whether it was new. This one is refused because its bit came back with
    // the save, while ItemTaken is accepted and adds its own bit: 4 + 2 = 6.
    EXPECT_FALSE(Manager()->TryAddTutorialType(DirectorData::TutorialType::RightRoomEntered));
    EXPECT_TRUE(Manager()->TryAddTutorialType(DirectorData::TutorialType::ItemTaken));
    EXPECT_EQ(Progress()->GetInt("ob_tutorials", 0), 6);
}

TEST_F(HouseDirector, ThePlacedFurnitureCountRunsOverHousesAndRuns) {
    Boot();
    Start();
    Character()->onBoxOpened.Invoke(Character());
    Character()->onItemPlaced.Invoke(Character());
    Character()->onItemPlaced.Invoke(Character());
    EXPECT_EQ(Progress()->GetInt("plcdCrgCnt", 0), 2);
    // Set before Replay, so the new run has to continue from the stored 9 instead of starting
    // over.
    Progress()->SetInt("plcdCrgCnt", 9);
    Replay();
    Character()->onBoxOpened.Invoke(Character());
    Character()->onItemPlaced.Invoke(Character());
    EXPECT_EQ(Progress()->GetInt("plcdCrgCnt", 0), 10);
    // Sent level numbers are the level index + 1.
    EXPECT_EQ(DirectorEventLevels("furniture_opened"), (std::vector<int>{2, 11}));
    // Placing raises the count first and then reports it: 1, 2 and 10 are sent as 2, 3 and 11. An
    // opening and the placement that follows it thus carry the same number.
    EXPECT_EQ(DirectorEventLevels("furniture_placed"), (std::vector<int>{2, 3, 11}));
}

TEST_F(HouseDirector, TheLastNormalPiecePointsToTheExitAndReportsSuccessEachTime) {
    Boot();
    Start();
    // Nothing calls the director here; placing the last normal piece is itself what sets the arrow
    // and sends the event.
    PlaceAllNormal();
    const auto& arrow = *Character()->arrowModule;
    const auto exit = HomeExitZone::HomeManager::Get(player)->homeExitZone;
    ASSERT_TRUE(exit);
    EXPECT_TRUE(arrow.Active());
    EXPECT_EQ(arrow.TargetPos(), exit->GetTransform()->Position());
    EXPECT_TRUE(arrow.textTransform->GetGameObject()->ActiveSelf()) << "with the house text";
    EXPECT_EQ(DirectorEventLevels("level_completed").size(), 1u);
    // There is no once-only guard on this call: every call sends another "level_completed".
    director->AllBasicCargosPlaced();
    EXPECT_EQ(DirectorEventLevels("level_completed").size(), 2u);
}

TEST_F(HouseDirector, TheExitAsksTheFlowForTheStreetOnlyWhenTheCatalogueHoldsIt) {
    Boot();
    Start();
    // The player's own character is asked for; another one is ignored.
    auto stranger = engine::GameObject::Create("stranger")->AddComponent<CharacterController>();
    EXPECT_FALSE(director->CharacterIsOnExit(stranger));

    // An id the catalogue lacks. The request must fail before it has any effect, so the flow stays
    // idle and no advert is shown.
    context->startLevelOverride = ALevelSet::ID::New(5, 0);
    // Cleared so that the message checked below can only come from this request.
    _log.Clear();
    EXPECT_FALSE(director->CharacterIsOnExit(Character()));
    EXPECT_TRUE(_log.Contains("which the catalogue does not hold"));
    EXPECT_FALSE(flow->IsBusy());
    EXPECT_TRUE(adverts->interstitials.empty());

    // Walking into the exit zone opens the held street level, then the advert shows.
    context->startLevelOverride = ALevelSet::ID::New(0, 1);
    const auto exit = HomeExitZone::HomeManager::Get(player)->homeExitZone;
    // The character is only moved onto the zone. The exit has to notice it while the world runs,
    // hence the wait instead of a direct call.
    Character()->GetTransform()->SetPosition(exit->GetTransform()->Position());
    ASSERT_TRUE(RunUntil(2.0f, [&] { return !adverts->interstitials.empty(); }));
    EXPECT_EQ(adverts->interstitials, (std::vector<std::string>{"exit_home"}));
    // The street is already requested by the time the advert is seen, so showing the advert does
    // not hold up or replace the change of level.
    EXPECT_EQ(flow->NextId(), ALevelSet::ID::New(0, 1));
    EXPECT_FALSE(director->CharacterIsOnExit(Character())) << "refused while the flow is busy";
    // A refused request must not show an advert either, or standing in the zone would bring up one
    // after another.
    EXPECT_EQ(adverts->interstitials.size(), 1u);
}

TEST_F(HouseDirector, TutorialsStartWithTheCharacterOnceWhenEverTheyRegister) {
    Boot();
    // Zero frames leave the house loaded with its delayed start still to come.
    Start(0);
    const auto early = std::make_shared<DirectorProbeTutorial>();
    // Noted now because the character exists a few steps later. The check at the end confirms that
    // the early registration really was early.
    const bool beforeStart = !Character();
    director->RegisterTutorial(early);
    _world->Step(3);
    EXPECT_EQ(early->started, 1);
    const auto late = std::make_shared<DirectorProbeTutorial>();
    director->RegisterTutorial(late);
    // Read without a step in between: once the character is there, registering announces the start
    // at once.
    EXPECT_EQ(late->started, 1);
    _world->Step(3);
    // Further steps must not announce it again to either tutorial, so the sum stays at one each.
    EXPECT_EQ(early->started + late->started, 2);
    EXPECT_TRUE(beforeStart) << "the first tutorial was registered before the delayed start";
}

TEST_F(HouseDirector, SpawningNoPetDoesNothing) {
    Boot();
    Start();
    const auto before = player->GetTransform()->ChildCount();
    director->SpawnPet(0, true);
    // The flag selects the kind: true spawns from the cat templates, false from the dog templates.
    // An empty template list has to be harmless whatever the count.
    director->SpawnPet(3, false);  // no dog templates
    EXPECT_EQ(player->GetTransform()->ChildCount(), before);
}

TEST_F(HouseDirector, SpawnedPetsArePlacedAtThePlayerAndServeItsPrompt) {
    Boot();
    Start();
    auto res = engine::GameObject::Create("cat");
    const auto cat = res->AddComponent<Pet>();
    // A single template serves for both pets, so the spawn has to work with fewer templates than
    // pets.
    director->catPrefabs = engine::Array<engine::Ref<engine::Transform>>({res->GetTransform()});
    // Away from the origin, so a pet left at a default position would fail the check.
    Character()->GetTransform()->SetPosition(engine::Vector3(2, 0, 1));
    director->SpawnPet(2, true);
    int placed = 0;
    for (const auto& pet : engine::Object::FindObjectsOfType<Pet>()) {
        // The template is a Pet in the scene as well and is found by the same search; only its
        // copies are counted.
        if (pet == cat) continue;
        EXPECT_EQ(pet->GetTransform()->Parent(), player->GetTransform());
        EXPECT_EQ(pet->GetTransform()->Position(), engine::Vector3(2, 0, 1));
        EXPECT_TRUE(pet->actionDelayer && pet->actionDelayer->IsActive())
            << "placed for the player";
        ++placed;
    }
    EXPECT_EQ(placed, 2);
    // The template itself must stay inactive, since placing applies to the copies.
    EXPECT_FALSE(cat->actionDelayer && cat->actionDelayer->IsActive());
}

}  // namespace
}  // namespace cargo_test
