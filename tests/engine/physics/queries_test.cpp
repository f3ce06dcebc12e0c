/*
 * Asks the physics scene questions (rays, sphere casts, overlaps, closest points) and checks which
 * colliders answer, in what order and where they are hit. Most tests share a row of three boxes
 * built in SetUp and compare lists of names, so the order of results is tested along with their
 * content. Other tests cover when moved colliders become visible to queries and how mesh colliders
 * behave as triangles or as a hull.
 */
#include <array>

#include "engine/physics/mesh_collider.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::Ray;
using engine::RaycastHit;

class Queries : public PhysicsTest {
protected:
    // Three unit boxes along +x at 3, 6 and 9; the middle one a trigger on layer 5.
    void SetUp() override {
        // The boxes span 2.5 to 3.5, 5.5 to 6.5 and 8.5 to 9.5 along x. The distances and radii in
        // the tests below are chosen around these faces.
        near = Box(Object("near", {3, 0, 0}), {1, 1, 1});
        middle = Box(Object("middle", {6, 0, 0}), {1, 1, 1}, true);
        middle->GetGameObject()->SetLayer(5);
        far = Box(Object("far", {9, 0, 0}), {1, 1, 1});
    }
    // Keeps the order of the results, so comparing the names also checks the sorting.
    static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits) out.push_back(h.collider->Name());
        return out;
    }
    static std::vector<std::string> Names(const std::vector<Ref<engine::Collider>>& found) {
        std::vector<std::string> out;
        for (const auto& c : found) out.push_back(c->Name());
        return out;
    }

    Ref<engine::BoxCollider> near, middle, far;
};

TEST_F(Queries, RaysReportHitsNearestFirstWithTheirPointsAndNormals) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, near);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_TRUE(hit.point == Vector3(2.5f, 0, 0));
    EXPECT_TRUE(hit.normal == Vector3(-1, 0, 0));
    EXPECT_FALSE(hit.Rigidbody());
    EXPECT_EQ(hit.Transform(), near->GetTransform());

    // Made in another order, the answers still come nearest first.
    EXPECT_EQ(Names(Physics::RaycastAll(Ray({12, 0, 0}, {-1, 0, 0}))),
              (std::vector<std::string>{"far", "middle", "near"}));
    EXPECT_EQ(Names(Physics::RaycastAll(Ray({0, 0, 0}, {1, 0, 0}))),
              (std::vector<std::string>{"near", "middle", "far"}));
    // The first face is 2.5 away, so a length of 2 ends before it. A zero direction is answered
    // with no hit, not an exception.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 2.0f)) << "too short";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0})) << "no direction";
}

// UseGlobal follows the global switch, while Ignore and Collide override it, as the rows with the
// opposite switch value show. The layer mask narrows the result further: 1 << 5 leaves just the
// middle box, and 0 leaves nothing.
TEST_F(Queries, MasksTriggerSettingsAndBuffersNarrowTheAnswers) {
    const Ray ray({0, 0, 0}, {1, 0, 0});
    const struct {
        int32_t mask;
        QueryTriggerInteraction triggers;
        bool globalHitsTriggers;
        std::vector<std::string> expected;
    } cases[] = {
        {Physics::AllLayers, QueryTriggerInteraction::UseGlobal, true, {"near", "middle", "far"}},
        {Physics::AllLayers, QueryTriggerInteraction::UseGlobal, false, {"near", "far"}},
        {Physics::AllLayers, QueryTriggerInteraction::Ignore, true, {"near", "far"}},
        {Physics::AllLayers, QueryTriggerInteraction::Collide, false, {"near", "middle", "far"}},
        {1 << 5, QueryTriggerInteraction::Collide, true, {"middle"}},
        {~(1 << 5), QueryTriggerInteraction::Collide, true, {"near", "far"}},
        {0, QueryTriggerInteraction::Collide, true, {}},
    };
    for (const auto& c : cases) {
        Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
        EXPECT_EQ(Names(Physics::RaycastAll(ray, engine::Mathf::Infinity, c.mask, c.triggers)),
                  c.expected)
            << c.mask << " " << static_cast<int>(c.triggers);
    }
    // The last row already leaves the switch on; setting it here keeps the part below independent
    // of the table, since the trigger box must be found.
    Physics::SetQueriesHitTriggers(true);
    // Three boxes lie on the ray but the buffer holds two. The call returns the number written,
    // and the nearest two are kept.
    std::array<RaycastHit, 2> buffer;
    EXPECT_EQ(Physics::RaycastNonAlloc(ray, buffer, engine::Mathf::Infinity, Physics::AllLayers),
              2);
    EXPECT_EQ(buffer[0].collider, near);
    EXPECT_EQ(buffer[1].collider, middle);
    EXPECT_EQ(Names(Physics::RaycastAll(Ray({3, 0, 0}, {1, 0, 0}), engine::Mathf::Infinity,
                                        Physics::AllLayers)),
              (std::vector<std::string>{"middle", "far"}))
        << "a ray starting inside a collider does not report it";
}

