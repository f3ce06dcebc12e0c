// The stand-still delayer and the character visuals: filling over the delay and running the
// action only once the player stands still, one delayer per character among overlapping areas,
// re-entry after leaving, busy or early entries, deactivation, and the clothing objects of the
// equipped and previewed items.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/asset_database.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/ui/image.h"
#include "game/player/character_controller.h"
#include "game/player/character_trigger_action_delayer.h"
#include "game/player/character_visual_updater.h"
#include "idle/navigation/navigation_actions.h"
#include "shell/context/game_progress.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

// Exercises the delayers by calling their trigger methods by hand with the player's collider, so
// the player need not be inside any real area. An entry claims the character, the loader image
// fills or drains as the world runs, and the action runs once the delay is over and the player
// stands still. An exit, a deactivation or the end of the delayer releases the character for
// another one. The visuals tests reuse the same started level and look at which clothing objects
// are active.
class StandStill : public CargoContextTest {
protected:
    void Start() {
        Boot();
        player = Play("levels/walk");
        const auto found = engine::Object::FindObjectsOfType<CharacterController>();
        ASSERT_EQ(found.size(), 1u);
        chr = found.front();
        trigger = chr->GetComponent<engine::CapsuleCollider>();
    }
    /// A delayer with its own loader, counting its actions in `runs`.
    std::shared_ptr<CharacterTriggerActionDelayer> MakeDelayer(int& runs, bool filledAtRest) {
        // The action captures the caller's counter by reference, so the counter must outlive the
        // delayer; the tests declare it first.
        auto delayer = std::make_shared<CharacterTriggerActionDelayer>();
        delayer->loadingImage = engine::GameObject::Create("Loader")->AddComponent<engine::Image>();
        delayer->filledAtRest = filledAtRest;
        delayer->Activate(player, [&runs] { ++runs; });
        return delayer;
    }
    float Fill(const CharacterTriggerActionDelayer& delayer) const {
        return delayer.loadingImage->FillAmount();
    }
    bool Shown(const CharacterTriggerActionDelayer& delayer) const {
        return delayer.loadingImage->Enabled();
    }

    engine::Ref<BaseLevelPlayer<>> player;
    engine::Ref<CharacterController> chr;
    engine::Ref<engine::Collider> trigger;
};

TEST_F(StandStill, FillsOverTheDelayAndRunsOnceThePlayerStandsStill) {
    Start();
    // The two styles mirror each other: one loader is hidden at rest and fills from 0 to 1, the
    // other is shown full at rest and drains from 1 to 0.
    for (const bool filledAtRest : {false, true}) {
        int runs = 0;
        const auto delayer = MakeDelayer(runs, filledAtRest);
        EXPECT_EQ(Shown(*delayer), filledAtRest);
        if (filledAtRest) {
            EXPECT_FLOAT_EQ(Fill(*delayer), 1.0f);
        }
        delayer->OnTriggerEnter({}, trigger);
        EXPECT_EQ(delayer->CurrentCharacter(), chr);
        _world->RunFor(0.75f);
        // Half the delay of about 1.5 s has passed. Filling and draining meet at 0.5, so one check
        // fits both styles.
        EXPECT_NEAR(Fill(*delayer), 0.5f, 0.1f) << filledAtRest;
        // Walking once full: the loader waits, full (or empty), without running.
        chr->SetInput({1.0f, 0.0f, 0.0f});
        // Brings the time since the entry to 2.25 s, well past the delay, so only the walking can
        // be holding the action back.
        _world->RunFor(1.5f);
        EXPECT_EQ(runs, 0) << "walking holds the action back";
        EXPECT_NEAR(Fill(*delayer), filledAtRest ? 0.0f : 1.0f, 1e-3f);
        chr->SetInput({});
        _world->RunFor(0.5f);
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(delayer->IsLoading());
        EXPECT_EQ(Shown(*delayer), filledAtRest) << "back at rest";
        _world->RunFor(2.0f);
        EXPECT_EQ(runs, 1) << "once per entry";
        // Also releases the player, which the next pass needs for its own new delayer.
        delayer->OnTriggerExit({}, trigger);
        EXPECT_FALSE(delayer->CurrentCharacter());
    }
}

