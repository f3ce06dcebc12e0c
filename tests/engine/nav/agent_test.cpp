/*
 * Walks navigation agents over small baked levels and checks where they go, how fast, and when
 * they keep or lose a path. A test lays out colliders, bakes them, adds an agent and steps the
 * fixture's world in 0.02 s frames, reading position, velocity and path state between steps.
 * SetDestination is refused while an agent is off the mesh, so tests that walk bake first. Scenes
 * run twice in one test are separated by Restart.
 */
#include <cstring>
#include <functional>

#include "engine/base/errors.h"
#include "engine/core/behaviour.h"
#include "nav_fixture.h"

namespace nav_test {
namespace {

class Agents : public NavTest {
protected:
    /// A 20 x 20 floor with a 1 m thick, 10 m long wall across x = 0.
    void WallLevel(bool carvedWall) {
        Floor(20);
        // Both variants block the same 1 x 2 x 10 box. The obstacle is no collider, so the bake
        // sees bare floor and the hole is cut later, while the box is part of the baked sources.
        if (carvedWall) {
            auto obstacle = Object("wall", {0, 1, 0})->AddComponent<engine::NavMeshObstacle>();
            obstacle->SetSize({1, 2, 10});
            obstacle->SetCarving(true);
            obstacle->SetCarveOnlyStationary(false);
        } else {
            Box("wall", {0, 1, 0}, {1, 2, 10});
        }
        Bake();
    }
};

TEST_F(Agents, AnAgentWalksAroundAWallToItsTargetWithoutEnteringIt) {
    for (const bool carved : {false, true}) {
        SCOPED_TRACE(carved ? "carving obstacle" : "baked collider");
        WallLevel(carved);
        auto agent = Agent("walker", {-6, 0, 0});
        world.Step();  // the obstacle carves in the first frame
        ASSERT_TRUE(agent->IsOnNavMesh());
        ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
        EXPECT_FALSE(agent->PathPending());
        EXPECT_EQ(agent->PathStatus(), engine::NavMeshPathStatus::PathComplete);
        const auto corners = agent->Path().Corners();
        ASSERT_GE(corners.size(), 3u) << "the path turns round the wall";
        EXPECT_GT(agent->RemainingDistance(), 12.0f);

        Vector3 last = agent->GetTransform()->Position();
        float fastest = 0;
        int frames = 0;
        // The path is dropped on arrival, which ends the loop. The cap of 1000 frames (20 s) stops
        // a stuck agent from hanging the test; the HasPath check below then fails.
        for (; agent->HasPath() && frames < 1000; ++frames) {
            world.Step();
            const Vector3 p = agent->GetTransform()->Position();
            ASSERT_FALSE(std::fabs(p.x) < 0.5f && std::fabs(p.z) < 5.0f)
                << "inside the wall at " << p.ToString();
            fastest = std::max(fastest, Flat(p, last) / world.FrameTime());
            last = p;
        }
        EXPECT_FALSE(agent->HasPath());
        EXPECT_LT(Flat(last, {6, 0, 0}), 0.01f);
        EXPECT_TRUE(agent->Velocity() == Vector3::Zero);
        EXPECT_LE(fastest, agent->Speed() * 1.001f);
        // A detour round an end at z = 5 is at least 2 * sqrt(36 + 25) = 15.6 m. At the default
        // 3.5 m/s, 14 m alone takes 14 / 3.5 / 0.02 = 200 frames.
        EXPECT_GT(frames, 14.0f / agent->Speed() / world.FrameTime()) << "it took the long way";
        EXPECT_EQ(agent->RemainingDistance(), 0.0f);
        Restart();
    }
}

TEST_F(Agents, SpeedAccelerationAndTurningShapeTheWalk) {
    Floor(40);
    Bake();
    auto agent = Agent("walker", {0, 0, 0});
    agent->SetSpeed(4);
    agent->SetAcceleration(2);
    agent->SetAngularSpeed(90);
    ASSERT_TRUE(agent->SetDestination({15, 0, 0}));
    world.Step();
    EXPECT_NEAR(agent->Velocity().Magnitude(), 2 * 0.02f, 1e-4f) << "one frame of acceleration";
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity, agent->GetTransform()->Rotation()),
                90 * 0.02f, 1e-3f);
    // Full speed takes 4 / 2 = 2 s and 4 m, and braking another 4 m. After 3 s the agent is near x
    // = 8, short of x = 11 where braking must begin, and its 90 degree turn from +z to +x ended
    // after 1 s.
    world.RunFor(3);
    EXPECT_NEAR(agent->Velocity().Magnitude(), 4, 1e-4f) << "at full speed";
    EXPECT_NEAR(agent->GetTransform()->Forward().x, 1, 1e-4f) << "facing where it goes";
    RunUntilArrived(agent);
    EXPECT_LT(Flat(agent->GetTransform()->Position(), {15, 0, 0}), 0.01f) << "braked in time";
}

