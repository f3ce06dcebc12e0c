// Taking, carrying, opening and placing in the first house of the cargo game: the take timer and
// the take action, the prime box's advert, boxes that are never lost, opening into the next
// piece, the placing animation and what a placement saves and requests, and the several-box
// mode. The player is placed on the house by the test and walked by its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/sdk/simulated_services.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/serialization/base_game_progress.h"
#include "game/cargo/box_drop_zone.h"
#include "game/cargo/cargo_level.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/context/cargo_analytics.h"
#include "game/context/cargo_game_context.h"
#include "game/director/game_component_idle_shopping.h"
#include "game/dropzones/drop_zone_component.h"
#include "game/dropzones/item_drop_zone.h"
#include "game/house/house_info_extension.h"
#include "game/market/upgrade_market_menu.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"
#include "game/player/item_place_animator.h"
#include "game/player/prime_popup_manager.h"
#include "game/rooms/room_manager.h"
#include "game/rooms/room_script.h"
#include "idle/items/item_pool.h"
#include "idle/navigation/navigation_actions.h"
#include "idle/transfer/wallet_item_depositor.h"
#include "shell/flow/game_hud.h"
#include "shell/flow/menu_manager.h"
#include "tests/engine/cargo_scene_boot.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using Carry = CharacterController::CarryManager;
using Hands = Carry::EmptyHandState;

/// Answers every rewarded advert as watched to its end.
class WatchingAdverts : public ProbeAdverts {
public:
    // Calls `finish` before returning, so the claim is answered within the same call and no frame
    // has to pass. The other callback and the placement name are not used.
    bool ShowRewarded(engine::Action<>, RewardedFinish finish, const std::string&) override {
        finish.Invoke(RewardedResult::Finished);
        return true;
    }
    REFLECT_DERIVED(cargo_test::WatchingAdverts, cargo_test::ProbeAdverts)
};

// Start must run first, as it fills the members the helpers use. It can run again after Restart,
// which several tests do to get a new session per case, and it then replaces the references to the
// former level's objects.
class FirstHouse : public testing_support::CargoSceneTest {
protected:
    FirstHouse() : CargoSceneTest("carry_test") {}

