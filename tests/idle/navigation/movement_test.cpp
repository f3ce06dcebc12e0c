// The movers: walking a path with the grace window after it, hand steering without a path,
// turning on the spot, teleporting; the character-controller mover and its key driver; the
// physics-body mover and its ground probe.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "idle/navigation/character_body.h"
#include "idle/navigation/move_module.h"
#include "idle/navigation/navigation_actions.h"
#include "tests/idle/navigation/navigation_fixture.h"

namespace idle_test {
namespace {

/// The heading about world up, in degrees (0 along +z, 90 along +x).
float Yaw(const engine::Transform& t) {
    // The height of the forward axis plays no part, and atan2 gives -180 to 180 degrees. A quarter
    // turn to the right has forward (1, 0, 0), and atan2(1, 0) is 90. Differences of two headings
    // hold only while the turn between them does not cross 180.
    const Vector3 f = t.Forward();
    return std::atan2(f.x, f.z) * 57.29578f;
}

using NavMeshMovement = NavigationTest;

TEST_F(NavMeshMovement, AMoveActionWalksAroundAWallAndEndsOnceTheGraceWindowHasPassed) {
    Floor(20);
    Box("wall", {0, 1, 0}, {1, 2, 10});
    Bake();
    const Walker w = MakeWalker({-6, 0, 0});
    world.Step();
    ASSERT_TRUE(w.agent->IsOnNavMesh());
    w.character->AddAction<BaseNavigationCharacter::MoveAction>()->Init({6, 0, 0}, {});

    int frame = 0, arrived = -1, done = -1;
    // At most 1000 frames, 20 s of game time, so a move that does not end fails at the check of
    // done below instead of hanging the run.
    for (; frame < 1000 && done < 0; ++frame) {
        world.Step();
        const Vector3 p = w.Position();
        // The wall is 1 wide and 10 long around the origin, so its footprint is |x| < 0.5 and |z|
        // < 5.
        ASSERT_FALSE(std::fabs(p.x) < 0.5f && std::fabs(p.z) < 5.0f)
            << "in the wall at " << p.ToString();
        // Frame 0 is left out so that a path not yet there is not taken for an arrival. The first
        // later frame without a path is kept.
        if (arrived < 0 && frame > 0 && !w.agent->HasPath()) arrived = frame;
        if (!w.character->IsDoingAction()) done = frame;
    }
    ASSERT_GE(done, 0);
    EXPECT_LT(Flat(w.Position(), {6, 0, 0}), 0.01f);
    // The straight line is 12 m, from x = -6 to 6. Dividing by the speed and the frame time gives
    // the frames it would take, and the way round the wall's end must take more.
    EXPECT_GT(arrived, 12.0f / w.agent->Speed() / world.FrameTime()) << "it took the long way";
    // The mover sees the path gone in the next frame and counts as navigating for 1.5 steps
    // more, so the move ends three frames of one step after the arrival.
    EXPECT_EQ(done - arrived, 3);
}

TEST_F(NavMeshMovement, IsNavigatingHoldsForOneAndAHalfFixedStepsWithoutAPath) {
    const Walker w = MakeWalker({0, 0, 0});  // no mesh: the agent finds no path
    world.Step();
    EXPECT_FALSE(w.mover->IsNavigating());
    w.mover->Navigate({5, 0, 0});
    EXPECT_TRUE(w.mover->IsNavigating()) << "at once, before the agent reports anything";
    EXPECT_FALSE(w.agent->HasPath());
    // The window is 1.5 x 0.02 = 0.03 s. One step later 0.02 s have passed and it is still open;
    // after the second, 0.04 s have passed and it is shut.
    world.Step();
    EXPECT_TRUE(w.mover->IsNavigating()) << "one step later";
    world.Step();
    EXPECT_FALSE(w.mover->IsNavigating()) << "two steps later";

    // With frames of half a step the window holds for the same fixed-step time.
    world.SetFrameTime(0.01f);
    w.mover->Navigate({5, 0, 0});
    const float opened = engine::Time::FixedTime();
    int frames = 0;
    // Fixed time moves in steps of 0.02 s, so the first value past the 0.03 s window is 0.04,
    // whatever the frame length. If the window stayed open, the cap of 10 frames would give about
    // 0.1 s and fail the check.
    while (w.mover->IsNavigating() && frames < 10) {
        world.Step();
        ++frames;
    }
    EXPECT_NEAR(engine::Time::FixedTime() - opened, 0.04f, 1e-5f);
}

TEST_F(NavMeshMovement, HandInputTurnsAndDrivesTheAgentWhenThereIsNoPath) {
    Floor(40);
    Bake();
    const Walker w = MakeWalker({0, 0, 0});
    world.Step();
    ASSERT_TRUE(w.agent->IsOnNavMesh());

    // The input's x turns and its y drives forward. Ten frames of 0.02 s at full input should
    // cover 0.2 s of the agent's speed.
    w.mover->SetInput({0, 1});
    world.Step(10);
    EXPECT_NEAR(w.Position().z, 10 * 0.02f * w.agent->Speed(), 0.02f) << "straight ahead";
    EXPECT_NEAR(w.Position().x, 0, 1e-4f);

    w.mover->SetInput({1, 1});
    const float before = Yaw(w.Transform());
    world.Step(10);
    EXPECT_NEAR(Yaw(w.Transform()) - before, 10 * 0.02f * w.agent->AngularSpeed(), 1e-2f)
        << "angular speed x frame time x turn input, each frame";
    const Vector3 velocity = w.agent->Velocity();
    // A dot product of 0.999 allows about 2.6 degrees between the velocity and the facing, so a
    // velocity still pointing along the old heading would fail.
    EXPECT_GT(Vector3::Dot(velocity.Normalized(), w.Transform().Forward()), 0.999f)
        << "the velocity follows the new forward axis";

    w.mover->SetInput({0, 0});
    // The 20 frames leave time to brake. The resting place is read after them, so the braking
    // distance does not count as drift.
    world.Step(20);
    const Vector3 rest = w.Position();
    world.Step(5);
    EXPECT_LT(Flat(w.Position(), rest), 1e-5f) << "no input: it brakes and stays";
}

TEST_F(NavMeshMovement, TheTurnInputLeansTowardTheDirectionAndTurnsFullyForDirectionsBehind) {
    const Walker w = MakeWalker({0, 0, 0});  // facing +z
    // Ahead, the turn is the sideways part held to -1..1, and height has no effect on it. Behind,
    // it is full to the side the direction leans to, however short the direction is; straight
    // behind counts as left, -1.
    const struct {
        Vector3 direction;
        float turn;
    } cases[] = {
        {{0, 0, 1}, 0},     {{0.3f, 0, 1}, 0.3f}, {{-0.3f, 0, 1}, -0.3f},
        {{3, 0, 0.5f}, 1},  {{0.1f, 7, 1}, 0.1f}, {{0, 0, -1}, -1},
        {{0.2f, 0, -1}, 1}, {{-0.2f, 0, -1}, -1}, {{0.01f, 0, -0.01f}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction.ToString());
        EXPECT_FLOAT_EQ(w.mover->CalculateTurnInput(c.direction), c.turn);
        // The start values differ from the expected turns, so Turn has to replace x, and the 0.25
        // shows that y is left alone.
        w.mover->SetInput({0.5f, 0.25f});
        w.mover->Turn(c.direction);
        EXPECT_EQ(w.mover->Input(), engine::Vector2(c.turn, 0.25f))
            << "Turn keeps the forward input";
        w.mover->SetWorldInput(c.direction);
        // The forward input is the full length, height included and not held to 1: for (0.1, 7, 1)
        // it is about 7.07.
        EXPECT_EQ(w.mover->Input(), engine::Vector2(c.turn, c.direction.Magnitude()));
    }
}

TEST_F(NavMeshMovement, SetDirectionTurnsOnTheSpotUntilTheCharacterFacesTheDirection) {
    Floor(20);
    Bake();
    const Walker w = MakeWalker({0, 0, 0});
    world.Step();
    const Ref<GameObject> frame = Object("frame", {3, 0, 0});
    frame->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));
    // +z in a frame turned a quarter to the right: +x in the world.
    w.character->AddAction<BaseNavigationCharacter::SetDirection>()->Init({0, 0, 1},
                                                                          frame->GetTransform());
    int frames = 0;
    // The cap of 200 frames is 4 s. The facing check after the loop accepts about 5.7 degrees of
    // error.
    for (; w.character->IsDoingAction() && frames < 200; ++frames) world.Step();
    EXPECT_GT(Vector3::Dot(w.Transform().Forward(), {1, 0, 0}), 0.995f);
    // The turn comes from heading 0 up toward 90, so stopping at the first frame within the
    // tolerance leaves the heading below 90. An overshoot would fail here.
    EXPECT_LT(Yaw(w.Transform()), 90.0f) << "it stops once within the facing tolerance";
    // The mover keeps applying the input it was last given, so the action has to clear it when it
    // ends or the character would go on turning.
    EXPECT_EQ(w.mover->Input(), engine::Vector2::Zero);
    EXPECT_LT(Flat(w.Position(), {0, 0, 0}), 1e-4f) << "on the spot";
}