TEST_F(Agents, WithAStoppingDistanceTheAgentHaltsShortAndKeepsItsPath) {
    Floor(40);
    Bake();
    auto agent = Agent("walker", {0, 0, 0});
    agent->SetStoppingDistance(2);
    ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
    // A fixed time is used because the path stays, so RunUntilArrived would run to its limit. The
    // 8 m take about 2.3 s plus speeding up and braking.
    world.RunFor(6);
    EXPECT_TRUE(agent->HasPath());
    EXPECT_TRUE(agent->Velocity() == Vector3::Zero);
    EXPECT_NEAR(agent->RemainingDistance(), 2, 0.01f);
    EXPECT_NEAR(agent->GetTransform()->Position().x, 8, 0.01f);
}

TEST_F(Agents, AStoppedAgentBrakesAndResumesItsPath) {
    Floor(40);
    Bake();
    auto agent = Agent("walker", {-10, 0, 0});
    ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
    world.RunFor(2);
    agent->SetIsStopped(true);
    world.RunFor(1);
    EXPECT_TRUE(agent->Velocity() == Vector3::Zero);
    const float held = agent->GetTransform()->Position().x;
    world.RunFor(1);
    EXPECT_EQ(agent->GetTransform()->Position().x, held);
    EXPECT_TRUE(agent->HasPath());
    agent->SetIsStopped(false);
    // Returns at once when there is no path, so a stop that lost it would show as a position short
    // of 10.
    RunUntilArrived(agent);
    EXPECT_NEAR(agent->GetTransform()->Position().x, 10, 0.01f);
}

TEST_F(Agents, MovingTheTransformKeepsTheDestinationWhileWarpDropsIt) {
    Floor(40);
    Bake();
    auto agent = Agent("walker", {-10, 0, 0});
    ASSERT_TRUE(agent->SetDestination({10, 0, 5}));
    world.Step();

    agent->GetTransform()->SetPosition({5, 0, -5});
    world.Step();
    // One frame at 3.5 m/s covers at most 0.07 m, so 0.1 still tells the new place from a pull
    // back to the old one.
    EXPECT_LT(Flat(agent->GetTransform()->Position(), {5, 0, -5}), 0.1f)
        << "went where its transform was put";
    EXPECT_TRUE(agent->HasPath());
    EXPECT_LT(Flat(agent->Destination(), {10, 0, 5}), 0.01f);
    RunUntilArrived(agent);
    EXPECT_LT(Flat(agent->GetTransform()->Position(), {10, 0, 5}), 0.01f);

    ASSERT_TRUE(agent->SetDestination({-10, 0, 0}));
    world.Step();
    // No step follows before the checks, so Warp itself must drop the path, clear the velocity and
    // write the transform. The point 1.5 m above the floor is pulled down to the mesh.
    ASSERT_TRUE(agent->Warp({0, 1.5f, 8}));
    EXPECT_FALSE(agent->HasPath());
    EXPECT_TRUE(agent->Velocity() == Vector3::Zero);
    EXPECT_LT(Flat(agent->GetTransform()->Position(), {0, 0, 8}), 0.01f) << "written at once";
    EXPECT_NEAR(agent->GetTransform()->Position().y, 0, 0.15f) << "on the mesh";
    world.RunFor(1);
    EXPECT_LT(Flat(agent->GetTransform()->Position(), {0, 0, 8}), 0.01f) << "and stays";

    EXPECT_FALSE(agent->Warp({50, 0, 50})) << "no mesh there";
    EXPECT_LT(Flat(agent->GetTransform()->Position(), {0, 0, 8}), 0.01f);

    // A refused Warp leaves the agent where it was, but a transform moved by hand does leave the
    // mesh. The agent takes note of either move, off or back on, in the next step.
    agent->GetTransform()->SetPosition({50, 0, 50});
    world.Step();
    EXPECT_FALSE(agent->IsOnNavMesh()) << "put off the mesh by hand";
    EXPECT_FALSE(agent->SetDestination({0, 0, 0}));
    agent->GetTransform()->SetPosition({1, 0, 1});
    world.Step();
    EXPECT_TRUE(agent->IsOnNavMesh());
}

