/*
 * Bakes levels made of colliders and checks the sources collected, the surface that results and
 * the inputs refused. CollectSources turns live colliders into records of shape, transform, size
 * and area; a builder call turns those and their bounds into mesh data; AddNavMeshData then makes
 * the data visible to NavMesh queries. Many probes go through OffMesh, the distance to the nearest
 * surface: near zero means walkable, a larger value means the point lies in a hole or off the
 * mesh. Tolerances such as 0.15 leave room for a surface that follows the colliders only roughly.
 */
#include <algorithm>

#include "engine/base/errors.h"
#include "engine/physics/mesh_collider.h"
#include "nav_fixture.h"

namespace nav_test {
namespace {

using engine::NavMeshBuilder;
using engine::NavMeshBuildMarkup;
using engine::NavMeshBuildSource;
using engine::NavMeshBuildSourceShape;
using engine::NavMeshCollectGeometry;

class Baking : public NavTest {};

TEST_F(Baking, SourcesComeFromTheLiveSolidCollidersBelowTheRootInHierarchyOrder) {
    auto root = Object("root", {0, 0, 0});
    auto outside = Box("outside", {50, 0, 0}, {1, 1, 1});
    auto box = Box("box", {1, 2, 3}, {2, 1, 4}, root);
    // With the object at (1, 2, 3) this offset puts the source's centre at (1, 2.5, 3).
    box->SetCenter({0, 0.5f, 0});
    auto sphere = Object("sphere", {0, 0, 0}, root)->AddComponent<engine::SphereCollider>();
    // A sphere source stays round: the diameter 2 * 0.5 times the largest scale, 3, gives size 3
    // on each axis.
    sphere->GetTransform()->SetLocalScale({1, 3, 2});
    sphere->SetRadius(0.5f);
    auto capsule =
        Object("capsule", {0, 0, 0}, box->GetGameObject())->AddComponent<engine::CapsuleCollider>();
    // Direction 0 is the x axis. The source keeps its length on local y, as diameter, height,
    // diameter = (0.5, 3, 0.5), and its transform turns up to +x.
    capsule->SetDirection(0);
    capsule->SetRadius(0.25f);
    capsule->SetHeight(3);
    auto trigger = Box("trigger", {0, 0, 0}, {1, 1, 1}, root);
    trigger->SetIsTrigger(true);
    auto disabled = Box("disabled", {0, 0, 0}, {1, 1, 1}, root);
    disabled->SetEnabled(false);
    auto inactive = Box("inactive", {0, 0, 0}, {1, 1, 1}, root);
    inactive->GetGameObject()->SetActive(false);
    auto layered = Box("layered", {0, 0, 0}, {1, 1, 1}, root);
    layered->GetGameObject()->SetLayer(5);
    auto ignored = Box("ignored", {0, 0, 0}, {1, 1, 1}, root);
    Box("ignored child", {0, 0, 0}, {1, 1, 1}, ignored->GetGameObject());
    auto marked = Box("marked", {0, 0, 0}, {1, 1, 1}, root);
    auto markedChild = Box("marked child", {0, 0, 0}, {1, 1, 1}, marked->GetGameObject());

    // A markup acts on the whole subtree of its root: the ignored box's child vanishes too, and
    // the marked child gets area 4 instead of the default 3.
    NavMeshBuildMarkup ignore;
    ignore.ignoreFromBuild = true;
    ignore.root = ignored->GetTransform();
    NavMeshBuildMarkup area;
    area.overrideArea = true;
    area.area = 4;
    area.root = marked->GetTransform();
    std::vector<NavMeshBuildSource> sources(3);  // replaced, not appended to
    NavMeshBuilder::CollectSources(root->GetTransform(), ~(1 << 5),
                                   NavMeshCollectGeometry::PhysicsColliders, 3, {ignore, area},
                                   sources);

    std::vector<std::string> names;
    for (const auto& s : sources)
        names.push_back(s.component->Name() + ":" + std::to_string(s.area));
    // The order is depth first, parent before child: the capsule hangs below the box, so it
    // precedes the sphere although it was created later.
    EXPECT_EQ(names, (std::vector<std::string>{"box:3", "capsule:3", "sphere:3", "marked:4",
                                               "marked child:4"}));

    // Each shape in world space as the physics world has it.
    ASSERT_EQ(sources.size(), 5u);
    EXPECT_EQ(sources[0].shape, NavMeshBuildSourceShape::Box);
    EXPECT_TRUE(sources[0].size == Vector3(2, 1, 4));
    EXPECT_TRUE(sources[0].transform.MultiplyPoint3x4(Vector3::Zero) == Vector3(1, 2.5f, 3))
        << "centre included";
    EXPECT_EQ(sources[1].shape, NavMeshBuildSourceShape::Capsule);
    EXPECT_TRUE(sources[1].size == Vector3(0.5f, 3, 0.5f));
    EXPECT_TRUE(sources[1].transform.MultiplyVector(Vector3::Up) == Vector3(1, 0, 0))
        << "along its direction";
    EXPECT_EQ(sources[2].shape, NavMeshBuildSourceShape::Sphere);
    EXPECT_TRUE(sources[2].size == Vector3(3, 3, 3)) << "scaled by the largest component";

    NavMeshBuilder::CollectSources({}, -1, NavMeshCollectGeometry::PhysicsColliders, 0, {},
                                   sources);
    EXPECT_TRUE(std::any_of(sources.begin(), sources.end(), [&](const auto& s) {
        return s.component == outside;
    })) << "no root: every scene";
}

TEST_F(Baking, AFloorWithBoxesBakesAroundTheBoxesWithTheAgentsClearance) {
    Floor(20);
    Box("wall", {0, 1, 0}, {1, 2, 6});
    Box("step", {5, 0.15f, 5}, {4, 0.3f, 4});   // low enough to climb
    Box("table", {-5, 0.5f, -5}, {4, 1, 4});    // too high: its top is an island
    Box("shelf", {-5, 1.2f, 5}, {4, 0.2f, 4});  // too low to walk under
    auto trigger = Box("zone", {5, 1, -5}, {3, 2, 3});
    trigger->SetIsTrigger(true);
    auto otherLayer = Box("ghost", {8, 1, 0}, {1, 2, 1});
    otherLayer->GetGameObject()->SetLayer(5);
    Bake({}, ~(1 << 5));

    const float radius = NavMesh::GetSettingsByID(0).agentRadius;
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({3, 0.5f, 3}, hit, 2, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
    EXPECT_NEAR(hit.distance, 0.5f, 0.15f);
    EXPECT_TRUE(hit.normal == Vector3::Up);
    // The mask has one bit per area. Bake collects with area 0, which gives 1 << 0 = 1.
    EXPECT_EQ(hit.mask, 1);

    // Inside the wall the nearest surface lies past its side and the agent's radius.
    ASSERT_TRUE(NavMesh::SamplePosition({0.2f, 0, 0}, hit, 5, NavMesh::AllAreas));
    EXPECT_GE(std::fabs(hit.position.x), 0.5f + radius - 0.1f);
    EXPECT_LE(std::fabs(hit.position.x), 0.5f + radius + 0.2f);

    EXPECT_NEAR(OffMesh({5, 0.4f, 5}), 0.0f, 0.15f) << "the step is walkable";
    EXPECT_NEAR(OffMesh({-5, 1.0f, -5}), 0.0f, 0.15f) << "the table top is walkable";
    // The table fills the space from the floor to 1 m, so the nearest surface is its top, 1 m up.
    // The shelf's top is at 1.3 m, and the floor beside either begins over 2 m from its centre.
    EXPECT_GT(OffMesh({-5, 0.0f, -5}), 0.8f) << "but not under it";
    EXPECT_GT(OffMesh({-5, 0.0f, 5}), 1.2f) << "nor under the shelf";
    // A blocking zone would push the surface at least 1.5 m away from this probe at its centre.
    EXPECT_NEAR(OffMesh({5, 0, -5}), 0.0f, 0.15f) << "triggers do not block";
    EXPECT_NEAR(OffMesh({8, 0, 0}), 0.0f, 0.15f) << "nor colliders outside the layer mask";

    // The mesh ends at the floor's edge less the radius.
    ASSERT_TRUE(NavMesh::SamplePosition({12, 0, 0}, hit, 5, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 10 - radius, 0.2f);
}

TEST_F(Baking, SpheresCapsulesAndMeshesBlockWhereTheirCollidersAre) {
    Floor(20);
    auto sphere = Object("sphere", {-5, 0, 0})->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(1.5f);
    auto capsule = Object("capsule", {0, 1, 0})->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(1);
    capsule->SetHeight(4);
    // A 3 x 3 block as a closed triangle mesh.
    auto mesh = Object("block", {5, 0, 0})->AddComponent<engine::MeshCollider>();
    std::vector<Vector3> v;
    // The bits of i pick the corner: bit 0 the x side, bit 1 the height, bit 2 the z side. For
    // example, i = 5 gives (1.5, 0, 1.5).
    for (int i = 0; i < 8; ++i)
        v.emplace_back((i & 1) ? 1.5f : -1.5f, (i & 2) ? 2 : 0, (i & 4) ? 1.5f : -1.5f);
    mesh->SetMesh(v, {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                      2, 7, 3, 2, 6, 7, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3});
    Bake();
    for (const float x : {-5.0f, 0.0f, 5.0f}) {
        // The capsule sets the limit: it is 1 m in radius at floor height, so its hole reaches 1 m
        // plus the agent's radius. The half-sunk sphere has its top 1.5 m up.
        EXPECT_GT(OffMesh({x, 0, 0}), 1.4f) << x;
        EXPECT_NEAR(OffMesh({x, 0, 4}), 0.0f, 0.15f) << x;
    }
    EXPECT_NEAR(OffMesh({5, 2, 0}), 0.0f, 0.15f) << "the block's top";
}

TEST_F(Baking, ARootAwayFromTheOriginAndTurnedBakesWhereItsCollidersAre) {
    auto root = Object("level", {100, 5, -40});
    root->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));
    Floor(10, root);
    Box("wall", {0, 1, 3}, {10, 2, 1}, root);  // along the level's x, 3 m along its z
    Bake(root);
    EXPECT_NEAR(OffMesh({100, 5, -40}), 0.0f, 0.15f);
    // OffMesh gives infinity when nothing lies within 10 m, so this passes only if no mesh is near
    // the origin.
    EXPECT_GT(OffMesh({0, 0, 0}), 100.0f) << "nothing at the origin";
    // The level's +z is the world's +x: the wall stands at x = 103.
    EXPECT_GT(OffMesh({103, 5, -40}), 0.9f);
    EXPECT_NEAR(OffMesh({101, 5, -40}), 0.0f, 0.15f);
    // This is the wall's centre in the level's frame. Bounds kept in world space would lie around
    // x = 100 and miss it.
    EXPECT_TRUE(data->SourceBounds().Contains({0, 0, 3})) << "bounds in the level's frame";

    // World z from -43 to -37 is the level's x from 3 to -3, so the walk runs parallel to the wall
    // across the turned mesh.
    auto agent = Agent("walker", {101, 5, -43});
    ASSERT_TRUE(agent->IsOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({101, 5, -37}));
    RunUntilArrived(agent);
    EXPECT_LT(Flat(agent->GetTransform()->Position(), {101, 5, -37}), 0.05f);
}

TEST_F(Baking, ModifierBoxesAndNotWalkableSourcesSetTheSurfacesArea) {
    Floor(20);
    // Bake takes colliders only, so the sources are collected here and the extra ones added before
    // the build.
    std::vector<NavMeshBuildSource> sources;
    NavMeshBuilder::CollectSources({}, -1, NavMeshCollectGeometry::PhysicsColliders, 0, {},
                                   sources);
    NavMeshBuildSource modifier;
    modifier.shape = NavMeshBuildSourceShape::ModifierBox;
    modifier.transform =
        engine::Matrix4x4::TRS({5, 0, 0}, Quaternion::Euler(0, 45, 0), Vector3::One);
    modifier.size = {2, 2, 2};
    modifier.area = 3;
    // The copy keeps the modifier's shape and size; area 1 is the one that means not walkable.
    NavMeshBuildSource hole = modifier;
    hole.transform = engine::Matrix4x4::Translate({-5, 0, 0});
    hole.area = 1;
    NavMeshBuildSource solid;
    solid.shape = NavMeshBuildSourceShape::Box;
    solid.transform = engine::Matrix4x4::Translate({0, 0.5f, 5});
    solid.size = {3, 1, 3};
    solid.area = 1;
    sources.insert(sources.end(), {modifier, hole, solid});
    data = engine::NavMeshBuilder::BuildNavMeshData(NavMesh::GetSettingsByID(0), sources,
                                                    BoundsOf(sources), Vector3::Zero,
                                                    Quaternion::Identity);
    NavMesh::AddNavMeshData(data);

    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({5, 0, 0}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 1 << 3);
    // Even turned by 45 degrees, the 2 m square's nearest side is 1 m from its centre, so no area
    // 0 surface lies within 0.5 m.
    EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 0}, hit, 0.5f, ~(1 << 3)));
    EXPECT_GT(OffMesh({-5, 0, 0}), 1.2f) << "a not-walkable box is a hole, grown by the radius";
    // From the middle of the top the nearest floor is 1 m down and at least 1.5 m aside, about 1.8
    // m or more away. A walkable top would give about 0.
    EXPECT_GT(OffMesh({0, 1, 5}), 1.5f) << "a not-walkable source is solid but not walkable";
}

