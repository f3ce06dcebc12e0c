// The cargo game's debug pages on a running first house: the carry capacity, the guide arrow,
// the automatic cargo cycle, the cargo man's limits, pets, the money stack and the physics mode;
// every page doing nothing where no house runs; and the capture scripts' fall trigger.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../debug_fixture.h"
#include "debug/capture/cpi_anim_with_behaviours.h"
#include "debug/cargo/debug_menu_arrow.h"
#include "debug/cargo/debug_menu_auto_cargo.h"
#include "debug/cargo/debug_menu_cargo_man.h"
#include "debug/cargo/debug_menu_money_stack.h"
#include "debug/cargo/debug_menu_pet.h"
#include "debug/cargo/debug_menu_physic_mode.h"
#include "debug/cargo/debug_menu_player_cargo.h"
#include "debug/menu/debug_settings.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/render/camera.h"
#include "engine/sdk/simulated_services.h"
#include "foundation/serialization/base_game_progress.h"
#include "game/cargo/box_drop_zone.h"
#include "game/cargo/cargo_level.h"
#include "game/cargo/cargo_man.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/cargo/pet.h"
#include "game/context/cargo_game_context.h"
#include "game/director/game_component_idle_shopping.h"
#include "game/dropzones/drop_zone_component.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"
#include "game/player/debug_mode_physic.h"
#include "idle/stacks/grid_item_stack.h"
#include "services/analytics/ad_manager_interface.h"
#include "shell/flow/menu_manager.h"
#include "tests/engine/cargo_scene_boot.h"

namespace debug_test {
namespace {

/// Shows no advert and answers every interstitial request.
class QuietAdverts : public engine::Behaviour, public IAdManager {
public:
    // Stays true because the setter below ignores its argument.
    bool IsAdsActive() const override { return true; }
    void SetIsAdsActive(bool) override {}
    bool IsInterstitialAvailable() override { return true; }
    // The callback is dropped, so nothing that waits for the advert's state is told of one.
    void ShowInterstitial(InterstitialStateChange, const std::string&) override {}
    bool ShowRewarded(engine::Action<>, RewardedFinish, const std::string&) override {
        // Refuses the rewarded advert without calling either callback.
        return false;
    }
    REFLECT_DERIVED(debug_test::QuietAdverts, engine::Behaviour)
};

/// The first house of the cargo game, booted from the scene that carries the debug menu, with
/// the menu's cargo pages at hand. The player is walked through the director's joystick.
class HouseDebugPages : public testing_support::CargoSceneTest {
protected:
    // Switched on in the constructor, before Start loads the scene that carries the debug menu.
    HouseDebugPages() : CargoSceneTest("debug_cargo_test") { DebugSettings::SetEnabled(true); }