    /// Boots the cargo scene on the first house (the scene itself starts on the street) and puts
    /// the player on it at `at`.
    void Start(bool watchAdverts = false, const engine::Vector3& at = {-4, 0, 9}) {
        // Set before the context is loaded, so the value is already there when the scene starts to
        // read its configuration.
        engine::sdk::SimulatedServices::RemoteConfig().SetValues({{"initialPrimeCargoDelay", "3"}});
        // A fatal failure inside a helper returns from that helper only. The wrapper passes it on
        // and stops Start here, before `context` is used.
        ASSERT_NO_FATAL_FAILURE(LoadContext("scenes/Cargo"));
        // The subclass is converted to the base reference so that both branches have one type.
        // Without watchAdverts the plain probe answers the adverts.
        const engine::Ref<ProbeAdverts> probe =
            watchAdverts ? engine::Ref<ProbeAdverts>(
                               context->GetGameObject()->AddComponent<WatchingAdverts>())
                         : context->GetGameObject()->AddComponent<ProbeAdverts>();
        adverts = probe;
        context->adManager = probe;
        // The advert manager and the level override both have to be in place before OpenLevel,
        // which opens the level the override names.
        context->startLevelOverride = ALevelSet::ID::New(0, 0);
        ASSERT_NO_FATAL_FAILURE(OpenLevel());
        const auto found = engine::Object::FindObjectsOfType<CharacterController>();
        // A character the level brought along is used as it stands, and `at` then has no effect.
        // Otherwise one is made from the template and started by hand.
        if (!found.empty()) {
            chr = found.front();
        } else {
            const auto res =
                engine::AssetDatabase::Load<engine::Transform>("templates/cargo/player");
            const auto instance = engine::Instantiate(res, player->GetTransform(), false);
            // Switched off while it is moved, so that it becomes active at `at` and not at the
            // template's own position.
            instance->GetGameObject()->SetActive(false);
            instance->SetLocalPosition(at);
            instance->GetGameObject()->SetActive(true);
            chr = instance->GetComponent<CharacterController>();
            BaseComponent::InitArgs args;
            args.player = player;
            args.parentTr = player->GetTransform();
            args.componentId = 99;
            // The level did not create this character, so its component start is called here with
            // the player, the parent and an id of its own.
            chr->Start(args);
        }
        ASSERT_TRUE(chr);
        carry = chr->carryManager;
        supply = CargoStackComponent::Get(player);
        areas = BoxDropZone::Manager::Get(player);
        normalArea = areas->GetDropArea(CargoType::Normal);
        primeArea = areas->GetDropArea(CargoType::Prime);
        // Gives the agent two frames to settle on the navigation mesh, which the next check
        // requires before a test may walk.
        _world->Step(2);
        ASSERT_TRUE(chr->moveModule->IsOnNavMesh());
    }
    /// Runs until the cargo man has brought a box of `type` (at most `seconds`).
    void WaitForBox(const engine::Ref<BoxDropZone>& area, float seconds) {
        // Stops at the first box or when the time is up. An area that already holds a box costs no
        // waiting here, only the rest time below.
        for (float t = 0; t < seconds && area->BoxCount() == 0; t += _world->FrameTime())
            _world->Step();
        ASSERT_GT(area->BoxCount(), 0);
        _world->RunFor(3.0f);  // the box comes to rest
    }
    /// Steers the player towards the world direction `direction`: through the director's
    /// joystick, relative to the house camera, when the house has a director, as a person would;
    /// otherwise by the character's input.
    void Steer(const engine::Vector3& direction) override {
        const auto director = GameComponentIdleShopping::Get(player);
        // The first test of the pair guards the second: without a director, or with one that has
        // no controls, the input goes straight to the character.
        if (!director || !director->Controls()) {
            chr->SetInput(direction);
            return;
        }
        SteerByJoystick(*director, direction);
    }
    /// Walks in `direction` until `done` (at most `seconds`), then stops.
    template <class Done>
    bool WalkUntil(const engine::Vector3& direction, float seconds, Done done) {
        // The direction is held for the whole walk and `done` is asked after a frame has run, so
        // at least one frame passes even if the condition already holds. Both ways out let go of
        // the input, which matters because standing still is what starts the take timer.
        Steer(direction);
        for (float t = 0; t < seconds; t += _world->FrameTime()) {
            _world->Step();
            if (done()) {
                Steer({});
                return true;
            }
        }
        Steer({});
        return false;
    }
    /// Walks towards `target` on the ground plane until within `near`.
    bool WalkTo(const engine::Vector3& target, float near = 0.3f, float seconds = 20.0f,
                const std::function<bool()>& done = nullptr) {
        return WalkOnGround(target, near, seconds, done);
    }
    /// Walks into the area, next to its nearest box, and stands until the box is in hand.
    void TakeFrom(const engine::Ref<BoxDropZone>& area) {
        ASSERT_GT(area->BoxCount(), 0);
        // Stops 1.2 short of the box's centre, near enough to take it. The loop below then only
        // steps the world, since walking would reset the timer.
        ASSERT_TRUE(WalkTo(area->Boxes().front()->GetTransform()->Position(), 1.2f));
        for (float t = 0; t < 5 && !carry->Box(); t += _world->FrameTime()) _world->Step();
        ASSERT_TRUE(carry->Box()) << "no box taken";
        _world->RunFor(0.5f);  // the take action ends
    }
    std::vector<std::string> Interstitials() const { return adverts->interstitials; }

    engine::Ref<ProbeAdverts> adverts;
    std::shared_ptr<Carry> carry;
    std::shared_ptr<CargoStackComponent::Data> supply;
    std::shared_ptr<BoxDropZone::Manager> areas;
    engine::Ref<BoxDropZone> normalArea, primeArea;
};

