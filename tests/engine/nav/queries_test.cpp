/*
 * Checks the static queries on navigation meshes: sampling positions, finding paths, area masks
 * and costs, adding and removing meshes, and settings per agent type. Each test lays out
 * colliders, bakes them through the fixture or builds data from collected sources, places the
 * result and then compares answers with distances worked out from the layout. Meshes and settings
 * are reached through static calls, so a mesh placed earlier in a test goes on answering until it
 * is removed. Agents appear where a query's result should also show in how they walk.
 */
#include "engine/base/errors.h"
#include "nav_fixture.h"

namespace nav_test {
namespace {

using engine::NavMeshBuilder;
using engine::NavMeshBuildMarkup;
using engine::NavMeshBuildSource;
using engine::NavMeshCollectGeometry;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;

class Queries : public NavTest {
protected:
    /// A 20 x 20 floor whose middle strip (|x| < 2) is of area `stripArea`, walled off along
    /// z = 0 except for the strip: crossing from z < 0 to z > 0 leads through the strip.
    void StripLevel(int32_t stripArea) {
        auto root = Object("level", {0, 0, 0});
        Floor(20, root);
        // Each wall is 8 wide around x = -6 or 6, so they cover -10 to -2 and 2 to 10 and leave
        // the gap of 4 that the strip fills.
        Box("wall west", {-6, 1, 0}, {8, 2, 1}, root);
        Box("wall east", {6, 1, 0}, {8, 2, 1}, root);
        std::vector<NavMeshBuildSource> sources;
        // Collecting from the root takes the floor and both walls, which were made as its
        // children.
        NavMeshBuilder::CollectSources(root->GetTransform(), -1,
                                       NavMeshCollectGeometry::PhysicsColliders, 0, {}, sources);
        NavMeshBuildSource strip;
        strip.shape = engine::NavMeshBuildSourceShape::ModifierBox;
        strip.transform = engine::Matrix4x4::Identity;
        strip.size = {4, 2, 20};
        strip.area = stripArea;
        // The box adds no floor of its own; it gives the surface inside it another area. A sample
        // taken in the strip later reports that area's bit.
        sources.push_back(strip);
        data = NavMeshBuilder::BuildNavMeshData(NavMesh::GetSettingsByID(0), sources,
                                                BoundsOf(sources), Vector3::Zero,
                                                Quaternion::Identity);
        NavMesh::AddNavMeshData(data);
    }
};

TEST_F(Queries, SamplePositionFindsTheNearestSurfaceWithinTheDistanceAndMask) {
    Floor(20);
    Bake();
    // The floor ends at 10 and the agents' radius of 0.5 takes the mesh back to 9.5. From (14, 0,
    // 0) that is 4.5 away, within the 5 allowed. The point (3, 1, 4) hangs 1 above the floor, so a
    // reach of 2 finds it and 0.5 does not. Below the floor, a depth of 3 is beyond a reach of 2.
    // An infinite reach is accepted, while a NaN position or a negative distance finds nothing and
    // does not throw.
    const struct {
        Vector3 from;
        float distance;
        int32_t mask;
        bool found;
        Vector3 at;
    } cases[] = {
        {{3, 1, 4}, 2, NavMesh::AllAreas, true, {3, 0, 4}},
        {{3, 1, 4}, 0.5f, NavMesh::AllAreas, false, {}},
        {{3, 1, 4}, 2, ~1, false, {}},  // the floor is area 0
        {{14, 0, 0}, 5, NavMesh::AllAreas, true, {9.5f, 0, 0}},
        {{0, 0, 500}, INFINITY, NavMesh::AllAreas, true, {0, 0, 9.5f}},
        {{0, -3, 0}, 2, NavMesh::AllAreas, false, {}},
        {{NAN, 0, 0}, 2, NavMesh::AllAreas, false, {}},
        {{0, 0, 0}, -1, NavMesh::AllAreas, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.ToString() + " within " + std::to_string(c.distance));
        NavMeshHit hit;
        // Starts as true so that a failed query has to clear it; a hit left untouched would fail
        // the check below.
        hit.hit = true;
        EXPECT_EQ(NavMesh::SamplePosition(c.from, hit, c.distance, c.mask), c.found);
        EXPECT_EQ(hit.hit, c.found);
        if (!c.found) continue;
        EXPECT_LT(Flat(hit.position, c.at), 0.15f);
        EXPECT_NEAR(hit.position.y, 0, 0.15f);
        // The tolerance is tight because the distance is compared with the returned position
        // itself, whereas the position may be off by the coarseness of the bake.
        EXPECT_NEAR(hit.distance, Vector3::Distance(hit.position, c.from), 1e-4f);
    }
}

TEST_F(Queries, CalculatePathGivesCornersAndSaysWhenItFallsShort) {
    // Area 0 makes the strip the same as the rest of the floor, so the walls alone shape this
    // path.
    StripLevel(0);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, -6}, {6, 0, 2}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
    // Start, at least one bend at a wall's end, and the target.
    ASSERT_GE(path.Corners().size(), 3u);
    EXPECT_LT(Flat(path.Corners().front(), {-6, 0, -6}), 0.01f);
    for (size_t i = 1; i + 1 < path.Corners().size(); ++i)
        EXPECT_LT(std::fabs(path.Corners()[i].x), 2.0f) << "round the wall's end";
    EXPECT_LT(Flat(path.Corners().back(), {6, 0, 2}), 0.01f);