TEST_F(StandStill, LeavingEarlyResetsAndTheNextEntryStartsFromZero) {
    Start();
    int runs = 0, exits = 0;
    const auto delayer = MakeDelayer(runs, false);
    delayer->onCharacterExit = [&exits] { ++exits; };
    delayer->OnTriggerEnter({}, trigger);
    _world->RunFor(1.0f);
    // One second of about 1.5 gives a fill near 0.67.
    EXPECT_GT(Fill(*delayer), 0.5f);
    delayer->OnTriggerExit({}, trigger);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(Shown(*delayer));
    EXPECT_FALSE(delayer->IsLoading());
    delayer->OnTriggerEnter({}, trigger);
    _world->Step();
    // One step into the new visit the fill is close to 0. Had the earlier progress been kept, it
    // would still be above 0.5.
    EXPECT_LT(Fill(*delayer), 0.2f);
    EXPECT_EQ(runs, 0);
}

TEST_F(StandStill, OverlappingDelayersServeTheCharacterOneAtATime) {
    Start();
    int firstRuns = 0, secondRuns = 0;
    const auto first = MakeDelayer(firstRuns, false);
    const auto second = MakeDelayer(secondRuns, false);
    first->OnTriggerEnter({}, trigger);
    // Lets the first delayer take the character before the second one is entered.
    _world->Step();
    second->OnTriggerEnter({}, trigger);
    _world->RunFor(1.0f);
    EXPECT_GT(Fill(*first), 0.5f);
    EXPECT_FLOAT_EQ(Fill(*second), 0.0f) << "the second stays empty";
    const auto manager = CharacterTriggerActionDelayer::Manager::Get(player);
    // The level's manager records which delayer holds each character, and this is what keeps the
    // second one waiting.
    EXPECT_EQ(manager->OwnerOf(chr), first.get());
    // The second delayer was entered earlier and gets no new entry; it takes over by itself once
    // the first lets go.
    first->OnTriggerExit({}, trigger);
    _world->Step();
    EXPECT_LT(Fill(*second), 0.2f) << "the second starts from empty";
    // Two seconds cover the whole delay for the second. The first was left after about one second,
    // too early to run.
    _world->RunFor(2.0f);
    EXPECT_EQ(firstRuns, 0);
    EXPECT_EQ(secondRuns, 1);
}

TEST_F(StandStill, AGoneDelayerFreesItsCharacter) {
    Start();
    int runs = 0, otherRuns = 0;
    auto gone = MakeDelayer(runs, false);
    const auto other = MakeDelayer(otherRuns, false);
    gone->OnTriggerEnter({}, trigger);
    _world->Step();
    other->OnTriggerEnter({}, trigger);
    // Dropped without an OnTriggerExit, so the character can only become free through the
    // delayer's own end. Otherwise the other delayer would wait forever.
    gone.reset();
    _world->RunFor(2.0f);
    EXPECT_EQ(otherRuns, 1);
}

TEST_F(StandStill, BusyOrEarlyEntriesWaitForTheNextEntry) {
    Start();
    int runs = 0;
    const auto delayer = MakeDelayer(runs, false);
    (void)chr->AddAction<BaseNavigationCharacter::WaitAction>()->InitWithHandle();
    // Gives the queued action a step to begin, so the player is busy at the moment of entry.
    _world->Step();
    delayer->OnTriggerEnter({}, trigger);
    // The player is free again at once, yet the visit stays without effect: being busy is judged
    // on entry, not later.
    chr->ClearActions();
    _world->RunFor(2.0f);
    EXPECT_EQ(runs, 0) << "entered busy";
    EXPECT_FALSE(delayer->IsLoading());
    delayer->OnTriggerExit({}, trigger);

    // Works the same way: the two seconds run well past this moment, but an entry made before it
    // is not taken up afterwards. Only leaving and entering again starts the loader.
    delayer->SetIgnoreUntil(engine::Time::TimeSeconds() + 0.5f);
    delayer->OnTriggerEnter({}, trigger);
    _world->RunFor(2.0f);
    EXPECT_EQ(runs, 0) << "entered before IgnoreUntil";
    delayer->OnTriggerExit({}, trigger);
    delayer->OnTriggerEnter({}, trigger);
    _world->RunFor(2.0f);
    EXPECT_EQ(runs, 1);
}

