// The player character: recognition by its trigger, the remote speeds at its start, walking from
// the controls' input and the nested walk stops, the guide arrow, the warning text, the
// wrong-drop-area effect and the drop-area hint.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"
#include "idle/navigation/navigation_actions.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

// Plays a walking level and drives its one player character directly, through SetInput and calls
// on its modules, instead of through touch controls. Each test calls Start first, which fills the
// two shared references, then advances the simulated world by steps or seconds and compares
// positions or module state before and after. Movement checks therefore use bounds rather than
// exact values, with room for speeding up and slowing down. The warning, drop-area effect and hint
// are reached as members of the character and tested on their own.
class PlayerCharacter : public CargoContextTest {
protected:
    // The remote values go in at Boot, before the level is played, because the character picks its
    // speeds up at its start. Results are left in members since gtest's ASSERT macros need a
    // function returning void.
    void Start(const engine::sdk::RemoteValues& remote = {}) {
        Boot(remote);
        player = Play("levels/walk");
        const auto found = engine::Object::FindObjectsOfType<CharacterController>();
        ASSERT_EQ(found.size(), 1u);
        chr = found.front();
        ASSERT_TRUE(chr->moveModule->IsOnNavMesh());
    }
    engine::Vector3 At() const { return chr->GetTransform()->Position(); }

    engine::Ref<BaseLevelPlayer<>> player;
    engine::Ref<CharacterController> chr;
};

TEST_F(PlayerCharacter, IsFoundOnlyThroughItsTaggedTrigger) {
    Start();
    EXPECT_EQ(chr->GetGameObject()->Tag(), CharacterController::PlayerTag);
    EXPECT_EQ(chr->Player(), player);
    const auto own = chr->GetComponent<engine::CapsuleCollider>();
    const auto plain = engine::GameObject::Create("Plain");
    const auto plainTrigger = plain->AddComponent<engine::BoxCollider>();
    plainTrigger->SetIsTrigger(true);
    plain->SetTag(CharacterController::PlayerTag);
    // Added to the player's own object, so the tag and the character component both match and only
    // the missing trigger flag can cause the refusal.
    const auto solid = chr->GetGameObject()->AddComponent<engine::BoxCollider>();
    const auto untagged = engine::GameObject::Create("Untagged");
    const auto untaggedTrigger = untagged->AddComponent<engine::BoxCollider>();
    untaggedTrigger->SetIsTrigger(true);
    // The reverse of the plain object: trigger and character are present, and only the tag is
    // missing.
    untagged->AddComponent<CharacterController>();
    const struct {
        const char* name;
        engine::Ref<engine::Collider> collider;
        bool found;
    } cases[] = {{"the player's trigger", own, true},
                 {"a tagged trigger without a character", plainTrigger, false},
                 {"the player's solid collider", solid, false},
                 {"a character's trigger with another tag", untaggedTrigger, false},
                 {"none", {}, false}};
    for (const auto& c : cases) {
        // Starts out holding the player, so that the cases expected to fail also prove that TryGet
        // empties its output rather than leaving the old value in it.
        engine::Ref<CharacterController> got = chr;
        EXPECT_EQ(CharacterController::TryGet(c.collider, got), c.found) << c.name;
        EXPECT_EQ(got, c.found ? chr : engine::Ref<CharacterController>()) << c.name;
    }
    EXPECT_TRUE(chr->Owns(own));
    EXPECT_FALSE(chr->Owns(plainTrigger));
}

TEST_F(PlayerCharacter, TakesItsSpeedsFromRemoteValuesElseKeepsTheAuthoredOnes) {
    // A null entry leaves the key out of the remote values altogether. The first case thus shows
    // the authored 6 and 1, the second the strings "9" and "0.5" read as numbers.
    const struct {
        const char* speed;
        const char* ratio;
        float expectedSpeed, expectedRatio;
    } cases[] = {{nullptr, nullptr, 6.0f, 1.0f}, {"9", "0.5", 9.0f, 0.5f}};
    for (const auto& c : cases) {
        // Each case needs a fresh boot, as the speeds are taken when the character starts.
        Restart();
        engine::sdk::RemoteValues remote;
        if (c.speed) remote["mainCharacterSpeed"] = c.speed;
        if (c.ratio) remote["mainCharacterCarrySpeedRatio"] = c.ratio;
        Start(remote);
        EXPECT_FLOAT_EQ(chr->moveModule->Speed(), c.expectedSpeed) << (c.speed ? c.speed : "-");
        EXPECT_FLOAT_EQ(chr->carryManager->carrySpeedRate, c.expectedRatio);
        EXPECT_FALSE(chr->arrowModule->Active());
        EXPECT_FALSE(chr->findDropAreaText.root->GetGameObject()->ActiveSelf());
    }
}