    Vector3 two[2];
    // The path has three corners or more, so the array of two is filled and the count returned is
    // what was written, not what the path holds.
    EXPECT_EQ(path.GetCornersNonAlloc(two), 2);
    EXPECT_TRUE(two[0] == path.Corners()[0]);

    // A walled-in target: the path ends at the nearest reachable point.
    Box("cage north", {0, 1, 8.0f}, {20, 2, 1});
    // The cage covers z from 7.5 to 8.5 over the full width, and the radius leaves mesh behind it
    // from about 9 to 9.5, where the target lies. The old mesh must go first, since it has no cage
    // and would still offer a complete path.
    NavMesh::RemoveAllNavMeshData();
    Bake();
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -6}, {0, 0, 9.2f}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathPartial);
    EXPECT_LT(path.Corners().back().z, 8.0f);

    // The same path object still holds the partial result, so this also shows that a failed query
    // empties it.
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 200}, {0, 0, 0}, NavMesh::AllAreas, path))
        << "start off the mesh";
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.Corners().empty());
}

TEST_F(Queries, AreaMasksKeepPathsAndAgentsOffTheAreasTheyLeaveOut) {
    StripLevel(3);
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({0, 0, 5}, hit, 0.2f, NavMesh::AllAreas));
    // The hit reports its area as a mask bit, here 8, and not as the index 3.
    EXPECT_EQ(hit.mask, 1 << 3);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, -6}, {6, 0, 6}, ~(1 << 3), path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathPartial) << "the strip is the only way across";
    EXPECT_LT(path.Corners().back().z, 0);

    auto agent = Agent("walker", {-6, 0, -6});
    agent->SetAreaMask(~(1 << 3));
    // A destination out of reach is still accepted: the agent gets a partial path and walks to its
    // end, on the near side of the walls.
    ASSERT_TRUE(agent->SetDestination({6, 0, 6}));
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathPartial);
    RunUntilArrived(agent);
    EXPECT_LT(agent->GetTransform()->Position().z, 0);
    agent->SetAreaMask(NavMesh::AllAreas);
    // The destination is set again after the mask is widened, and the path it gives is now
    // complete.
    ASSERT_TRUE(agent->SetDestination({6, 0, 6}));
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathComplete);
    RunUntilArrived(agent);
    EXPECT_LT(Flat(agent->GetTransform()->Position(), {6, 0, 6}), 0.01f);
}

TEST_F(Queries, CostlyAreasAreWalkedRoundWhenThatIsCheaper) {
    Floor(20);
    std::vector<NavMeshBuildSource> sources;
    NavMeshBuilder::CollectSources({}, -1, NavMeshCollectGeometry::PhysicsColliders, 0, {},
                                   sources);
    NavMeshBuildSource mud;
    mud.shape = engine::NavMeshBuildSourceShape::ModifierBox;
    mud.size = {2, 2, 12};  // a strip across the direct way, open at both ends
    mud.area = 4;
    sources.push_back(mud);
    data = NavMeshBuilder::BuildNavMeshData(NavMesh::GetSettingsByID(0), sources, BoundsOf(sources),
                                            Vector3::Zero, Quaternion::Identity);
    NavMesh::AddNavMeshData(data);
    // The greatest |z| among the corners tells the two ways apart: about 0 for the straight line,
    // about 6 for a way round the strip. Corners are enough, because the path is straight between
    // them.
    const auto widest = [] {
        NavMeshPath path;
        EXPECT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, path));
        float z = 0;
        for (const Vector3& c : path.Corners()) z = std::max(z, std::fabs(c.z));
        return z;
    };
    EXPECT_LT(widest(), 0.01f) << "straight through at cost 1";
    // The strip is 2 wide on a direct way of 10, so crossing now costs 8 + 2 * 20 = 48. Going
    // round its end at z = 6 is about 7.2 + 2 + 7.2 = 16.4 long at cost 1, and wins.
    NavMesh::SetAreaCost(4, 20);
    EXPECT_EQ(NavMesh::GetAreaCost(4), 20);
    EXPECT_GT(widest(), 5.9f) << "round the strip's end";
    EXPECT_THROW(NavMesh::SetAreaCost(4, 0.5f), engine::ArgumentException);
    // Areas are bits of a 32-bit mask, so 31 is the last index.
    EXPECT_THROW(NavMesh::SetAreaCost(32, 2), engine::ArgumentOutOfRangeException);
    EXPECT_EQ(NavMesh::GetAreaFromName("Jump"), 2);
    EXPECT_EQ(NavMesh::GetAreaFromName("Lava"), -1);
}