TEST_F(NavMeshMovement, TeleportPutsTheAgentOnTheMeshOrMovesTheObjectOffIt) {
    // This half has to come before the bake: without a mesh the agent is off it, and the object
    // takes the pose exactly, height included.
    const Walker off = MakeWalker({0, 5, 0});
    off.mover->Teleport({{2, 3, 4}, Quaternion::Euler(0, 45, 0)});
    EXPECT_EQ(off.Position(), Vector3(2, 3, 4));
    EXPECT_NEAR(Yaw(off.Transform()), 45, 1e-3f);

    Floor(20);
    Bake();
    const Walker on = MakeWalker({0, 0, 0});
    world.Step();
    ASSERT_TRUE(on.agent->IsOnNavMesh());
    on.mover->Teleport({{3, 0.7f, -2}, Quaternion::Euler(0, -90, 0)});
    EXPECT_LT(Flat(on.agent->NextPosition(), {3, 0, -2}), 1e-3f);
    EXPECT_LT(on.agent->NextPosition().y, 0.2f) << "warped onto the mesh, not to 0.7 above it";
    EXPECT_NEAR(Yaw(on.Transform()), -90, 1e-3f);
}

class ControllerMovement : public NavigationTest {
protected:
    ControllerMovement() {
        // The two times differ so that a mover using the wrong one shows up: half turn input gives
        // 0.5 x 540 x 0.05 = 13.5 degrees a frame, but would give 5.4 with the fixed step.
        world.SetFrameTime(0.05f);  // frames longer than the 0.02 s fixed step
        Floor(40);
        auto go = Object("walker", {0, 1.1f, 0});
        controller = go->AddComponent<engine::CharacterController>();
        mover = go->AddComponent<MoveModule>();
        keys = go->AddComponent<MoveModuleTests>();
        keys->moveModule = mover;
        // The key driver writes the mover's input, so it stays off while a test sets that input by
        // hand.
        keys->SetEnabled(false);
        world.Step(5);  // settle on the floor
    }
    // Injected keys are global state and would still be held down in the next test.
    ~ControllerMovement() override { engine::InputInjector::Reset(); }