TEST_F(PlayerCharacter, WalksInTheInputDirectionAndStopsWithoutInput) {
    Start();
    EXPECT_FALSE(chr->IsWalking()) << "the input is zero until the controls write it";
    const engine::Vector3 from = At();
    // Set once and not repeated: the input stays in force over the following frames until another
    // SetInput replaces it.
    chr->SetInput({1.0f, 0.0f, 0.0f});
    _world->RunFor(2.0f);
    EXPECT_TRUE(chr->IsWalking());
    const engine::Vector3 moved = At() - from;
    // At the authored speed of 6, two seconds give at most 12 units; asking for more than 8 leaves
    // room for speeding up.
    EXPECT_GT(moved.x, 8.0f) << "close to full speed";
    EXPECT_NEAR(moved.z, 0.0f, 0.5f);
    chr->SetInput({});
    _world->Step(2);
    EXPECT_FALSE(chr->IsWalking());
    // Taken right after the input is cleared, so the 0.3 allowed below covers whatever distance
    // the player still needs to come to rest.
    const engine::Vector3 rest = At();
    _world->RunFor(1.0f);
    EXPECT_LT((At() - rest).Magnitude(), 0.3f);
}

TEST_F(PlayerCharacter, NestedWalkStopsAndQueuedActionsHoldItStill) {
    Start();
    chr->SetInput({0.0f, 0.0f, 1.0f});
    // Stop requests are counted, not a flag: two StopWalking calls need two StartWalking calls
    // before the player moves again. The input set above stays in place throughout.
    chr->StopWalking();
    chr->StopWalking();
    _world->RunFor(0.5f);
    engine::Vector3 before = At();
    _world->RunFor(0.5f);
    EXPECT_LT((At() - before).Magnitude(), 0.3f) << "two requests held";
    EXPECT_FALSE(chr->IsWalking());
    chr->StartWalking();
    before = At();
    _world->RunFor(0.5f);
    EXPECT_LT((At() - before).Magnitude(), 0.3f) << "one request still held";
    chr->StartWalking();
    before = At();
    _world->RunFor(0.5f);
    // Half a second at speed 6 is at most 3 units, so more than 1 shows real walking. It also
    // shows that the input outlived both stops, since nobody set it again.
    EXPECT_GT((At() - before).Magnitude(), 1.0f) << "both released";

    (void)chr->AddAction<BaseNavigationCharacter::WaitAction>()->InitWithHandle();
    // The player is still walking when the action is added; this half second lets it come to rest
    // before the position is sampled.
    _world->RunFor(0.5f);
    EXPECT_TRUE(chr->IsBusy());
    before = At();
    _world->RunFor(0.5f);
    EXPECT_LT((At() - before).Magnitude(), 0.3f) << "a running action holds the input back";
}

TEST_F(PlayerCharacter, ArrowStopsWithinItsStopDistanceMeasuredInThreeDimensions) {
    Start();
    auto& arrow = *chr->arrowModule;
    const engine::Vector3 at = At();
    // The height counts: the full distance is 3, over the stop distance of 2, while a distance on
    // the ground alone would be 0 and would stop the arrow.
    arrow.SetTarget(at + engine::Vector3(0.0f, 3.0f, 0.0f), 2.0f, false);
    _world->Step();
    EXPECT_TRUE(arrow.Active()) << "a target 3 above is farther than 2, whatever lies beneath";
    EXPECT_FALSE(arrow.textTransform->GetGameObject()->ActiveSelf());

    // No step runs before the checks that follow, so SetTarget itself has to show the arrow and
    // its text and turn it.
    arrow.SetTarget(at + engine::Vector3(6.0f, 0.0f, 0.0f), 2.0f, true);
    EXPECT_TRUE(arrow.arrow->IsActive());
    EXPECT_TRUE(arrow.textTransform->GetGameObject()->ActiveSelf());
    // Rotating the forward axis gives the direction the arrow points in. The target lies along +x,
    // so x should be close to 1.
    const engine::Vector3 facing =
        arrow.arrow->GetTransform()->Rotation() * engine::Vector3::Forward;
    EXPECT_NEAR(facing.x, 1.0f, 1e-4f) << "turned towards the target at once";
    chr->SetInput({1.0f, 0.0f, 0.0f});
    float walked = 0.0f;
    // The player has 4 of the 6 units to cover before coming within 2, well under a second at
    // speed 6. The limit of 5 seconds only keeps a failing run from looping forever.
    while (arrow.Active() && walked < 5.0f) {
        _world->Step();
        walked += _world->FrameTime();
    }
    EXPECT_FALSE(arrow.Active());
    // The check runs before the frame's step, so the player ends at most one step nearer.
    const float step = 6.0f * _world->FrameTime();
    const float left = (arrow.TargetPos() - At()).Magnitude();
    EXPECT_LE(left, 2.0f);
    // Two steps of slack: the check that stops the arrow may find the player up to one step inside
    // the limit, and that frame's own move adds another. With a frame of 0.02 s a step is 0.12, so
    // the distance left lies between 1.76 and 2.
    EXPECT_GT(left, 2.0f - 2.0f * step) << "stopped on coming within 2";
    EXPECT_FALSE(arrow.arrow->IsActive());
    EXPECT_FALSE(arrow.textTransform->GetGameObject()->ActiveSelf());

    chr->SetInput({});
    // The target is only 0.5 away, nearer than the distance that stopped the arrow before, so only
    // the stop distance of 0 keeps it active.
    arrow.SetTarget(At() + engine::Vector3(0.0f, 0.0f, 0.5f), 0.0f, false);
    _world->Step(4);
    EXPECT_TRUE(arrow.Active()) << "stop distance 0 waits for another part to stop it";
}