    // Brings the house up in the order the parts depend on: context, adverts, level, then the
    // objects looked up through the level's player. The pages are found last and must all exist
    // before a test goes on.
    void Start() {
        // A fatal assertion leaves only the function it stands in, so the wrapper is needed to end
        // Start as well.
        ASSERT_NO_FATAL_FAILURE(LoadContext("scenes/CargoDebug"));
        // Needs the loaded context, and comes before OpenLevel so that the house never runs with
        // another advert manager set here.
        context->adManager = context->GetGameObject()->AddComponent<QuietAdverts>();
        ASSERT_NO_FATAL_FAILURE(OpenLevel());
        director = GameComponentIdleShopping::Get(player);
        ASSERT_TRUE(director && director->GetController());
        chr = director->GetController();
        carry = chr->carryManager;
        normalArea = BoxDropZone::Manager::Get(player)->GetDropArea(CargoType::Normal);
        ASSERT_TRUE(normalArea);
        playerCargo = Page<DebugMenuPlayerCargo>();
        arrow = Page<DebugMenuArrow>();
        autoCargo = Page<DebugMenuAutoCargo>();
        ASSERT_TRUE(playerCargo && arrow && autoCargo);
    }
    template <class T>
    engine::Ref<T> Page() const {
        const auto found = engine::Object::FindObjectsOfType<T>();
        // Null for no page and also for several, so a doubled page fails the caller's check
        // instead of one being picked at random.
        return found.size() == 1 ? found.front() : nullptr;
    }
    /// Runs until the area holds `count` boxes at rest (at most `seconds`).
    void WaitForBoxes(int32_t count, float seconds) {
        for (float t = 0; t < seconds && normalArea->BoxCount() < count; t += _world->FrameTime())
            _world->Step();
        ASSERT_GE(normalArea->BoxCount(), count);
        // The count is reached while the last box may still be moving; the extra seconds let it
        // settle.
        _world->RunFor(3.0f);
    }
    void Steer(const engine::Vector3& direction) override { SteerByJoystick(*director, direction); }
    /// Walks towards `target` on the ground until within `near` or `done`; whether it got there.
    bool WalkTo(const engine::Vector3& target, float near = 1.2f, float seconds = 20.0f,
                const std::function<bool()>& done = nullptr) {
        return WalkOnGround(target, near, seconds, done);
    }
    /// Takes boxes from the area until `count` are carried, stepping aside and back to the next
    /// box after each take as a player does; the number carried in the end.
    int32_t TakeBoxes(int32_t count) {
        // `count` is the total in hand, not the number to add: with one box carried, TakeBoxes(2)
        // takes one more. Three tries are allowed per box, so nine for three, and a failed take
        // cannot loop for ever.
        for (int attempt = 0; attempt < 3 * count && carry->CurrentBoxCount() < count; ++attempt) {
            // Guards the front() below, which needs a box in the area.
            if (normalArea->BoxCount() == 0) break;
            Steer({0, 0, -1});
            _world->Step(3);
            if (!WalkTo(normalArea->Boxes().front()->GetTransform()->Position())) break;
            const int32_t before = carry->CurrentBoxCount();
            // Waits until the number changes or five seconds pass; without a change the outer loop
            // spends another try.
            for (float t = 0; t < 5 && carry->CurrentBoxCount() == before; t += _world->FrameTime())
                _world->Step();
            _world->RunFor(0.5f);  // the take action ends
        }
        return carry->CurrentBoxCount();
    }