TEST_F(Queries, MoreThanSixteenAreaTypesWithSurfaceAreRefused) {
    Floor(40);
    std::vector<NavMeshBuildSource> sources;
    NavMeshBuilder::CollectSources({}, -1, NavMeshCollectGeometry::PhysicsColliders, 0, {},
                                   sources);
    for (int32_t area = 2; area < 18; ++area) {  // with area 0, seventeen
        NavMeshBuildSource patch;
        patch.shape = engine::NavMeshBuildSourceShape::ModifierBox;
        // Centres run from x = -14 for area 2 to x = 16 for area 17. They are 2 apart and each
        // patch is 1 wide, so none covers another and every area keeps some surface.
        patch.transform = engine::Matrix4x4::Translate({static_cast<float>(area) * 2 - 18, 0, 0});
        patch.size = {1, 2, 1};
        patch.area = area;
        sources.push_back(patch);
    }
    data = NavMeshBuilder::BuildNavMeshData(NavMesh::GetSettingsByID(0), sources, BoundsOf(sources),
                                            Vector3::Zero, Quaternion::Identity);
    // Building the data succeeds; the limit is met when it is placed.
    EXPECT_THROW(NavMesh::AddNavMeshData(data), engine::NotSupportedException);
    EXPECT_GT(OffMesh({0, 0, 5}), 9.0f) << "nothing placed";
    // Drops area 17, leaving area 0 and areas 2 to 16. The same data object is then updated and
    // placed.
    sources.pop_back();
    ASSERT_TRUE(NavMeshBuilder::UpdateNavMeshData(data, NavMesh::GetSettingsByID(0), sources,
                                                  BoundsOf(sources)));
    const auto instance = NavMesh::AddNavMeshData(data);
    EXPECT_NEAR(OffMesh({0, 0, 5}), 0.0f, 0.15f) << "sixteen fit";
    // Area 16 becomes 30, so the sources alone still hold sixteen types, the number that fitted
    // above. Updating data that is already placed is refused all the same, and the instance has to
    // keep its surface.
    sources.back().area = 30;
    EXPECT_THROW(NavMeshBuilder::UpdateNavMeshData(data, NavMesh::GetSettingsByID(0), sources,
                                                   BoundsOf(sources)),
                 engine::NotSupportedException);
    EXPECT_TRUE(instance.Valid());
    EXPECT_NEAR(OffMesh({0, 0, 5}), 0.0f, 0.15f) << "the placed mesh is kept";
}

TEST_F(Queries, MeshesAreAddedAndRemovedOneByOneOrAllTogether) {
    auto west = Object("west", {-50, 0, 0});
    auto east = Object("east", {50, 0, 0});
    Floor(10, west);
    Floor(10, east);
    auto westMesh = Bake(west);
    // The next Bake puts its own result in `data`, so the west data is kept here to be placed
    // again and destroyed later.
    auto westData = data;
    auto eastMesh = Bake(east);
    EXPECT_TRUE(westMesh.Valid());
    EXPECT_TRUE(eastMesh.Valid());
    EXPECT_FALSE(westMesh == eastMesh);
    EXPECT_NEAR(OffMesh({-50, 0, 0}), 0.0f, 0.15f);
    EXPECT_NEAR(OffMesh({50, 0, 0}), 0.0f, 0.15f);
    EXPECT_FALSE(engine::NavMeshDataInstance().Valid());

    westMesh.SetOwner(west);
    EXPECT_EQ(westMesh.Owner(), west);
    // The floor was baked around west at x = -50 but shows up at (0, 0, 30). The data is thus
    // relative to west's frame; in world coordinates it would have landed at (-50, 0, 30).
    auto again =
        NavMesh::AddNavMeshData(westData, {0, 0, 30}, Quaternion::Identity);  // the same data twice
    EXPECT_NEAR(OffMesh({0, 0, 30}), 0.0f, 0.15f) << "its frame put at the given pose";

    auto walker = Agent("walker", {50, 0, 0});
    // Gives the walker a path first, so that HasPath being false below shows the removal dropped
    // it. No step runs in between.
    ASSERT_TRUE(walker->SetDestination({52, 0, 2}));
    eastMesh.Remove();
    EXPECT_FALSE(eastMesh.Valid());
    EXPECT_FALSE(walker->IsOnNavMesh());
    EXPECT_FALSE(walker->HasPath());
    EXPECT_GT(OffMesh({50, 0, 0}), 9.0f);
    EXPECT_NEAR(OffMesh({-50, 0, 0}), 0.0f, 0.15f) << "the other stays";
    eastMesh.Remove();  // twice is nothing
    // On a removed handle, setting an owner throws, while Remove does nothing and Owner reads as
    // none.
    EXPECT_THROW(eastMesh.SetOwner(east), engine::InvalidOperationException);
    EXPECT_FALSE(eastMesh.Owner());

    engine::Object::DestroyImmediate(westData);
    EXPECT_FALSE(westMesh.Valid()) << "destroying data removes its instances";
    EXPECT_FALSE(again.Valid());

    // The walker still stands at x = 50, and neither a step nor a call on the agent comes before
    // the check.
    Bake(east);
    Bake(west);
    EXPECT_TRUE(walker->IsOnNavMesh()) << "back on when a mesh comes under it";
    NavMesh::RemoveAllNavMeshData();
    EXPECT_GT(OffMesh({-50, 0, 0}), 9.0f);
    EXPECT_GT(OffMesh({50, 0, 0}), 9.0f);
}