TEST_F(Queries, SphereCastsAndOverlapsFindCollidersNearestFirst) {
    RaycastHit hit;
    // The ball's lowest point is at 0.3, below the box top at 0.5, so it catches the upper edge at
    // x = 2.5. From a height of 1.2 its lowest point is 0.7 and it misses.
    ASSERT_TRUE(Physics::SphereCast({0, 0.8f, 0}, 0.5f, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, near) << "the ball grazes the near box above its centre";
    EXPECT_NEAR(hit.point.x, 2.5f, 0.05f);
    EXPECT_FALSE(Physics::SphereCast({0, 1.2f, 0}, 0.5f, {1, 0, 0}, hit))
        << "passes over everything";
    EXPECT_EQ(
        Names(Physics::SphereCastAll(Ray({12, 0, 0}, {-1, 0, 0}), 0.3f, 20.0f, Physics::AllLayers)),
        (std::vector<std::string>{"far", "middle", "near"}));

    // Measured from x = 7, the nearest faces are 0.5, 1.5 and 3.5 away, so a radius of 3.6 just
    // reaches the near box, which comes last.
    EXPECT_EQ(Names(Physics::OverlapSphere({7, 0, 0}, 3.6f)),
              (std::vector<std::string>{"middle", "far", "near"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({7, 0, 0}, 3.6f, Physics::AllLayers,
                                           QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{"far", "near"}));
    // The size is given as half extents: 4.5 plus and minus 1.2 covers 3.3 to 5.7 and so touches
    // both neighbours.
    EXPECT_EQ(Names(Physics::OverlapBox({4.5f, 0, 0}, {1.2f, 0.1f, 0.1f})),
              (std::vector<std::string>{"near", "middle"}));
    EXPECT_TRUE(Names(Physics::OverlapBox({4.5f, 0, 0}, {0.9f, 0.1f, 0.1f},
                                          engine::Quaternion::Euler(0, 90, 0)))
                    .empty())
        << "turned, the box fits between";
    std::array<Ref<engine::Collider>, 1> one;
    // A radius of 2.6 reaches the middle and far boxes, but there is room for one, so the count is
    // 1 and the nearer box is kept.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({7, 0, 0}, 2.6f, one), 1);
    EXPECT_EQ(one[0], middle);
    EXPECT_TRUE(Physics::CheckSphere({3, 0, 0}, 0.1f));
    EXPECT_FALSE(Physics::CheckBox({0, 5, 0}, {1, 1, 1}));
}

// Moving a transform does not change the scene the queries look at until a step, an explicit sync
// or, with automatic syncing on, the next query. Disabling a collider is different and takes
// effect without a sync.
TEST_F(Queries, QueriesSeeMovedCollidersAfterASyncOrAStep) {
    world.Step();
    near->GetTransform()->SetPosition({3, 10, 0});
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 4.0f)) << "not yet synced";
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 4.0f));
    // Back in its old place, the box is found without a call to SyncTransforms, because automatic
    // syncing is now on.
    near->GetTransform()->SetPosition({3, 0, 0});
    Physics::SetAutoSyncTransforms(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 4.0f));
    Physics::SetAutoSyncTransforms(false);
    near->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 4.0f))
        << "disabled colliders are not found";
    EXPECT_TRUE(near->Bounds().Size() == Vector3::Zero);
}