    std::shared_ptr<GameComponentIdleShopping::Data> director;
    std::shared_ptr<CharacterController::CarryManager> carry;
    engine::Ref<BoxDropZone> normalArea;
    engine::Ref<DebugMenuPlayerCargo> playerCargo;
    engine::Ref<DebugMenuArrow> arrow;
    engine::Ref<DebugMenuAutoCargo> autoCargo;
};

// Drives the page as a user would, by text and button, and checks both things it changes: the
// stack's limit and the delay between takes.
TEST_F(HouseDebugPages, CapacityThreeCarriesThreeBoxesAndOneOrLessRestoresOneBox) {
    Start();
    // Kept from before the first press, which replaces it. The assertion makes sure that the two
    // delays differ, as otherwise the checks below could not tell them apart.
    const float normalDelay = carry->boxTakeDelay;
    ASSERT_GT(normalDelay, DebugModePhysic::kFastTakeDelay);
    playerCargo->inputField->SetText("3");
    playerCargo->button->onClick.Invoke();
    EXPECT_EQ(carry->carryStack->maxCount, 3);
    EXPECT_FLOAT_EQ(carry->boxTakeDelay, DebugModePhysic::kFastTakeDelay);
    WaitForBoxes(3, 30.0f);
    EXPECT_EQ(TakeBoxes(3), 3) << "three boxes in hand";
    EXPECT_TRUE(carry->IsMultipleBoxCarryMethod());

    // 1, 0 and a negative capacity all leave one box and the normal delay.
    for (const char* text : {"1", "0", "-4"}) {
        // Raises the capacity again before each low value. Without this the second and third texts
        // would pass on the 1 left by the first.
        playerCargo->inputField->SetText("5");
        playerCargo->button->onClick.Invoke();
        ASSERT_EQ(carry->carryStack->maxCount, 5);
        playerCargo->inputField->SetText(text);
        playerCargo->button->onClick.Invoke();
        EXPECT_EQ(carry->carryStack->maxCount, 1) << text;
        EXPECT_EQ(playerCargo->PlayerStackAmount(), 1) << text;
        EXPECT_FLOAT_EQ(carry->boxTakeDelay, normalDelay) << text;
    }
    // A text that is no number keeps the last amount.
    playerCargo->inputField->SetText("three");
    // The last amount is the 1 that "-4" was raised to.
    EXPECT_EQ(playerCargo->PlayerStackAmount(), 1);
}

// Compares the arrow with the place the supply itself selects next, so the test depends on no
// fixed position in the house.
TEST_F(HouseDebugPages, TheArrowPointsAtTheNextPlaceAfterATakeAndHidesAtOnceWhenOff) {
    Start();
    arrow->toggle->SetIsOn(true);
    arrow->toggle->SetIsOn(false);
    arrow->toggle->SetIsOn(true);  // switched on twice: one listener
    WaitForBoxes(1, 30.0f);
    // Asked before the take, because taking the box may change what the supply selects.
    const auto supply = CargoStackComponent::Get(player);
    bool root = false;
    CargoTracker::Item next;
    ASSERT_TRUE(supply->TrySelectNextItem(CargoType::Normal, root, next) && next.item);
    const engine::Vector3 place =
        next.item->Instance() ? next.item->Instance()->Position() : next.item->position;
    ASSERT_EQ(TakeBoxes(1), 1);
    _world->RunFor(0.5f);
    EXPECT_TRUE(chr->arrowModule->Active());
    EXPECT_EQ(chr->arrowModule->TargetPos(), place);
    arrow->toggle->SetIsOn(false);
    // No step lies between the switch and this check, so the arrow must be hidden by the toggle
    // itself and not by a later tick.
    EXPECT_FALSE(chr->arrowModule->Active()) << "hidden in the same frame";

    arrow->cameraSlider->SetValue(12.0f);
    // The slider's value is the camera's orthographic size, with no conversion between them.
    EXPECT_FLOAT_EQ(engine::Camera::Main()->OrthographicSize(), 12.0f);
}

// Follows one cycle from the press to the placed piece. The button has to stay disabled even after
// the cycle ends, because the opened piece is still in the player's hands.
TEST_F(HouseDebugPages, TheAutoCargoButtonStaysDisabledUntilThePieceIsPlaced) {
    Start();
    WaitForBoxes(1, 30.0f);
    // Standing in the area once gives the cycle its box area.
    ASSERT_TRUE(WalkTo(normalArea->GetTransform()->Position(), 0.5f));
    _world->RunFor(0.2f);
    // Leaves the area again, so the cycle starts with the player outside and has to use the area
    // noted before.
    ASSERT_TRUE(WalkTo(normalArea->GetTransform()->Position() + engine::Vector3(0, 0, -4), 0.5f));
    autoCargo->button->onClick.Invoke();
    EXPECT_FALSE(autoCargo->button->Interactable());
    // Ends as soon as a piece is in hand; the assertion after it tells that from running out of
    // time.
    for (float t = 0; t < 10 && !carry->CurrentItem(); t += _world->FrameTime()) _world->Step();
    const engine::Ref<CargoItem> item = carry->CurrentItem();
    ASSERT_TRUE(item) << "the cycle took and opened a box";
    _world->RunFor(2.5f);  // the cycle ends
    // The player is free again here, yet the button waits for the piece to be placed.
    EXPECT_FALSE(autoCargo->button->Interactable());
    EXPECT_FALSE(chr->IsBusy());
    const auto zone = Accepting(item);
    ASSERT_TRUE(zone);
    // The walk may also end early, since the player becomes busy when the placing begins, possibly
    // before coming within 0.3 of the zone.
    ASSERT_TRUE(WalkTo(zone->DropZoneInstance()->GetTransform()->Position(), 0.3f, 20.0f,
                       [&] { return chr->IsBusy(); }));
    for (float t = 0; t < 5 && zone->PlacedItem() != item; t += _world->FrameTime()) _world->Step();
    ASSERT_EQ(zone->PlacedItem(), item);
    _world->RunFor(0.5f);  // the placing ends
    EXPECT_TRUE(autoCargo->button->Interactable());
    // A second press starts the next cycle and adds no second listener.
    const size_t listeners = chr->onItemPlaced.Count();
    autoCargo->button->onClick.Invoke();
    EXPECT_EQ(chr->onItemPlaced.Count(), listeners) << "one listener however many presses";
}

// Runs the remaining pages on one house. Each check compares with a value read beforehand where
// the house brings its own.
TEST_F(HouseDebugPages, CargoManPetsMoneyStackAndPhysicsModeActOnTheHouse) {
    Start();
    const auto man = CargoStackComponent::Get(player)->GetCargoMan();
    ASSERT_TRUE(man);
    // Both are read before the press, which changes them.
    const int32_t areaLimit = man->maxNormalCargoCountInDropZone;
    const int32_t left = man->LeftCounts()[CargoType::Normal];
    const auto cargoMan = Page<DebugMenuCargoMan>();
    cargoMan->inputField->SetText("2");
    cargoMan->button->onClick.Invoke();
    EXPECT_EQ(man->maxNormalCarryCount, 2);
    // The typed amount is added to the area's limit, while the carry count is replaced by it. With
    // a limit of 4 and 1 left, typing 2 would give a limit of 6 and 1 + 6 = 7 left.
    EXPECT_EQ(man->maxNormalCargoCountInDropZone, areaLimit + 2);
    EXPECT_EQ(man->LeftCounts()[CargoType::Normal], left + areaLimit + 2);

    const auto pets = Page<DebugMenuPet>();
    // The house may own pets already, so only the growth counts: one cat and two dogs make three.
    const size_t before = engine::Object::FindObjectsOfType<Pet>().size();
    pets->catButton->onClick.Invoke();  // none typed: one
    pets->inputField->SetText("2");
    pets->dogButton->onClick.Invoke();
    _world->Step();
    EXPECT_EQ(engine::Object::FindObjectsOfType<Pet>().size(), before + 3);

    const auto physic = DebugModePhysic::Manager::Get(player)->debugModePhysic;
    ASSERT_TRUE(physic && physic->MoneyWalletStack());
    Page<DebugMenuMoneyStack>()->toggle->SetIsOn(true);
    EXPECT_TRUE(physic->MoneyWalletStack()->ActiveSelf());
    Page<DebugMenuMoneyStack>()->toggle->SetIsOn(false);
    EXPECT_FALSE(physic->MoneyWalletStack()->ActiveSelf());

    Page<DebugMenuPhysicMode>()->toggle->SetIsOn(true);
    // The switch is written to the level's progress, while the mode in use stays as it was.
    EXPECT_TRUE(CargoLevel::Progress(*player)->GetBool(DebugModePhysic::c_saveKey, false));
    EXPECT_FALSE(physic->IsPhysic()) << "the running house keeps its mode";
}

// Springs the same trap twice, first with one box and then with two, so that the number carried is
// what decides the fall.
TEST_F(HouseDebugPages, TheFallTriggerTripsOnlyAPlayerCarryingSeveralBoxes) {
    Start();
    WaitForBoxes(2, 30.0f);
    const auto trap = engine::GameObject::Create("Trap")->AddComponent<CpiAnimWithBehaviours>();
    trap->boxPrefab = engine::AssetDatabase::Load<engine::Transform>("templates/cargo/box");
    const auto trigger = trap->GetGameObject()->AddComponent<engine::BoxCollider>();
    trigger->SetIsTrigger(true);
    // Parked far below the house, where the player cannot touch it until a test springs it.
    trap->GetTransform()->SetPosition({0, -50, 0});
    // Moves the trap onto the player for two steps, so that the physics notices the overlap, and
    // away again, so that the next spring counts as a new entry.
    const auto spring = [&] {
        trap->GetTransform()->SetPosition(chr->GetTransform()->Position());
        _world->Step(2);
        trap->GetTransform()->SetPosition({0, -50, 0});
        _world->Step();
    };
    ASSERT_EQ(TakeBoxes(1), 1);
    // A count and not a flag: others may hold the walk too, so the fall is seen as one request
    // more.
    const int32_t holds = chr->StopWalkRequestCount();
    spring();
    EXPECT_EQ(chr->StopWalkRequestCount(), holds) << "one box: no fall";

    // The capacity has to be raised first, as a fall needs several boxes in hand.
    playerCargo->inputField->SetText("3");
    playerCargo->button->onClick.Invoke();
    ASSERT_EQ(TakeBoxes(2), 2);
    // Counted after the take, so the two that are added can only come from the fall, one for each
    // carried box.
    const size_t boxes = engine::Object::FindObjectsOfType<BoxControlScript>().size();
    spring();
    EXPECT_EQ(chr->StopWalkRequestCount(), holds + 1);
    // Looks in the middle of the fall; 1.5 seconds later the player must be enabled again and the
    // extra walk request given back.
    _world->RunFor(0.2f);
    EXPECT_FALSE(chr->Enabled()) << "down while the boxes fly";
    EXPECT_EQ(engine::Object::FindObjectsOfType<BoxControlScript>().size(), boxes + 2);
    _world->RunFor(1.5f);
    EXPECT_TRUE(chr->Enabled());
    EXPECT_EQ(chr->StopWalkRequestCount(), holds) << "walking again";
}

// The sample's debug menu outside the cargo game: its level has no house.
using CargoPagesWithoutAHouse = DebugMenuTest;

TEST_F(CargoPagesWithoutAHouse, EveryActionDoesNothing) {
    Boot();
    ASSERT_TRUE(menu);
    // Waits for a running level, so the pages do find a player and stop only at the lack of a
    // house.
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(flow->CurrentPlayer()); }));
    const auto playerCargo = Find<DebugMenuPlayerCargo>("Pages/Player Cargo");
    const auto arrow = Find<DebugMenuArrow>("Pages/Arrow");
    const auto autoCargo = Find<DebugMenuAutoCargo>("Pages/Auto Cargo");
    const auto cargoMan = Find<DebugMenuCargoMan>("Pages/Cargo Man");
    const auto pets = Find<DebugMenuPet>("Pages/Pets");
    const auto money = Find<DebugMenuMoneyStack>("Pages/Money Stack");
    const auto physic = Find<DebugMenuPhysicMode>("Pages/Physic Mode");
    ASSERT_TRUE(playerCargo && arrow && autoCargo && cargoMan && pets && money && physic);
    // The same pages with no menu at all.
    const auto bare = engine::GameObject::Create("bare");
    const auto barePlayerCargo = bare->AddComponent<DebugMenuPlayerCargo>();
    // These pages have no widgets assigned, so their methods are called directly below.
    const auto bareAutoCargo = bare->AddComponent<DebugMenuAutoCargo>();
    // The steps belong inside as well, so that work the pages put off to a later frame is covered.
    EXPECT_NO_THROW({
        playerCargo->inputField->SetText("3");
        playerCargo->button->onClick.Invoke();
        arrow->toggle->SetIsOn(true);
        autoCargo->button->onClick.Invoke();
        cargoMan->button->onClick.Invoke();
        pets->catButton->onClick.Invoke();
        money->toggle->SetIsOn(true);
        physic->toggle->SetIsOn(true);
        barePlayerCargo->SetPlayerStack();
        bareAutoCargo->SetNextItem();
        _world->Step(2);
    });
    // A started cycle disables its button, as the house test shows, so an enabled one means that
    // none began.
    EXPECT_TRUE(autoCargo->button->Interactable()) << "no cycle ran";
    EXPECT_TRUE(engine::Object::FindObjectsOfType<Pet>().empty());
    // Looks at the log too, since an exception may be logged there without ever reaching
    // EXPECT_NO_THROW.
    EXPECT_EQ(_log.Count(engine::LogType::Error) + _log.Count(engine::LogType::Exception), 0u);
}

}  // namespace
}  // namespace debug_test

REFLECT_DEFINE(debug_test::QuietAdverts)