TEST_F(Queries, AgentTypesBakeAndWalkTheirOwnMeshes) {
    auto settings = engine::Object::Create<engine::NavigationSettings>();
    engine::NavMeshBuildSettings small, large;
    small.agentTypeID = 0;
    small.agentRadius = 0.3f;
    large.agentTypeID = 7;
    large.agentRadius = 1.2f;
    settings->agentTypes = {small, large};
    // An area's index is its place in this list, and the number beside the name is its cost. Road
    // has 3 for both.
    settings->areas = {{"Walkable", 1}, {"Not Walkable", 1}, {"Jump", 2}, {"Road", 3}};
    NavMesh::SetSettings(settings);
    EXPECT_EQ(NavMesh::Settings(), settings);
    EXPECT_EQ(NavMesh::GetSettingsCount(), 2);
    EXPECT_EQ(NavMesh::GetSettingsByIndex(1).agentRadius, 1.2f);
    // An unknown ID gives settings whose type is -1, whereas an index out of range throws, as the
    // last check shows.
    EXPECT_EQ(NavMesh::GetSettingsByID(5).agentTypeID, -1);
    EXPECT_EQ(NavMesh::GetAreaCost(3), 3);
    EXPECT_EQ(NavMesh::GetAreaFromName("Road"), 3);

    Floor(20);
    Bake({}, -1, NavMesh::GetSettingsByID(0));
    Bake({}, -1, NavMesh::GetSettingsByID(7));
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({20, 0, 0}, hit, 20, NavMesh::AllAreas));
    // The small type's mesh reaches x = 9.7 and the large one's 8.8. From x = 20 the nearest point
    // is on the small one.
    EXPECT_NEAR(hit.position.x, 10 - 0.3f, 0.2f) << "queries see the meshes of every type";
    // 9.5 lies on the small type's mesh but beyond the edge of the large one's, so the agent has
    // to be drawn back to 8.8.
    auto big = Agent("big", {9.5f, 0, 0});
    big->SetAgentTypeID(7);
    big->SetRadius(1.2f);
    world.Step();
    EXPECT_NEAR(big->GetTransform()->Position().x, 10 - 1.2f, 0.2f) << "on its own type's mesh";

    auto bad = engine::Object::Create<engine::NavigationSettings>();
    // Three settings are refused in turn: a repeated type ID, no types at all, and a type of zero
    // height.
    bad->agentTypes = {small, small};
    EXPECT_THROW(NavMesh::SetSettings(bad), engine::ArgumentException);
    bad->agentTypes = {};
    EXPECT_THROW(NavMesh::SetSettings(bad), engine::ArgumentException);
    auto zero = small;
    zero.agentHeight = 0;
    bad->agentTypes = {zero};
    EXPECT_THROW(NavMesh::SetSettings(bad), engine::ArgumentException);
    EXPECT_EQ(NavMesh::Settings(), settings) << "unchanged";

    // An empty reference brings back the defaults: one agent type, with ID 0 and radius 0.5.
    NavMesh::SetSettings({});
    EXPECT_EQ(NavMesh::GetSettingsCount(), 1);
    EXPECT_EQ(NavMesh::GetSettingsByID(0).agentRadius, 0.5f);
    EXPECT_THROW(NavMesh::GetSettingsByIndex(1), engine::IndexOutOfRangeException);
}

}  // namespace
}  // namespace nav_test