// Follows one box through its whole life: taken, carried home, opened, placed, saved, and finally
// paid out as income. Each stage needs the state the one before it left behind.
TEST_F(FirstHouse, TakesCarriesOpensAndPlacesAndTheRoomsMoneyReachesTheWallet) {
    Start();
    WaitForBox(normalArea, 20.0f);
    std::vector<std::string> events;
    chr->onBoxTake += [&](engine::Ref<CharacterController>) { events.push_back("take"); };
    chr->onEnterHomeArea += [&](engine::Ref<CharacterController>) { events.push_back("home"); };
    chr->onBoxOpened += [&](engine::Ref<CharacterController>) { events.push_back("opened"); };
    chr->onItemPlaced += [&](engine::Ref<CharacterController>) { events.push_back("placed"); };
    // Speed and box count are read before the take, because carrying changes the first and taking
    // the second.
    const float walkSpeed = chr->moveModule->Speed();
    const int32_t boxes = normalArea->BoxCount();

    TakeFrom(normalArea);
    EXPECT_EQ(normalArea->BoxCount(), boxes - 1);
    EXPECT_TRUE(carry->IsCarryingAnything());
    EXPECT_EQ(carry->CurrentBoxCount(), 1);
    EXPECT_EQ(chr->moveModule->Speed(), carry->carrySpeedRate * walkSpeed) << "carry mode";
    // The state stays here after a take until the player walks, so standing on in the area does
    // not start a second take at once.
    EXPECT_EQ(carry->State(), Hands::WarningFired) << "the player walks before the next take";
    EXPECT_EQ(events, (std::vector<std::string>{"take"}));

    // Into the house: the box opens into the next piece, held at its carried scale.
    ASSERT_TRUE(WalkUntil({1, 0, 0}, 10.0f, [&] { return carry->CurrentItem() != nullptr; }));
    const engine::Ref<CargoItem> item = carry->CurrentItem();
    // The order matters: entering the home area is reported before the box opens.
    EXPECT_EQ(events, (std::vector<std::string>{"take", "home", "opened"}));
    EXPECT_TRUE(carry->IsOpened());
    EXPECT_FALSE(carry->Box());
    EXPECT_EQ(item->GetTransform()->Parent(), carry->carryParent);
    const engine::Vector3 held = item->GetTransform()->LocalScale();
    const engine::Vector3 authored = item->PrefabReference()->GetTransform()->LossyScale();
    // The carried scale is the product of the character's bigObjectScale, the prefab's own world
    // scale and the piece's sizeMultiplier. The prefab is measured because the held piece has
    // already been rescaled.
    EXPECT_NEAR(held.x, chr->bigObjectScale * authored.x * item->sizeMultiplier, 1e-4f);

    // Into its drop area: the placing runs as the character's action and records the piece.
    const auto zone = Accepting(item);
    ASSERT_TRUE(zone);
    const auto progress = CargoLevel::Progress(*player);
    ASSERT_TRUE(progress);
    // The walk also ends when the character becomes busy, which is the sign that placing has
    // begun, so it need not reach the centre of the area.
    ASSERT_TRUE(WalkTo(zone->DropZoneInstance()->GetTransform()->Position(), 0.3f, 20.0f, [&] {
        return chr->IsBusy();
    })) << "the drop area was not entered";
    for (float t = 0; t < 5 && carry->IsCarryingAnything(); t += _world->FrameTime())
        _world->Step();
    _world->RunFor(0.5f);
    EXPECT_FALSE(carry->IsCarryingAnything());
    EXPECT_FALSE(chr->IsBusy());
    EXPECT_EQ(chr->moveModule->Speed(), walkSpeed) << "carry mode off";
    EXPECT_TRUE(zone->IsUnlocked(-1));
    // The piece that was carried is itself the one placed: it moves from the carry parent to the
    // level's transform and takes the zone's position.
    EXPECT_EQ(zone->PlacedItem(), item);
    EXPECT_EQ(item->GetTransform()->Parent(), player->GetTransform());
    EXPECT_EQ(item->GetTransform()->LocalPosition(), zone->position);
    // Bit 0 of the saved mask belongs to the zone's own piece, the one with sub index -1.
    EXPECT_TRUE(progress->GetLong(zone->SaveKey(), 0) & 1) << "the mask bit is saved";
    EXPECT_EQ(events.back(), "placed");
    EXPECT_NE(std::find(Interstitials().begin(), Interstitials().end(), "cargo_placed"),
              Interstitials().end());

    // The room pays the piece's income onto its stack; standing there empties it into the wallet.
    _world->RunFor(6.0f);
    const auto room = zone->Room();
    ASSERT_TRUE(room);
    int32_t cash = 0;
    float perSecond = 0;
    room->GetCashState(cash, perSecond);
    ASSERT_GT(cash, 0);
    const int32_t before = chr->wallet->GetAmount(0);
    const auto money = engine::Object::FindObjectsOfType<WalletItemDepositor>();
    ASSERT_FALSE(money.empty());
    engine::Ref<WalletItemDepositor> depositor;
    // Rooms without income have nothing to collect, so the test looks for a depositor whose stack
    // holds money. The null check on the stack has to come first.
    for (const auto& d : money)
        if (d->stack && d->stack->GetTotalMoney() > 0) depositor = d;
    ASSERT_TRUE(depositor);
    ASSERT_TRUE(WalkTo(depositor->GetTransform()->Position(), 0.3f));
    _world->RunFor(4.0f);
    EXPECT_GT(chr->wallet->GetAmount(0), before);

    // The HUD shows the wallet and the house's progress.
    const auto huds = engine::Object::FindObjectsOfType<GameHud>();
    ASSERT_EQ(huds.size(), 1u);
    const auto amount = huds.front()->GetTransform()->Find("Money/Amount");
    ASSERT_TRUE(amount);
    // Compared with the wallet's present amount, not with a fixed number, since the income depends
    // on how long the steps above took.
    EXPECT_EQ(amount->GetComponent<engine::Text>()->GetText(),
              std::to_string(chr->wallet->GetAmount(0)));
    const auto info = huds.front()->GetComponentInChildren<HouseInfoExtension>();
    ASSERT_TRUE(info && info->filledImage);
    EXPECT_GT(info->filledImage->FillAmount(), 0.0f);
}