TEST_F(Queries, CollidersAnswerBoundsAndClosestPoints) {
    auto ball = Sphere(Object("ball", {0, 5, 0}), 0.5f);
    // A sphere cannot be stretched, so the largest scale factor counts: 0.5 * 2 gives radius 1,
    // and the top of the ball is at y = 6, as the last row expects.
    ball->GetTransform()->SetLocalScale({2, 1, 1});
    world.Step();
    const struct {
        // The second row asks about a point inside the box; such a point is its own closest point.
        Ref<engine::Collider> collider;
        Vector3 query, closest;
    } cases[] = {
        {near, {3, 5, 0}, {3, 0.5f, 0}},
        {near, {3.2f, 0, 0}, {3.2f, 0, 0}},
        {ball, {0, 8, 0}, {0, 6, 0}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.collider->ClosestPoint(c.query) == c.closest) << c.query.ToString();
    EXPECT_TRUE(ball->Bounds().center == Vector3(0, 5, 0));
    EXPECT_NEAR(ball->Bounds().extents.y, 1.0f, 1e-3f)
        << "a ball scales with the largest component";
    EXPECT_TRUE(near->ClosestPointOnBounds({0, 0, 0}) == Vector3(2.5f, 0, 0));
}

TEST_F(Queries, MeshCollidersHitTheirTrianglesOrTheirHull) {
    // Four corners of a square and a tip one unit above its middle. The triangle lists below use
    // the square alone, while the hull also takes in the tip.
    const std::vector<Vector3> vertices{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 1, 0}};
    auto ground = Object("ground", {0, -5, 0})->AddComponent<engine::MeshCollider>();
    ground->SetMesh(vertices, {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.5f, 0, 0.2f}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, ground);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    EXPECT_GE(hit.triangleIndex, 0);

    auto pyramid = Object("pyramid", {0, -10, 0})->AddComponent<engine::MeshCollider>();
    // With no triangles, the shape comes from the convex hull of the points. Its tip is at -10 + 1
    // = -9.
    pyramid->SetMesh(vertices, {});
    pyramid->SetConvex(true);
    // The ray starts at -7, below the flat ground at -5, so the ground cannot be hit instead of
    // the pyramid.
    ASSERT_TRUE(Physics::Raycast({0, -7, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, pyramid);
    EXPECT_NEAR(hit.point.y, -9.0f, 0.05f);
    EXPECT_NEAR(pyramid->ClosestPoint({0, -7, 0}).y, -9.0f, 0.02f);
    EXPECT_TRUE(pyramid->ClosestPoint({0, -9.5f, 0}) == Vector3(0, -9.5f, 0)) << "inside";
    auto mesh = engine::Object::Create<engine::Mesh>();
    mesh->SetVertices(vertices);
    mesh->SetTriangles(std::vector<int32_t>{0, 2, 1, 0, 3, 2}, 0);
    auto shared = Object("shared", {10, -5, 0})->AddComponent<engine::MeshCollider>();
    shared->SetSharedMesh(mesh);
    ASSERT_TRUE(Physics::Raycast({10.5f, 0, 0.2f}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, shared) << "an engine mesh gives the same triangles";
    EXPECT_EQ(shared->SharedMesh(), mesh);
    // Clearing the mesh leaves nothing to hit; the collider itself stays on the object.
    shared->SetSharedMesh(nullptr);
    EXPECT_FALSE(Physics::Raycast({10.5f, 0, 0.2f}, {0, -1, 0}, 20.0f));

    // Two indices do not make a whole triangle, and index 7 lies beyond the five vertices. Both
    // are refused before anything is replaced, so the six earlier indices remain.
    EXPECT_THROW(ground->SetMesh(vertices, {0, 1}), engine::ArgumentException);
    EXPECT_THROW(ground->SetMesh(vertices, {0, 1, 7}), engine::ArgumentException);
    EXPECT_EQ(ground->Triangles().size(), 6u) << "a refused mesh changes nothing";
}

}  // namespace
}  // namespace physics_test