    Ref<engine::CharacterController> controller;
    Ref<MoveModule> mover;
    Ref<MoveModuleTests> keys;
};

TEST_F(ControllerMovement, TurnsByTheTurnSpeedTimesTheFrameTimeAndWalksAtItsSpeed) {
    engine::Transform& t = *mover->GetTransform();
    mover->SetInput({0.5f, 0});
    world.Step();
    EXPECT_NEAR(Yaw(t), 0.5f * 540 * 0.05f, 1e-3f);
    world.Step();
    EXPECT_NEAR(Yaw(t), 2 * 0.5f * 540 * 0.05f, 1e-3f);

    mover->SetInput({0, 1});
    const Vector3 start = t.Position();
    world.Step(4);
    // The walker now heads 27 degrees to the right, so the distance is measured in the ground
    // plane and not along one axis.
    EXPECT_NEAR(Flat(t.Position(), start), 4 * 0.05f * mover->speed, 0.01f);
    EXPECT_TRUE(controller->IsGrounded());
}

TEST_F(ControllerMovement, WorldInputTurnsAtTheFullRateForSmallAnglesAndKeysDriveIt) {
    // Here the turn is ten times the sideways part, held to -1..1: 0.05 gives 0.5 and 0.2 gives 1.
    // Unlike the agent's mover, this one drops the height before taking the length, so the 5 in
    // the fourth case adds nothing. No frame runs between the cases, so the walker keeps facing
    // +z.
    const struct {
        Vector3 input;
        engine::Vector2 expected;
    } cases[] = {
        {{0, 0, 1}, {0, 1}},
        {{0.05f, 0, 1}, {0.5f, std::hypot(0.05f, 1.0f)}},
        {{0.2f, 0, 1}, {1, std::hypot(0.2f, 1.0f)}},
        {{-0.02f, 5, 1}, {-0.2f, std::hypot(0.02f, 1.0f)}},
        {{0, 0, -1}, {-1, 1}},
    };
    for (const auto& c : cases) {
        mover->SetWorldInput(c.input);
        EXPECT_NEAR(mover->Input().x, c.expected.x, 1e-5f) << c.input.ToString();
        EXPECT_NEAR(mover->Input().y, c.expected.y, 1e-5f) << c.input.ToString();
    }

    keys->SetEnabled(true);
    engine::InputInjector::KeyDown(engine::KeyCode::D);
    // A letter key and an arrow key together make one diagonal. Unlimited it would be 1.41 long;
    // cut to length 1 its sideways part is about 0.71, which still gives a full turn.
    engine::InputInjector::KeyDown(engine::KeyCode::UpArrow);
    world.Step();
    EXPECT_NEAR(mover->Input().x, 1, 1e-5f) << "ahead and to the right";
    EXPECT_NEAR(mover->Input().y, 1, 1e-5f) << "the keys' direction is at most 1 long";
}