TEST_F(PlayerCharacter, ANewWarningKeepsTheTextForItsFullDuration) {
    Start();
    auto& warning = *chr->needToOpenRoomWarning;
    EXPECT_FALSE(warning.IsShown());
    warning.Display(*chr, 3.0f);
    _world->RunFor(2.0f);
    EXPECT_TRUE(warning.IsShown());
    // The first display would close at 3 s, the second, made at 2 s, at 5 s. The checks fall at
    // 4.5 s, past the first close, and at 5.25 s, past the second.
    warning.Display(*chr, 3.0f);
    _world->RunFor(2.5f);
    EXPECT_TRUE(warning.IsShown()) << "the first display's close was dropped";
    _world->RunFor(0.75f);
    EXPECT_FALSE(warning.IsShown());
}

TEST_F(PlayerCharacter, WrongDropAreaEffectPlaysOnceAfterLingering) {
    Start();
    auto& module = *chr->warningParticleModule;
    const auto& effect = module.wrongZoneEffect;
    const struct {
        const char* name;
        // Idle time has to add up to 0.75 s. In the first case 0.5 + 0.25 reaches it and the
        // further 0.5 does not play the effect again. The second lasts 1.2 s in all, but its busy
        // step does not count and no play follows.
        std::vector<std::pair<float, bool>> steps;  // time, busy
        bool exitAfterFirst;
        int32_t plays;
    } cases[] = {
        {"0.75 s idle", {{0.5f, false}, {0.25f, false}, {0.5f, false}}, false, 1},
        {"busy restarts", {{0.5f, false}, {0.5f, true}, {0.2f, false}}, false, 0},
        {"left early", {{0.5f, false}, {0.5f, false}}, true, 0},
    };
    for (const auto& c : cases) {
        // The same effect serves all the cases, so plays are counted as the change in its run
        // number.
        const int32_t runs = effect->RunId();
        module.OnEnter();
        bool first = true;
        for (const auto& [time, busy] : c.steps) {
            module.ParticleUpdate(time, busy);
            if (first && c.exitAfterFirst) module.OnExit();
            first = false;
        }
        EXPECT_EQ(effect->RunId() - runs, c.plays) << c.name;
        // The module stays ready only while the visit goes on and the effect has not played; both
        // playing and leaving end that.
        EXPECT_EQ(module.IsReady(), c.plays == 0 && !c.exitAfterFirst) << c.name;
        // Closes the visit so that the next case's OnEnter begins a new one. For the case that
        // left early this is a second OnExit.
        module.OnExit();
    }
}

TEST_F(PlayerCharacter, DropAreaHintNamesTheItemWhileShown) {
    Start();
    auto& hint = chr->findDropAreaText;
    hint.SetEnabled(true, "Sofa");
    EXPECT_TRUE(hint.root->GetGameObject()->ActiveSelf());
    EXPECT_EQ(hint.text->GetText(), "Bring the Sofa to its room");
    hint.SetEnabled(false, "");
    EXPECT_FALSE(hint.root->GetGameObject()->ActiveSelf());
    hint.SetEnabled(true, "");
    EXPECT_EQ(hint.text->GetText(), "Bring the Sofa to its room") << "no name keeps the text";
}

}  // namespace
}  // namespace cargo_test