// Works through the timer's two conditions, a box in reach and a player standing still, by
// changing the take radius and then walking.
TEST_F(FirstHouse, TheTimerRunsOnlyWithABoxInReachAndWalkingResetsIt) {
    Start();
    // Long enough that the timer can be seen half-way: one second of standing fills about 1 / 5 =
    // 0.2 of the image, between the bounds of 0.1 and 0.5 checked below.
    carry->boxTakeDelay = 5.0f;
    // In the area, far from any box: the timer does not start.
    ASSERT_TRUE(WalkTo(normalArea->GetTransform()->Position() + engine::Vector3(0, 0, 1.9f), 0.3f));
    ASSERT_EQ(carry->CollidingDropZone(), normalArea);
    // With almost no reach the timer stays idle even after a box arrives. WaitForBox lets several
    // seconds go by, and they must not count as standing time.
    carry->boxTakeRadius = 0.01f;
    _world->RunFor(1.0f);
    EXPECT_EQ(carry->State(), Hands::Idle);
    EXPECT_FALSE(carry->timerImage->GetGameObject()->ActiveSelf());
    // A box within reach starts it and fills it with the standing time.
    WaitForBox(normalArea, 20.0f);
    // Widening the reach is what starts the timer, so the second that follows is all the time it
    // has run.
    carry->boxTakeRadius = 10.0f;
    _world->RunFor(1.0f);
    EXPECT_EQ(carry->State(), Hands::WaitingToTake);
    EXPECT_TRUE(carry->timerImage->GetGameObject()->ActiveSelf());
    EXPECT_GT(carry->timerImage->FillAmount(), 0.1f);
    EXPECT_LT(carry->timerImage->FillAmount(), 0.5f);
    // Walking puts it back to idle and hides it.
    Steer({0, 0, 1});
    _world->Step(2);
    EXPECT_EQ(carry->State(), Hands::Idle);
    EXPECT_FALSE(carry->timerImage->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(carry->Box());
}

// Both cases begin a take that does not end with a box in hand, and both must return the box to
// the area. They differ in whether the take is reported.
TEST_F(FirstHouse, ABoxThatIsNotCarriedGoesBackToItsArea) {
    const struct {
        const char* name;
        bool interrupt;  // else a take animation of one division
    } cases[] = {{"take action interrupted", true}, {"take animation of one division", false}};
    // Every case loads its own scene and closes it at the end, so a changed animation or a box on
    // the move cannot reach the next case.
    for (const auto& c : cases) {
        Start();
        WaitForBox(normalArea, 20.0f);
        if (!c.interrupt)
            carry->takeAnim.divisions =
                engine::Array<AnimatorSplitter::Division>({AnimatorSplitter::Division{0.2f, 1.0f}});
        bool taken = false;
        chr->onBoxTake += [&](engine::Ref<CharacterController>) { taken = true; };
        // Read before the walk, as the box leaves the area as soon as the take action starts.
        const int32_t boxes = normalArea->BoxCount();
        ASSERT_TRUE(WalkTo(normalArea->Boxes().front()->GetTransform()->Position(), 1.2f));
        // Waits for the start of the action, not for a box in hand, because in these cases none
        // ever gets there.
        for (float t = 0; t < 5 && !chr->IsBusy(); t += _world->FrameTime()) _world->Step();
        ASSERT_TRUE(chr->IsBusy()) << c.name;
        EXPECT_EQ(normalArea->BoxCount(), boxes - 1) << c.name;
        if (c.interrupt) {
            _world->Step(2);  // the animation runs
            chr->ClearActions();
        } else {
            for (float t = 0; t < 5 && chr->IsBusy(); t += _world->FrameTime()) _world->Step();
        }
        EXPECT_FALSE(chr->IsBusy()) << c.name;
        EXPECT_FALSE(carry->Box()) << c.name;
        EXPECT_FALSE(carry->IsCarryingAnything()) << c.name;
        EXPECT_EQ(normalArea->BoxCount(), boxes) << c.name << ": the box is back";
        // The event follows the animation, not the outcome: a take that plays to its end reports
        // it even though the box goes back, while an interrupted one does not.
        EXPECT_EQ(taken, !c.interrupt) << c.name;
        Restart();
    }
}

// Three ways out of the popup: closing it, asking for an advert that fails, and watching one. Only
// the last leaves the box in hand; the other two put it back in its area.
TEST_F(FirstHouse, APrimeBoxIsKeptOnlyAfterAClaimedAdvert) {
    const struct {
        const char* name;
        bool watch;
        bool close;
        bool kept;
    } cases[] = {{"closed popup", false, true, false},
                 {"advert failed", false, false, false},
                 {"advert watched", true, false, true}};
    for (const auto& c : cases) {
        Start(c.watch);
        WaitForBox(primeArea, 30.0f);
        // Cleared after loading and waiting, so the events counted below belong to this case's
        // popup alone.
        engine::sdk::CallLog::Clear();
        ASSERT_TRUE(WalkTo(primeArea->Boxes().front()->GetTransform()->Position(), 1.2f));
        const auto popup = chr->primePopupManager;
        // The popup opens by itself once the player has stood near the box, so the loop only lets
        // time pass.
        for (float t = 0; t < 5 && !popup->IsOpen(); t += _world->FrameTime()) _world->Step();
        ASSERT_TRUE(popup->IsOpen()) << c.name;
        EXPECT_TRUE(popup->primePopupUI->GetGameObject()->ActiveSelf());
        EXPECT_FALSE(carry->Box()) << c.name << ": not in hand before the advert";
        if (c.close)
            popup->closeAd->onClick.Invoke();
        else
            popup->showAd->onClick.Invoke();
        _world->RunFor(1.5f);
        EXPECT_FALSE(chr->IsBusy()) << c.name;
        EXPECT_FALSE(popup->primePopupUI->GetGameObject()->ActiveSelf()) << c.name;
        EXPECT_EQ(carry->IsCarryingPrimeBox(), c.kept) << c.name;
        // The area held a single box, so 0 means it was taken for good and 1 that it came back.
        EXPECT_EQ(primeArea->BoxCount(), c.kept ? 0 : 1) << c.name;
        const auto events = EventsSent();
        // A reference into the context's analytics, so it has to be used before Restart closes
        // that context.
        const std::string& completed = CargoAnalytics::Get(*context)->primeCompletedEvent.name;
        EXPECT_EQ(std::count(events.begin(), events.end(), completed), c.kept ? 1 : 0) << c.name;
        Restart();
    }
}

// An event without an asset is handled twice over: the check at load throws, and an event that is
// asked anyway still gives an answer, so a caller waiting for the result is not left hanging.
TEST_F(FirstHouse, AClaimEventWithoutAnAssetIsRefusedAtLoadAndAnswersFailed) {
    Start();
    // It has a name but no asset, which shows that a name alone does not make it valid.
    AnalyticsEvent unbound;
    unbound.name = "prime";
    EXPECT_THROW(
        CharacterController::PrimePopupManager::CheckClaimEvent(*player, "Player", 1, unbound),
        engine::InvalidOperationException);
    std::vector<AGameContext::ClaimResult> answers;
    unbound.ShowRewardedAdd([&](AGameContext::ClaimResult r) { answers.push_back(r); });
    // Comparing the whole list also proves that the callback ran exactly once, and before the call
    // returned.
    EXPECT_EQ(answers, std::vector<AGameContext::ClaimResult>{AGameContext::ClaimResult::Failed});
    EXPECT_NO_THROW(CharacterController::PrimePopupManager::CheckClaimEvent(
        *player, "Player", 1, CargoAnalytics::Get(*context)->primeEvent));
}

TEST_F(FirstHouse, ABoxThatYieldsNoPieceIsRecycledAndCarryModeEnds) {
    Start();
    WaitForBox(normalArea, 20.0f);
    const float walkSpeed = chr->moveModule->Speed();
    TakeFrom(normalArea);
    // Every normal piece is placed meanwhile, so the box has nothing to become.
    for (const auto& entry : *player->RootComponents) {
        const auto zone = std::dynamic_pointer_cast<DropZoneComponent::Data>(entry.value);
        // The cast gives null for components that are not drop zones. Prime zones are skipped
        // because a normal box is filled from normal pieces only.
        if (!zone || zone->CargoType() != CargoType::Normal) continue;
        // Starts at -1 to include the zone's own piece before its children. Slots already placed
        // are left alone.
        for (int32_t sub = -1; sub < zone->ChildItemCount(); ++sub)
            if (!zone->IsUnlocked(sub))
                zone->TakeCargo(supply->InstantiateCargo(*zone, sub), false, true);
    }
    // Kept now, because carry->Box() is empty once the box has been used up and its item could no
    // longer be reached through it.
    const engine::Ref<Item> boxItem = carry->Box()->item;
    ASSERT_TRUE(WalkUntil({1, 0, 0}, 10.0f, [&] { return !carry->Box(); }));
    _world->RunFor(1.0f);
    EXPECT_FALSE(carry->CurrentItem());
    EXPECT_FALSE(carry->IsOpened());
    EXPECT_FALSE(carry->IsCarryingAnything());
    EXPECT_FALSE(boxItem->GetGameObject()->ActiveSelf()) << "the box is back in the pool";
    EXPECT_EQ(chr->moveModule->Speed(), walkSpeed) << "carry mode off";
}

TEST_F(FirstHouse, SeveralBoxesArePreviewedAtHomeWithoutChangingSharedTemplates) {
    Start();
    WaitForBox(normalArea, 20.0f);
    // Room for two boxes on the stack is what switches the character to the several-box mode, as
    // the next line confirms.
    carry->carryStack->maxCount = 2;
    ASSERT_TRUE(carry->IsMultipleBoxCarryMethod());
    ASSERT_GE(normalArea->BoxCount(), 2);
    // Hands the boxes over directly, without timer or take action. Each one is removed from the
    // area first, so front() gives a different box the second time.
    for (int i = 0; i < 2; ++i) {
        const auto box = normalArea->Boxes().front();
        ASSERT_TRUE(normalArea->TryRemoveBox(box));
        carry->Take(*chr, box);
    }
    EXPECT_EQ(carry->CurrentBoxCount(), 2);
    // From the box area, home lies along +x.
    ASSERT_TRUE(WalkTo(normalArea->GetTransform()->Position(), 1.2f));
    ASSERT_TRUE(WalkUntil({1, 0, 0}, 10.0f, [&] { return carry->CurrentItem() != nullptr; }));
    // A few more frames, so that the preview of both boxes is complete before it is counted.
    _world->Step(4);
    const engine::Ref<CargoItem> selected = carry->CurrentItem();
    // The selected piece must know its prefab, while the loop below demands that the zones'
    // templates have no such reference. Together they show that the previews are separate copies.
    ASSERT_TRUE(selected->PrefabReference());
    const auto zone = Accepting(selected);
    ASSERT_TRUE(zone) << "the selection names a piece a drop zone expects";
    EXPECT_EQ(carry->MultipleCargoItems().size(), 2u) << "both carried boxes are previewed";
    for (const auto& entry : *player->RootComponents) {
        const auto slot = std::dynamic_pointer_cast<DropZoneComponent::Data>(entry.value);
        if (!slot) continue;
        EXPECT_FALSE(slot->requiredItem->PrefabReference()) << "templates are left as they were";
        for (int32_t n = 0; n < slot->ChildItemCount(); ++n)
            EXPECT_FALSE(slot->requiredItem->children[n]->PrefabReference());
    }
}

TEST_F(FirstHouse, TheUpgradeMarketListsAPiecesUpgradesOneUnderAnother) {
    Start();
    std::shared_ptr<DropZoneComponent::Data> zone;
    for (const auto& entry : *player->RootComponents) {
        const auto slot = std::dynamic_pointer_cast<DropZoneComponent::Data>(entry.value);
        // Keeps the first zone that fits. It needs two upgrades, as a single option has no
        // neighbour to compare with, and an instance, whose upgradeManager opens the menu.
        if (slot && !zone && slot->UpgradeCount() >= 2 && slot->DropZoneInstance()) zone = slot;
    }
    ASSERT_TRUE(zone) << "a piece with two upgrades";
    // The piece is placed first if it is not yet there, so the upgrades belong to a piece that
    // stands in the house.
    if (!zone->IsUnlocked(-1)) zone->TakeCargo(supply->InstantiateCargo(*zone, -1), false, true);
    _world->Step(2);
    const auto& opener = zone->DropZoneInstance()->upgradeManager;
    // Stands in for the player walking into the trigger. The popup opens after a delay, so the
    // world runs on before the menu is read.
    opener->popupDelayer->OnTriggerEnter({}, chr->GetComponent<engine::CapsuleCollider>());
    _world->RunFor(1.5f);
    const auto menu = opener->Menu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->CurrentState(), BaseMenu::State::Open);
    ASSERT_GE(menu->options.Count(), 2);
    // Starts at 1, since each option is compared with the one before it.
    for (int32_t i = 1; i < menu->options.Count(); ++i) {
        const auto above = menu->options[i - 1]->GetComponent<engine::RectTransform>();
        const auto below = menu->options[i]->GetComponent<engine::RectTransform>();
        // Corners from the lower left, clockwise: below's top edge under above's bottom edge.
        EXPECT_LE(below->GetWorldCorners()[1].y, above->GetWorldCorners()[0].y + 1e-4f)
            << "option " << i << " lies under option " << i - 1;
    }
}

