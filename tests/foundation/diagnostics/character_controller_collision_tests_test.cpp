/*
 * Runs a component in a simulated world to check that it moves the body it is given and logs the
 * contacts it meets. One instance steers a CharacterController through a trigger zone up to a
 * wall; a second one drives a Rigidbody into a post. Positions, speed and log text are compared
 * after fixed numbers of steps.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "foundation/diagnostics/character_controller_collision_tests.h"

namespace {

using engine::GameObject;

TEST(CharacterControllerCollisionTests, MovesWhatIsSetAndLogsEveryContact) {
    engine::TestWorld world(0.02f, 0.02f);
    engine::Physics::ResetSettings();
    engine::LogCapture log;
    auto wall = GameObject::Create("wall");
    wall->GetTransform()->SetPosition({3, 0, 0});
    wall->AddComponent<engine::BoxCollider>()->SetSize({1, 4, 4});
    auto zone = GameObject::Create("zone");
    zone->GetTransform()->SetPosition({1.5f, 0, 0});
    zone->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);

    auto player = GameObject::Create("player");
    auto tester = player->AddComponent<CharacterControllerCollisionTests>();
    tester->controller = player->AddComponent<engine::CharacterController>();
    tester->velocity = {2, 0, 0};
    // At 0.02 a step, 60 steps at speed 2 would cover 2.4 units, more than the 2 that are free
    // before the wall.
    world.Step(60);
    EXPECT_LT(player->GetTransform()->Position().x, 2.5f - 0.5f + 1e-3f) << "stopped at the wall";
    EXPECT_TRUE(
        log.Contains("player (CharacterControllerCollisionTests) -> OnControllerColliderHit: wall "
                     "(BoxCollider)"));
    EXPECT_TRUE(log.Contains(
        "player (CharacterControllerCollisionTests) -> OnTriggerEnter: zone (BoxCollider)"));

    auto crate = GameObject::Create("crate");
    crate->GetTransform()->SetPosition({-3, 0, 0});
    crate->AddComponent<engine::BoxCollider>();
    auto pusher = crate->AddComponent<CharacterControllerCollisionTests>();
    pusher->rigidbody = crate->AddComponent<engine::Rigidbody>();
    // Nothing in the scene would hold the crate up against gravity.
    pusher->rigidbody->SetUseGravity(false);
    pusher->velocity = {0, 0, 3};
    auto post = GameObject::Create("post");
    post->GetTransform()->SetPosition({-3, 0, 2});
    post->AddComponent<engine::BoxCollider>();
    // Ten steps at speed 3 cover about 0.6 units, so the crate has not reached the post when its
    // speed is read.
    world.Step(10);
    EXPECT_NEAR(pusher->rigidbody->Velocity().z, 3.0f, 0.01f)
        << "its velocity is set each physics step";
    world.Step(20);
    EXPECT_TRUE(log.Contains(
        "crate (CharacterControllerCollisionTests) -> OnCollisionEnter: post (BoxCollider)"));
    // The boxes touch when their centres are 1 apart, and the post stands at z = 2.
    EXPECT_NEAR(crate->GetTransform()->Position().z, 1.0f, 0.05f) << "held up by the post";
}

}  // namespace