TEST_F(StandStill, DeactivationEndsTheVisitAndIgnoresLaterEntries) {
    Start();
    int runs = 0, exits = 0;
    const auto delayer = MakeDelayer(runs, true);
    delayer->onCharacterExit = [&exits] { ++exits; };
    delayer->OnTriggerEnter({}, trigger);
    _world->RunFor(0.5f);
    // The loader has drained for 0.5 s by now. Deactivating must act as an exit, calling the exit
    // callback once, and also bring the image back to full.
    delayer->Deactivate();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(delayer->CurrentCharacter());
    EXPECT_FLOAT_EQ(Fill(*delayer), 1.0f) << "at rest";
    delayer->OnTriggerEnter({}, trigger);
    _world->RunFor(2.0f);
    EXPECT_FALSE(delayer->CurrentCharacter());
    EXPECT_EQ(runs, 0);
}

TEST_F(StandStill, ANonPositiveDelayRunsAtOnce) {
    Start();
    int runs = 0;
    const auto delayer = MakeDelayer(runs, false);
    // Set after Activate, so the delay has to be read when the visit happens and not when the
    // delayer is activated.
    delayer->openDelay = 0.0f;
    delayer->OnTriggerEnter({}, trigger);
    _world->Step(2);
    EXPECT_EQ(runs, 1);
}

// ---- the character visuals --------------------------------------------------------------------

class Visuals : public StandStill {
protected:
    // The path is looked up from the character's own transform, so the names must match its child
    // objects exactly.
    bool On(const char* path) const {
        return chr->GetTransform()->Find(path)->GetGameObject()->ActiveSelf();
    }
    // The order of the list is the order of the expected values in the tests. Cap, Beret and Crown
    // stand for items 0, 1 and 2, while item 3 switches both the Tiara and its Gem, so four items
    // give five entries.
    std::vector<bool> Hats() const {
        return {On("Hats/Cap"), On("Hats/Beret"), On("Hats/Crown"), On("Hats/Tiara"),
                On("Hats/Tiara Gem")};
    }
    std::vector<bool> Capes() const { return {On("Capes/Red"), On("Capes/Blue")}; }
};

TEST_F(Visuals, ShowTheEquippedItemsOfEachSet) {
    Start();
    EXPECT_EQ(Hats(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(Capes(), (std::vector<bool>{false, true}));
    const auto hats = engine::AssetDatabase::Load<ItemSet>("items/hats");
    // The item sets are reached through AGameProgress, hence the cast from the type that Progress
    // returns. This changes the saved equipment, and UpdateVisual then brings the objects in line
    // with it.
    std::dynamic_pointer_cast<AGameProgress>(Progress())->GetItemSet(*hats)->SetEquippedItem(3);
    chr->visualUpdater->UpdateVisual();
    EXPECT_EQ(Hats(), (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(Capes(), (std::vector<bool>{false, true})) << "another set is unchanged";
}

TEST_F(Visuals, PreviewAnItemWithoutEquippingIt) {
    Start();
    const auto hats = engine::AssetDatabase::Load<ItemSet>("items/hats");
    // Shows item 2, the Crown, for this set only; the capes keep following the saved equipment.
    chr->visualUpdater->UpdateVisual(hats, 2);
    EXPECT_EQ(Hats(), (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(Capes(), (std::vector<bool>{false, true}));
    // The unknown item has to be noticed before any object is switched, so the earlier preview
    // stays whole.
    EXPECT_THROW(chr->visualUpdater->UpdateVisual(hats, 9), engine::KeyNotFoundException);
    EXPECT_EQ(Hats(), (std::vector<bool>{false, false, true, false, false})) << "nothing changed";
    // Without arguments the saved equipment is shown again. The Cap returning proves that the
    // preview never wrote to the progress.
    chr->visualUpdater->UpdateVisual();
    EXPECT_EQ(Hats(), (std::vector<bool>{true, false, false, false, false})) << "saved equipment";
}

}  // namespace
}  // namespace cargo_test