TEST_F(Agents, WithoutAPathTheGivenVelocityMovesTheAgentAlongTheMeshOnly) {
    Floor(20);
    Box("wall", {5, 1, 0}, {1, 2, 20});
    Bake();
    auto agent = Agent("walker", {0, 0, 0});
    world.Step();
    // The velocity is set again before every step because an agent without a path brakes by
    // itself.
    const auto drive = [&](const Vector3& velocity, float seconds) {
        for (float t = 0; t < seconds; t += world.FrameTime()) {
            agent->SetVelocity(velocity);
            world.Step();
        }
    };
    // Unhindered, 4 s would lead to x = 12, z = 4. The wall's near face is at x = 4.5, so the
    // centre stops one radius short of it while the z part goes on.
    drive({3, 0, 1}, 4);
    const Vector3 p = agent->GetTransform()->Position();
    EXPECT_NEAR(p.x, 4.5f - agent->Radius(), 0.15f) << "held off the wall";
    EXPECT_GT(p.z, 3.9f) << "sliding along it";
    EXPECT_NEAR(OffMesh(p), 0.0f, 0.05f);
    EXPECT_EQ(agent->GetTransform()->Rotation(), Quaternion::Identity)
        << "not turned without a path";
    // Another 10 s would bring z to about 14, past the floor's edge at 10.
    drive({3, 0, 1}, 10);
    EXPECT_NEAR(agent->GetTransform()->Position().z, 10 - agent->Radius(), 0.15f)
        << "and stops at the edge";

    // Left alone it brakes at its acceleration.
    agent->SetVelocity({-4, 0, 0});
    world.Step();
    EXPECT_TRUE(agent->Velocity() == Vector3(-4 + agent->Acceleration() * 0.02f, 0, 0));
    world.RunFor(1);
    EXPECT_TRUE(agent->Velocity() == Vector3::Zero);
    const Vector3 held = agent->GetTransform()->Position();
    // The braking distance is v * v / (2 * a), here with v = 4 and the start beside the wall taken
    // as x = 4.
    EXPECT_NEAR(held.x, 4 - 4 * 4 / (2 * agent->Acceleration()), 0.1f);
    world.Step();
    EXPECT_TRUE(agent->GetTransform()->Position() == held);
}

TEST_F(Agents, DisabledOrOffMeshAgentsRefusePathsAndGetOnAMeshWhenOneAppears) {
    auto agent = Agent("walker", {0, 0, 0});
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({1, 0, 0}));
    EXPECT_FALSE(agent->Warp({0, 0, 0}));
    Floor(20);
    Bake();
    // Checked without a step, so adding the data must itself place agents that were waiting.
    EXPECT_TRUE(agent->IsOnNavMesh()) << "placed when the mesh is added";
    agent->SetEnabled(false);
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({1, 0, 0}));
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->SetDestination({1, 0, 0}));
    agent->SetEnabled(false);
    agent->SetEnabled(true);
    EXPECT_FALSE(agent->HasPath()) << "disabling drops the path";
}