// Runs the animator alone in a world of 0.05 second frames. A delay of 0.1 is two frames and a
// duration of 0.2 is four, so the four parts are done well within the 40 frames allowed.
TEST(ItemPlaceAnimatorTest, EntriesLandOneAfterAnotherEachReportedOnce) {
    engine::TestWorld world(0.05f, 0.05f);
    CharacterController::ItemPlaceAnimator animator;
    animator.delayBetweenItems = 0.1f;
    animator.animationDuration = 0.2f;
    const auto parent = engine::GameObject::Create("parent")->GetTransform();
    std::vector<engine::Ref<engine::Transform>> parts;
    animator.Reset();
    for (int i = 0; i < 4; ++i) {
        parts.push_back(engine::GameObject::Create("part")->GetTransform());
        // All parts start away from their targets, so the final position check cannot pass without
        // a move.
        parts.back()->SetPosition({10, 0, 0});
        animator.AddItem(parts.back(),
                         {parent, engine::Pose({0, float(i), 0}, engine::Quaternion::Identity)});
    }
    std::vector<float> landings;
    bool moving = true;
    for (int frame = 0; frame < 40 && moving; ++frame) {
        world.Step();
        // Set back to false for every frame, because Update reports through it whether something
        // landed in this one. Two landings in the same frame would give only one entry, and the
        // count of four below would fail.
        bool landed = false;
        moving = animator.Update(landed);
        if (landed) landings.push_back(engine::Time::TimeSeconds());
    }
    EXPECT_FALSE(moving);
    ASSERT_EQ(landings.size(), 4u) << "four landings, one report each";
    // Landings should be one delay apart. They are seen only at whole frames, so the tolerance is
    // one frame of 0.05 and a little for rounding.
    for (size_t i = 1; i < landings.size(); ++i)
        EXPECT_NEAR(landings[i] - landings[i - 1], 0.1f, 0.051f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(parts[i]->Parent(), parent);
        EXPECT_EQ(parts[i]->LocalPosition(), engine::Vector3(0, float(i), 0));
    }
}