class BodyMovement : public NavigationTest {
protected:
    BodyMovement() {
        Floor(40);
        // The probe starts at the object's origin, 0.1 above the ball's bottom.
        auto go = Object("body", {0, 0.1f, 0});
        // The object is inactive while it is put together, so the body first wakes with its
        // collider and rigidbody in place.
        go->SetActive(false);
        auto ball = go->AddComponent<engine::SphereCollider>();
        ball->SetRadius(0.5f);
        // The ball's centre is at 0.1 + 0.4 = 0.5, so with a radius of 0.5 its bottom is at height
        // 0.
        ball->SetCenter({0, 0.4f, 0});
        rigidbody = go->AddComponent<engine::Rigidbody>();
        body = go->AddComponent<CharacterBody>();
        go->SetActive(true);
    }

    Ref<engine::Rigidbody> rigidbody;
    Ref<CharacterBody> body;
};

TEST_F(BodyMovement, TheGroundProbeFindsTheFloorAndStopsOnceTheBodySleeps) {
    EXPECT_FALSE(body->OnGround());
    EXPECT_EQ(body->GroundNormal(), Vector3::Up);
    world.Step(3);  // the first probe runs before the world's first step
    EXPECT_TRUE(body->OnGround());
    EXPECT_NEAR(body->GroundNormal().y, 1, 1e-4f);

    rigidbody->Sleep();
    world.Step();
    EXPECT_FALSE(body->Enabled()) << "a sleeping body ends the probes";
    // Kinematic, so the body stays at height 5 and does not fall back. With the probes ended, the
    // result from the floor is kept although the floor is now far below.
    rigidbody->SetIsKinematic(true);
    rigidbody->GetTransform()->SetPosition({0, 5, 0});
    world.Step();
    EXPECT_TRUE(body->OnGround()) << "the last result stays";
}

TEST_F(BodyMovement, MovesReachTheirTargetInOnePhysicsStep) {
    rigidbody->SetUseGravity(false);
    world.Step();
    body->MoveTo(Vector3(1, 0.1f, 0));
    // The velocity is set by the call itself, before any step: 1 m in 0.02 s is 50 m/s. The turn
    // below is alike, 30 degrees or 0.524 rad in 0.02 s, about 26.2 rad/s.
    EXPECT_NEAR(rigidbody->Velocity().x, 1 / 0.02f, 1e-3f) << "the velocity of one step";
    body->RotateTo(Quaternion::Euler(0, 30, 0));
    EXPECT_NEAR(rigidbody->AngularVelocity().y, 30 * 0.017453292f / 0.02f, 0.5f);

    // The moves above left their velocities on the body, and the force checks below need it to
    // start from rest.
    rigidbody->SetVelocity(Vector3::Zero);
    rigidbody->SetAngularVelocity(Vector3::Zero);
    // With a maximum force and an axis, the part of the move along the axis is removed. This
    // target lies straight up, so no force is left.
    body->MoveTo(rigidbody->Position() + Vector3(0, 2, 0), 1000, Vector3::Up);
    world.Step();
    EXPECT_EQ(rigidbody->Velocity(), Vector3::Zero) << "nothing along up";
    body->MoveTo(rigidbody->Position() + Vector3(0, 0, 5), 10, Vector3::Up);
    world.Step();
    // A force of 10 over one step changes the velocity by 10 / mass x 0.02, far less than the 5 m
    // in one step would need.
    EXPECT_NEAR(rigidbody->Velocity().z, 10 / rigidbody->Mass() * 0.02f, 1e-3f)
        << "the force clamped to its maximum";

    rigidbody->SetIsKinematic(true);
    body->MoveTo(engine::Pose({2, 0.1f, 2}, Quaternion::Euler(0, 90, 0)));
    // A kinematic body takes the pose in the physics step, so the step has to come before the
    // checks.
    world.Step();
    EXPECT_LT(Vector3::Distance(rigidbody->Position(), {2, 0.1f, 2}), 1e-4f);
    EXPECT_NEAR(Yaw(*rigidbody->GetTransform()), 90, 1e-2f);
}

}  // namespace
}  // namespace idle_test