TEST_F(Baking, RebakingLiveDataChangesItsPlacedInstances) {
    auto root = Object("root", {0, 0, 0});
    Floor(20, root);
    auto instance = Bake(root);
    EXPECT_NEAR(OffMesh({3, 0, 0}), 0.0f, 0.15f);
    Box("crate", {3, 1, 0}, {2, 2, 2}, root);
    // Collected anew, because the sources Bake used do not include the crate.
    std::vector<NavMeshBuildSource> sources;
    NavMeshBuilder::CollectSources(root->GetTransform(), -1,
                                   NavMeshCollectGeometry::PhysicsColliders, 0, {}, sources);
    ASSERT_TRUE(NavMeshBuilder::UpdateNavMeshData(data, NavMesh::GetSettingsByID(0), sources,
                                                  BoundsOf(sources)));
    // The data is not added again: the instance placed earlier must stay valid and show the new
    // surface.
    EXPECT_TRUE(instance.Valid());
    EXPECT_GT(OffMesh({3, 0, 0}), 1.0f);
    EXPECT_FALSE(NavMeshBuilder::UpdateNavMeshData({}, NavMesh::GetSettingsByID(0), sources,
                                                   BoundsOf(sources)));
}

TEST_F(Baking, BadSettingsBoundsAndSourcesAreRefused) {
    Floor(10);
    std::vector<NavMeshBuildSource> sources;
    NavMeshBuilder::CollectSources({}, -1, NavMeshCollectGeometry::PhysicsColliders, 0, {},
                                   sources);
    const Bounds bounds = BoundsOf(sources);
    // Created bare rather than through Bake, so IsBaked staying false shows that a refused bake
    // did not mark the data as baked.
    data = engine::Object::Create<engine::NavMeshData>();
    const auto refuses = [&](const engine::NavMeshBuildSettings& s,
                             const std::vector<NavMeshBuildSource>& src, const Bounds& b) {
        EXPECT_THROW(NavMeshBuilder::UpdateNavMeshData(data, s, src, b), engine::ArgumentException);
        EXPECT_FALSE(data->IsBaked());
    };
    // Each settings case copies these and spoils one aspect, so a throw can be put down to that
    // aspect.
    const engine::NavMeshBuildSettings good = NavMesh::GetSettingsByID(0);
    for (auto bad :
         {&engine::NavMeshBuildSettings::agentRadius, &engine::NavMeshBuildSettings::agentHeight}) {
        auto s = good;
        s.*bad = 0;
        refuses(s, sources, bounds);
    }
    auto steep = good;
    steep.agentSlope = 80;
    refuses(steep, sources, bounds);
    auto tall = good;
    tall.agentClimb = 3;
    refuses(tall, sources, bounds);
    auto tiles = good;
    tiles.overrideTileSize = true;
    tiles.tileSize = 4;
    refuses(tiles, sources, bounds);
    refuses(good, sources, Bounds({0, 0, 0}, {NAN, 1, 1}));
    refuses(good, sources, Bounds({0, 0, 0}, {1e7f, 1, 1e7f}));  // more tiles than a mesh holds
    auto areaOutOfRange = sources;
    // Areas are bits of a 32-bit mask, so 0 to 31 are valid and 32 is the first outside.
    areaOutOfRange[0].area = 32;
    refuses(good, areaOutOfRange, bounds);
    auto terrain = sources;
    terrain[0].shape = NavMeshBuildSourceShape::Terrain;
    refuses(good, terrain, bounds);

    EXPECT_THROW(NavMesh::AddNavMeshData({}), engine::ArgumentNullException);
    EXPECT_THROW(NavMesh::AddNavMeshData(data), engine::ArgumentException) << "not baked";
}

TEST_F(Baking, ABakeOfNothingGivesAnEmptyMesh) {
    auto trigger = Box("only a trigger", {0, 0, 0}, {4, 1, 4});
    trigger->SetIsTrigger(true);
    // The trigger yields no source, so the bounds are just the default box grown by 0.1, and the
    // bake must still succeed.
    auto instance = Bake();
    EXPECT_TRUE(instance.Valid());
    EXPECT_TRUE(data->IsBaked());
    NavMeshHit hit;
    // The infinite search distance rules out a surface anywhere, not only near the origin.
    EXPECT_FALSE(NavMesh::SamplePosition(Vector3::Zero, hit, INFINITY, NavMesh::AllAreas));
}

}  // namespace
}  // namespace nav_test
