// Walking, the ground tolerance off a ledge, variable jumps with an air jump, the corner climb
// and the free-space test of a moved body, on static blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "modules/platformer/climb_from_corner.h"
#include "modules/platformer/side2d_move.h"
#include "tests/modules/platformer/platformer_fixtures.h"

namespace {

using engine::Vector2;
using platformer_test::PlatformerTest;

using Movement = PlatformerTest;

TEST_F(Movement, WalkingReachesTheWalkSpeedAndTurningBrakesWithTheBreakForceToo) {
    Floor();
    const auto hero = Hero({0, 0});
    world.Step(10);
    ASSERT_TRUE(hero->OnGroundStanding());
    hero->Input().MoveInput = {1, 0};
    world.RunFor(1.0f);
    // One second of full input is enough to reach the walk speed of 10, and the walk animation
    // then plays at its normal speed of 1.
    EXPECT_NEAR(hero->CurrentVelocity().x, 10.0f, 1e-3f);
    EXPECT_GT(hero->Direction(), 0.0f);
    const auto animation = hero->Animation().As<platformer_test::TestAnimation>();
    ASSERT_TRUE(animation->Playing(0, 1)) << "walking";
    EXPECT_NEAR(animation->Playing(0, 1)->speed, 1.0f, 1e-3f);

    hero->Input().MoveInput = {-1, 0};
    // Read after the input changes but before the step, so the difference covers exactly one step
    // of braking.
    const float before = hero->CurrentVelocity().x;
    world.Step();
    // A force of 60 on mass 1 for 0.02 s changes the speed by 1.2. The direction turns in that
    // same step, while the hero is still sliding the old way.
    EXPECT_NEAR(before - hero->CurrentVelocity().x, 60.0f * 0.02f, 1e-3f)
        << "ground and break force, one step of mass 1";
    EXPECT_LT(hero->Direction(), 0.0f);
    hero->Input().MoveInput = {0, 0};
    world.RunFor(1.0f);
    EXPECT_NEAR(hero->CurrentVelocity().x, 0.0f, 1e-3f);
    EXPECT_TRUE(animation->Playing(0, 0)) << "idle";

    // In the air without input nothing steers.
    const auto flier = Hero({20, 30});
    // At height 30 the flier is still falling after 10 steps. Its sideways speed must stay exactly
    // 3, with neither walking nor braking force acting in the air.
    flier->SetCurrentVelocity({3, 0, 0});
    world.Step(10);
    EXPECT_FLOAT_EQ(flier->CurrentVelocity().x, 3.0f);
}

TEST_F(Movement, OffALedgeTheGroundStaysForItsToleranceSoAJumpThenStartsFromTheGround) {
    // Two ledges ending at x = 2, one above the other: one hero walks off, one jumps off late.
    Floor(-50, 2);
    // Centred at x -24 and 52 wide, it ends at x 2 like the floor below, and its top is at y 20,
    // where the jumper stands.
    Block({-24, 19.5f}, {52, 1});
    const auto walker = Hero({0, 0});
    const auto jumper = Hero({0, 20});
    world.Step(10);
    walker->Input().MoveInput = jumper->Input().MoveInput = {1, 0};
    // Five units further back, the jumper reaches its edge about 25 steps after the walker at
    // speed 10. The walker's counting loop below runs at most 10 steps, so it cannot skip the step
    // in which the jumper loses its ground.
    jumper->SetPosition({-5, 20, 0});
    int kept = -1;
    bool jumped = false;
    // Runs until both heroes have passed their edge. The bound of 200 ends the test if one of them
    // never does.
    for (int step = 0; step < 200 && (kept < 0 || !jumped); ++step) {
        world.Step();
        Vector2 normal;
        // FindGround looks for ground at the present position, while OnGround also reports ground
        // kept by the tolerance. The first step in which they differ starts the count.
        if (kept < 0 && !walker->FindGround(normal)) {
            kept = 0;
            // kept counts the steps until OnGround turns false, including the one in which it
            // does.
            for (; walker->OnGround() && kept < 10; ++kept) world.Step();
        }
        if (!jumped && !jumper->FindGround(normal)) {
            ASSERT_TRUE(jumper->OnGround()) << "lost only this step";
            jumper->Input().Jump.SetValue(true);
            world.Step();
            jumped = true;
            EXPECT_GT(jumper->CurrentVelocity().y, 4.0f);
            // A late jump within the tolerance must not use up the air jump, which is still needed
            // below.
            EXPECT_EQ(jumper->CurrentAirJumpCount(), 0) << "a ground jump";
        }
    }
    // The next two steps (0.02 and 0.04 s past the last ground) keep it, the third (0.06) not.
    EXPECT_EQ(kept, 3);
    ASSERT_TRUE(jumped);

    // One air jump, no second.
    jumper->Input().Jump.SetValue(false);
    world.Step(10);
    // Measures the vertical speed across the pressed step and the released one, so gravity of two
    // steps is part of the result.
    const auto press = [&] {
        jumper->Input().Jump.SetValue(true);
        const float before = jumper->CurrentVelocity().y;
        world.Step();
        jumper->Input().Jump.SetValue(false);
        world.Step();
        return jumper->CurrentVelocity().y - before;
    };
    EXPECT_GT(press(), 2.0f);
    EXPECT_EQ(jumper->CurrentAirJumpCount(), 1);
    // The only air jump was spent by the press before, so this one changes nothing and gravity
    // lowers the speed.
    EXPECT_LT(press(), 0.0f) << "no air jump left: it falls on";
}

TEST_F(Movement, HoldingTheJumpLiftsHigherUntilTheInputTimeEnds) {
    Floor();
    // The lift from holding ends after 0.3 s, which is 15 steps. Holds of 1 and 5 steps end before
    // that; 20 and 60 both outlast it and must give the same height.
    const struct {
        int heldSteps;
        float apex = 0.0f;
    } cases[] = {{1}, {5}, {20}, {60}};
    std::vector<engine::Ref<Character2D>> heroes;
    // Five units apart, so the four heroes jump side by side in one run without touching.
    for (int i = 0; i < 4; ++i) heroes.push_back(Hero({i * 5.0f, 0}));
    world.Step(10);
    float apex[4] = {0, 0, 0, 0};
    // 80 steps are 1.6 s, long enough for the highest jump to come down again, which the last
    // check relies on.
    for (int step = 0; step < 80; ++step) {
        for (int i = 0; i < 4; ++i) heroes[i]->Input().Jump.SetValue(step < cases[i].heldSteps);
        world.Step();
        // The peak is passed during the run, so the highest position is collected step by step.
        for (int i = 0; i < 4; ++i) apex[i] = std::max(apex[i], heroes[i]->Position().y);
    }
    EXPECT_GT(apex[1], apex[0] + 0.1f) << "released early, lower";
    EXPECT_GT(apex[2], apex[1] + 0.1f);
    EXPECT_FLOAT_EQ(apex[3], apex[2]) << "no lift past 0.3 s";
    for (const auto& hero : heroes) EXPECT_TRUE(hero->OnGround()) << "landed again";
}

TEST_F(Movement, AFallingCharacterFacingALowWallClimbsOntoItsTop) {
    struct Case {
        const char* name;
        float wallHeight;
        // Applied before each world step. Forces act for one step only, and the rising case has to
        // renew its speed against gravity.
        std::function<void(Character2D&)> eachStep;
        bool climbs;
    };
    const Case cases[] = {
        {"walks into a low wall", 1.5f,
         [](Character2D& c) {
             // A gentle walk toward the wall, which is low enough to climb.
             c.Input().MoveInput = {0.3f, 0};
         },
         true},
        {"a wall above the highest setup", 3.0f,
         [](Character2D& c) {
             c.Input().MoveInput = {1, 0};
         },
         false},
        {"rises along the wall", 1.5f,
         [](Character2D& c) {
             c.Input().MoveInput = {1, 0};
             // Holds the vertical speed at 1, so the hero never falls along the wall, and the
             // climb needs a falling character.
             c.SetCurrentVelocity({c.CurrentVelocity().x, 1, 0});
         },
         false},
        {"faces away from the wall", 1.5f,
         [](Character2D& c) {
             // Turned away but pushed against the wall by a force, so contact alone is shown not
             // to be enough.
             c.SetDirection(-1);
             c.AddForce({20, 0});
         },
         false},
    };
    // Each case on its own stretch of one floor.
    Floor(-10, 100);
    std::vector<engine::Ref<Character2D>> heroes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float x = 20.0f * static_cast<float>(i);
        // Centred at x + 6 and 8 wide, the wall reaches from x + 2 to x + 10. Half its height as
        // the centre puts its foot on the floor and its top at wallHeight.
        Block({x + 6, cases[i].wallHeight / 2}, {8, cases[i].wallHeight});  // face at x + 2
        // The hero starts 1.2 units in front of the wall's face.
        heroes.push_back(Hero({x + 0.8f, 0}));
    }
    // A climb starts and ends within the run, so it is recorded as having happened once; the mode
    // at the end would not tell.
    std::vector<bool> climbing(std::size(cases), false);
    for (int step = 0; step < 100; ++step) {
        for (size_t i = 0; i < std::size(cases); ++i) cases[i].eachStep(*heroes[i]);
        world.Step();
        for (size_t i = 0; i < std::size(cases); ++i)
            if (heroes[i]->GetComponent<ClimbFromCorner>()->CurrentMode() ==
                ClimbFromCorner::Mode::Climbing)
                climbing[i] = true;
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto& hero = heroes[i];
        EXPECT_EQ(climbing[i], c.climbs) << c.name;
        // For the other cases only the absence of a climb is checked, not where the hero ended up.
        if (!c.climbs) continue;
        EXPECT_NEAR(hero->Position().y, c.wallHeight, 0.05f) << c.name;
        // Half a unit beyond the face at x + 2, so the hero stands on the top and does not hang at
        // its corner.
        EXPECT_GT(hero->Position().x, 20.0f * static_cast<float>(i) + 2.5f)
            << c.name << ": on top, past the face";
        EXPECT_TRUE(hero->OnGroundStanding()) << c.name;
        // The climb has to switch itself off once it is done, which leaves the hero to the
        // ordinary movement.
        EXPECT_EQ(hero->GetComponent<ClimbFromCorner>()->CurrentMode(),
                  ClimbFromCorner::Mode::Disabled)
            << c.name;
    }
}

