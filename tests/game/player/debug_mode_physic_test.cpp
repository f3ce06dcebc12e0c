// The debug physics mode: the saved flag takes effect at the next level start, the player's
// collider turns solid while a trigger twin keeps the player recognisable to trigger areas, and
// the level registers its instance.
#include "game/player/debug_mode_physic.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

// Plays a level whose player carries the debug physics component and checks the mode across two
// level starts in one session. SetData writes the flag to the saved progress, and the component
// reads it when a level starts, so a test must end the level and call Start again to see the
// change. The take delay, by contrast, changes at once in the running level.
class DebugPhysics : public CargoContextTest {
protected:
    // Returns an empty reference unless exactly one component is found, and callers assert on it.
    // Boot is left to the test, so a second call plays the level again with the progress kept.
    engine::Ref<DebugModePhysic> Start() {
        player = Play("levels/physic_walk");
        const auto found = engine::Object::FindObjectsOfType<DebugModePhysic>();
        if (found.size() != 1u) return {};
        return found.front();
    }
    engine::Ref<BaseLevelPlayer<>> player;
};

TEST_F(DebugPhysics, TheSavedModeAppliesFromTheNextLevelAndTheTwinTriggerStillFindsThePlayer) {
    Boot();
    auto debug = Start();
    ASSERT_TRUE(debug);
    EXPECT_FALSE(debug->IsPhysic());
    EXPECT_EQ(DebugModePhysic::Manager::Get(player)->debugModePhysic, debug);
    const auto body = debug->GetComponent<engine::BoxCollider>();
    EXPECT_TRUE(body->IsTrigger());
    EXPECT_FALSE(debug->StandInTrigger());

    debug->SetData(true);
    EXPECT_TRUE(Progress()->GetBool(DebugModePhysic::c_saveKey, false));
    EXPECT_FALSE(debug->IsPhysic()) << "the running level keeps its mode";
    EXPECT_TRUE(body->IsTrigger());
    // The running level has to end before the next Start; the flag lives in the progress, not in
    // the level.
    End(player);

    debug = Start();
    ASSERT_TRUE(debug);
    EXPECT_TRUE(debug->IsPhysic());
    const auto solid = debug->GetComponent<engine::BoxCollider>();
    const auto twin = debug->StandInTrigger();
    ASSERT_TRUE(twin);
    EXPECT_NE(twin, solid);
    EXPECT_FALSE(solid->IsTrigger()) << "the player collides physically";
    EXPECT_TRUE(twin->IsTrigger());
    EXPECT_TRUE(twin->Size() == solid->Size());
    EXPECT_TRUE(twin->Center() == solid->Center());
    engine::Ref<CharacterController> found;
    // Trigger areas recognise the player through TryGet, which refuses colliders that are not
    // triggers. Without the twin, a solid player would go unnoticed.
    EXPECT_TRUE(CharacterController::TryGet(twin, found));
    EXPECT_EQ(found, debug->GetComponent<CharacterController>());
    EXPECT_FALSE(CharacterController::TryGet(solid, found));
}

TEST_F(DebugPhysics, TheDebugMenuShortensTheTakeDelayAndRestoresTheOneReadAtStart) {
    Boot();
    const auto debug = Start();
    ASSERT_TRUE(debug);
    const auto& carry = debug->GetComponent<CharacterController>()->carryManager;
    ASSERT_TRUE(carry);
    // Copied by value, because carry refers to the live manager whose delay is about to change.
    const float atStart = carry->boxTakeDelay;
    EXPECT_GT(atStart, DebugModePhysic::kFastTakeDelay);
    debug->SetCargoTakeDelay(false);
    EXPECT_FLOAT_EQ(carry->boxTakeDelay, DebugModePhysic::kFastTakeDelay);
    // Repeated on purpose: if each call remembered the current delay as the one to restore, the
    // second would store the fast value and the original would be lost.
    debug->SetCargoTakeDelay(false);
    debug->SetCargoTakeDelay(true);
    EXPECT_FLOAT_EQ(carry->boxTakeDelay, atStart);
}

}  // namespace
}  // namespace cargo_test
