/*
 * Checks how obstacles cut holes in a baked navigation mesh, and how path queries and walking
 * agents react when a hole opens or closes. The fixture bakes a bare floor before each test, so a
 * hole found later comes from the obstacle the test added. Cutting runs on simulated time: a test
 * changes an obstacle, steps or runs the world, then probes points with Blocked. Where a probe
 * follows a change with no step between, the query itself has to see the change.
 */
#include "engine/base/errors.h"
#include "nav_fixture.h"

namespace nav_test {
namespace {

using engine::NavMeshObstacle;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;

class Obstacles : public NavTest {
protected:
    void SetUp() override {
        Floor(20);
        Bake();
    }
    static Ref<NavMeshObstacle> Obstacle(const Vector3& at, const Vector3& size) {
        auto obstacle = Object("obstacle", at)->AddComponent<NavMeshObstacle>();
        obstacle->SetSize(size);
        obstacle->SetCarving(true);
        return obstacle;
    }
    // The limit of 1 lies between the two readings expected here: close to 0 over mesh, and about
    // 1.5 in the middle of a cut 2 wide.
    static bool Blocked(const Vector3& p) { return OffMesh(p) > 1.0f; }
};

TEST_F(Obstacles, ACarvingObstacleCutsItsFootprintOnceItHasStoodStill) {
    auto obstacle = Obstacle({3, 1, 0}, {2, 2, 2});
    world.Step();
    EXPECT_FALSE(Blocked({3, 0, 0})) << "not yet stationary";
    world.RunFor(0.4f);
    EXPECT_FALSE(Blocked({3, 0, 0}));
    // Brings the time at rest to about 0.6 s. With no cut at 0.4 s, the default wait must end
    // between the two.
    world.RunFor(0.2f);
    EXPECT_TRUE(Blocked({3, 0, 0}));
    // Half of the size 2 is 1, and the default agent radius adds 0.5, giving 1.5.
    EXPECT_NEAR(OffMesh({3, 0, 0}), 1.5f, 0.2f) << "its half size and the agents' radius";

    // Moved: uncut at once, cut again where it rests.
    obstacle->GetTransform()->SetPosition({-3, 1, 0});
    world.Step();
    EXPECT_FALSE(Blocked({3, 0, 0}));
    EXPECT_FALSE(Blocked({-3, 0, 0}));
    world.RunFor(0.6f);
    EXPECT_TRUE(Blocked({-3, 0, 0}));

    // Small moves stay within the threshold.
    obstacle->GetTransform()->SetPosition({-3.05f, 1, 0});
    // One step was enough to uncut the long move above, so a point still blocked here shows that
    // 0.05 did not count as a move.
    world.Step();
    EXPECT_TRUE(Blocked({-3, 0, 0}));

    obstacle->SetEnabled(false);
    EXPECT_FALSE(Blocked({-3, 0, 0})) << "disabling uncuts before the next query";
    obstacle->SetEnabled(true);
    obstacle->SetCarveOnlyStationary(false);
    world.Step();
    EXPECT_TRUE(Blocked({-3, 0, 0})) << "cut at once when not waiting";
    obstacle->SetCarving(false);
    world.Step();
    EXPECT_FALSE(Blocked({-3, 0, 0}));
    engine::Object::DestroyImmediate(obstacle->GetGameObject());
    world.Step();
    EXPECT_FALSE(Blocked({-3, 0, 0}));
}

TEST_F(Obstacles, TurnedBoxesAndCapsulesCutTheirOwnShape) {
    auto box = Obstacle({-4, 1, 0}, {2, 2, 6});
    box->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));  // now long along x
    auto capsule = Obstacle({4, 1, 5}, Vector3::One);
    capsule->SetShape(engine::NavMeshObstacleShape::Capsule);
    capsule->SetRadius(1);
    capsule->SetHeight(2);
    EXPECT_TRUE(capsule->Size() == Vector3(2, 2, 2));
    world.RunFor(0.6f);
    // Turned, the box spans x from -7 to -1 and z from -1 to 1, or 1.5 with the agents' radius.
    // Unturned it would end at x = -5 and leave this point free.
    EXPECT_TRUE(Blocked({-6, 0, 0}));
    EXPECT_FALSE(Blocked({-4, 0, 2.5f}));
    EXPECT_TRUE(Blocked({4, 0, 5}));
    // The round cut reaches 1 + 0.5 = 1.5 from (4, 5). This point is 2 away and the next about
    // 2.8.
    EXPECT_FALSE(Blocked({4, 0, 3}));
    EXPECT_FALSE(Blocked({6, 0, 7}));
}

TEST_F(Obstacles, PathsAndWalkingAgentsGoRoundANewObstacle) {
    auto agent = Agent("walker", {-8, 0, 0});
    ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
    world.RunFor(0.5f);
    auto door = Obstacle({0, 1, 0}, {1, 2, 20});  // shuts the level in two
    door->SetCarveOnlyStationary(false);
    world.Step();
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathPartial) << "the path was found again";
    RunUntilArrived(agent);
    EXPECT_LT(agent->GetTransform()->Position().x, -0.5f) << "stopped at the door";

    door->GetGameObject()->SetActive(false);
    NavMeshPath path;
    // No step runs after the door is switched off, so the path query has to find the mesh already
    // uncut.
    ASSERT_TRUE(NavMesh::CalculatePath(agent->GetTransform()->Position(), {8, 0, 0},
                                       NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete) << "open again";
}

TEST_F(Obstacles, ANonCarvingObstacleChangesNothingAndBadValuesAreRangeErrors) {
    auto obstacle = Obstacle({3, 1, 0}, {2, 2, 2});
    obstacle->SetCarving(false);
    // Longer than the default wait, so a carving obstacle would have cut by now.
    world.RunFor(1);
    EXPECT_FALSE(Blocked({3, 0, 0}));
    EXPECT_THROW(obstacle->SetCarvingMoveThreshold(-1), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(obstacle->SetCarvingTimeToStationary(NAN), engine::ArgumentOutOfRangeException);
    // Negative sizes are not refused like the values above: each component loses its sign.
    obstacle->SetSize({-2, 1, -3});
    EXPECT_TRUE(obstacle->Size() == Vector3(2, 1, 3));
}

}  // namespace
}  // namespace nav_test