TEST_F(Movement, TheFreeSpaceTestOfAMovedBodyReadsTheDropForEveryBodyShape) {
    // The floor ends at x 10, so the probes at x + 20 lie past it for all three bodies.
    Floor(-50, 10);
    // The offset of 0.5 puts the lowest point of the ball and of the crate at their origin, so the
    // measured distance equals the height of the position asked for.
    Template("ball", R"({"$type": "Template", "name": "Ball", "layer": 8, "components": [
        {"$type": "Rigidbody2D", "_bodyType": "Kinematic"},
        {"$type": "CircleCollider2D", "_radius": 0.5, "_offset": [0, 0.5]},
        {"$type": "Character2D", "_body": {"$object": "", "$component": "CircleCollider2D"}}]})");
    Template("crate", R"({"$type": "Template", "name": "Crate", "layer": 8, "components": [
        {"$type": "Rigidbody2D", "_bodyType": "Kinematic"},
        {"$type": "BoxCollider2D", "_size": [1, 1], "_offset": [0, 0.5]},
        {"$type": "Character2D", "_body": {"$object": "", "$component": "BoxCollider2D"}}]})");
    const engine::Ref<Character2D> bodies[] = {Hero({0, 5}), Spawn("ball", {3, 5}),
                                               Spawn("crate", {6, 5})};
    world.Step();
    for (const auto& body : bodies) {
        const float x = body->Position().x;
        engine::RaycastHit2D hit;
        // The position asked about is at height 1, while the body itself hangs at 5. The answer
        // must be for the place given, not for where the body is.
        ASSERT_TRUE(body->FindGroundAtPosition({x, 1}, 3, hit)) << body->Name();
        EXPECT_NEAR(hit.distance, 1.0f, 1e-3f) << body->Name() << ": one above the floor";
        ASSERT_TRUE(body->FindGroundAtPosition({x + 20, 1}, 3, hit)) << body->Name();
        // Free space with no ground in reach still counts as success, and the distance is then the
        // full search length of 3.
        EXPECT_FLOAT_EQ(hit.distance, 3.0f) << body->Name() << ": nothing below";
        // At y -0.5 the body would overlap the floor, and that is what makes the test fail, unlike
        // missing ground.
        EXPECT_FALSE(body->FindGroundAtPosition({x, -0.5f}, 3, hit)) << body->Name() << ": inside";
        // Even after a refusal the distance must be a number, because a NaN would spread through
        // later arithmetic.
        EXPECT_FALSE(std::isnan(hit.distance)) << body->Name();
    }
}

}  // namespace