TEST_F(Agents, BadSettingsAreRangeErrors) {
    auto agent = Agent("walker", {0, 0, 0});
    const std::function<void(float)> setters[] = {
        [&](float v) { agent->SetSpeed(v); },
        [&](float v) { agent->SetAngularSpeed(v); },
        [&](float v) { agent->SetAcceleration(v); },
        [&](float v) { agent->SetStoppingDistance(v); },
        [&](float v) { agent->SetRadius(v); },
        [&](float v) { agent->SetHeight(v); },
    };
    for (const auto& set : setters) {
        EXPECT_THROW(set(-1), engine::ArgumentOutOfRangeException);
        // NaN compares false with everything, so a plain `v < 0` check would let it through.
        EXPECT_THROW(set(NAN), engine::ArgumentOutOfRangeException);
    }
    EXPECT_THROW(agent->SetVelocity({INFINITY, 0, 0}), engine::ArgumentOutOfRangeException);
    EXPECT_EQ(agent->Speed(), 3.5f);
}

/// Writes where its agent is in Update and in LateUpdate.
class Watcher : public engine::Behaviour {
public:
    // Must be set before the first frame, as both callbacks dereference it.
    Ref<NavMeshAgent> agent;
    float inUpdate = 0, inLateUpdate = 0;
    void Update() override { inUpdate = agent->GetTransform()->Position().x; }
    void LateUpdate() override { inLateUpdate = agent->GetTransform()->Position().x; }
};

TEST_F(Agents, AgentsMoveBetweenUpdateAndLateUpdate) {
    Floor(20);
    Bake();
    auto agent = Agent("walker", {0, 0, 0});
    auto watcher = agent->GetGameObject()->AddComponent<Watcher>();
    watcher->agent = agent;
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    world.RunFor(1);
    // The 5 m walk needs over 1.4 s, so after 1 s the agent still moves towards +x. Were it moved
    // before Update or after LateUpdate, both readings of a frame would be equal.
    EXPECT_LT(watcher->inUpdate, watcher->inLateUpdate);
}

TEST_F(Agents, TwoRunsGiveTheSamePositionsToTheBit) {
    const auto run = [&] {
        Floor(30);
        Box("crate", {0, 1, 0}, {3, 2, 3});
        Bake();
        auto a = Agent("a", {-10, 0, -2});
        auto b = Agent("b", {10, 0, 2});
        b->SetSpeed(5);
        auto obstacle = Object("door", {0, 1, 8})->AddComponent<engine::NavMeshObstacle>();
        obstacle->SetShape(engine::NavMeshObstacleShape::Capsule);
        obstacle->SetRadius(1.5f);
        obstacle->SetCarving(true);
        world.Step();
        a->SetDestination({10, 0, 10});
        b->SetDestination({-10, 0, 10});
        std::vector<float> trace;
        for (int frame = 0; frame < 400; ++frame) {
            if (frame == 150) obstacle->GetTransform()->SetPosition({-4, 1, 8});
            if (frame == 200) b->SetVelocity({0, 0, -2});
            world.Step();
            for (const auto& agent : {a, b}) {
                const Vector3 p = agent->GetTransform()->Position();
                trace.insert(trace.end(), {p.x, p.y, p.z, agent->Velocity().x});
            }
        }
        Restart();
        return trace;
    };
    const std::vector<float> first = run();
    const std::vector<float> second = run();
    ASSERT_EQ(first.size(), second.size());
    // Comparing bytes makes even 0 against -0 a difference. The sizes are asserted first so that
    // memcmp stays inside both arrays.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // Each frame adds 2 * 4 floats, so size - 8 is the first agent's x in the last frame and 0 its
    // x in the first.
    EXPECT_NE(first[first.size() - 8], first[0]) << "they moved";
}

}  // namespace
}  // namespace nav_test