// Pays for a room in two visits: 150 - 100 leaves 50 to pay, and of the 60 brought next, 50 are
// taken and 10 stay in the wallet.
TEST_F(FirstHouse, TheLockedRoomOpensForItsPriceToThePlayerStandingOnItsUnlockPad) {
    Start();
    std::shared_ptr<RoomSpawnerComponent::Data> bedroom;
    for (const auto& content : RoomManager::Get(player)->Rooms())
        if (content.room.value && content.room.value->name == "Bedroom")
            bedroom = content.room.value;
    ASSERT_TRUE(bedroom && bedroom->Room());
    ASSERT_FALSE(bedroom->IsUnlocked());
    const engine::Vector3 pad = bedroom->Room()->roomUnlockRoot->Position();
    // Four units from the pad, so that the player truly leaves it and the next walk counts as a
    // new visit.
    const engine::Vector3 aside = pad + engine::Vector3(0.0f, 0.0f, -4.0f);
    const auto price = bedroom->Room()->roomUnlockRoot->Find("Label/Price");
    ASSERT_TRUE(price);
    const auto priceText = price->GetComponent<engine::Text>();
    EXPECT_EQ(priceText->GetText(), "150") << "the pad shows the room's price";

    // Short of the price: what the wallet holds is paid and kept towards the room.
    ASSERT_TRUE(chr->wallet->Change(ItemCluster::ItemContent(0, 100), "test"));
    ASSERT_TRUE(WalkTo(pad, 0.3f));
    _world->RunFor(3.0f);
    EXPECT_FALSE(bedroom->IsUnlocked());
    EXPECT_EQ(chr->wallet->GetAmount(0), 0);
    EXPECT_EQ(priceText->GetText(), "50") << "and what is left of it";

    // The rest on a later visit opens the room, and the room stays open in the next session.
    ASSERT_TRUE(WalkTo(aside, 0.3f));
    // More than the 50 still owed, to show that only the rest of the price is taken.
    ASSERT_TRUE(chr->wallet->Change(ItemCluster::ItemContent(0, 60), "test"));
    ASSERT_TRUE(WalkTo(pad, 0.3f));
    _world->RunFor(3.0f);
    EXPECT_TRUE(bedroom->IsUnlocked());
    EXPECT_EQ(chr->wallet->GetAmount(0), 10);
    EXPECT_FALSE(bedroom->Room()->roomUnlockRoot->GetGameObject()->ActiveSelf());

    Restart();
    Start();
    // The room is looked up again by name, since `bedroom` belongs to the session that was closed.
    bool reopened = false;
    for (const auto& content : RoomManager::Get(player)->Rooms())
        if (content.room.value && content.room.value->name == "Bedroom")
            reopened = content.room.value->IsUnlocked();
    EXPECT_TRUE(reopened);
    // The change of 10 is carried over too, so the payment was saved together with the unlocked
    // room.
    EXPECT_EQ(chr->wallet->GetAmount(0), 10);
}

}  // namespace
}  // namespace cargo_test

// Pairs with the REFLECT_DERIVED line in the class. It stands outside the namespaces and so gives
// the full name.
REFLECT_DEFINE(cargo_test::WatchingAdverts)
