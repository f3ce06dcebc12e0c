/*
 * Plays small levels written as JSON and checks what their platforms build in the scene: visual
 * objects, colliders and bodies. The fixture loads a level with a named visual set, and tests then
 * reach a component by its key or drive it with numbered inputs and read the answer. Where the
 * colliders end up is the main question, since a fixed platform puts them on the shared physics
 * root while other kinds keep them on their own object or have none. The last tests leave the
 * level out and call the mesh builder and the Bezier platform directly.
 */
#include "level/components/platform_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics2d.h"
#include "level/components/polygon_visualizer.h"
#include "tests/level/components/visual_fixtures.h"

namespace {

using engine::Ref;
using engine::Vector2;
using engine::Vector3;

// A bare JSON member without enclosing braces, to be spliced into a component object. The corners
// run counter-clockwise, and corner 1 at (1, 0) is the one the tests follow, because a quarter
// turn moves it to a clearly different place.
constexpr const char* kSquare =
    R"("polygons": [{"corners": [{"position": [0, 0]}, {"position": [1, 0]},
                                 {"position": [1, 1]}, {"position": [0, 1]}], "skinScale": 1}])";

class PlatformComponents : public fixtures::ContentLevelTest, public ::testing::Test {
protected:
    // The physics settings are reached through a static call and so outlive a test. Resetting them
    // on both ends keeps a change made by one test from reaching the next, whatever the order they
    // run in.
    PlatformComponents() { engine::Physics2D::ResetSettings(); }
    ~PlatformComponents() override { engine::Physics2D::ResetSettings(); }

    /// A polygon platform at key 0 with the square and `fields`.
    void PlayPlatform(const std::string& fields, const std::string& set = "decor/sample_set") {
        // `fields` is joined with a comma on both sides, so it must hold at least one member and
        // no trailing comma; an empty string would give two commas in a row and broken JSON.
        PlayWithSet(R"({"0": {"definition": "PolygonComponent", )" + fields + ", " + kSquare + "}}",
                    set);
    }
    // Key 0 is the one PlayPlatform writes to, so this suits any level that has its polygon
    // platform there.
    std::shared_ptr<PolygonComponent::Data> Platform() const {
        return Get<PolygonComponent::Data>(0);
    }
    // Collects the colliders of platforms that have no object of their own to carry them.
    // Platforms with a body, a parent or a visual mode should add nothing here.
    std::vector<Ref<engine::PolygonCollider2D>> RootColliders() const {
        return player->PhysicsRoot()->GetGameObject()->GetComponents<engine::PolygonCollider2D>();
    }
};

TEST_F(PlatformComponents, AFixedPlatformPutsTurnedCollidersOnThePhysicsRoot) {
    PlayPlatform(R"("position": [5, 2, 0], "rotation": [0, 0, 90])");
    const auto platform = Platform();
    EXPECT_FALSE(platform->Rigidbody());
    // Input 0 answers with the platform's body, so a platform without one answers with nothing.
    EXPECT_TRUE(Send(0, 0).IsNone());
    const auto colliders = RootColliders();
    ASSERT_EQ(colliders.size(), 1u);
    // A turn by 90 degrees maps (x, y) to (-y, x), so corner (1, 0) becomes (0, 1). The rotation
    // has to be baked into the path because the physics root is not turned with the platform.
    EXPECT_LT(Vector2::Distance(colliders[0]->GetPath(0)[1], {0, 1}), 1e-5f)
        << "corner (1, 0) turned by 90 degrees";
    // The position goes into the offset and not into the path, which is why the path check above
    // can ignore (5, 2).
    EXPECT_TRUE(colliders[0]->Offset() == Vector2(5, 2));
    const Ref<engine::Transform> visual = platform->Transform();
    ASSERT_TRUE(visual);
    EXPECT_EQ(visual->GetGameObject()->Name(), "polygon");
    EXPECT_TRUE(visual->LocalPosition() == Vector3(5, 2, 0));
    // Input 7 hands out the same transform that the component itself reports.
    EXPECT_TRUE(Send(0, 7).Get<Ref<engine::Transform>>() == visual);
}

TEST_F(PlatformComponents, DynamicAndKinematicPlatformsCarryTheirOwnBody) {
    // Key 0 is a free dynamic platform, key 2 a dynamic one under the node at key 1, and key 3 a
    // kinematic one on layer 5. All three carry the same square, so their differences come from
    // mode and parent alone.
    PlayWithSet(std::string(R"({"0": {"definition": "PolygonComponent", "_mode": 1, "mass": 3,
        "position": [0, 4, 0], )") +
                kSquare + R"(},
        "1": {"definition": "Node", "label": "parent", "position": [9, 0, 0]},
        "2": {"definition": "PolygonComponent", "_mode": 1, "parent": 1, )" +
                kSquare + R"(},
        "3": {"definition": "PolygonComponent", "_mode": 2, "layer": 5, )" +
                kSquare + "}}");
    const auto dynamic = Get<PolygonComponent::Data>(0);
    const Ref<engine::Rigidbody2D> body = dynamic->Rigidbody();
    ASSERT_TRUE(body);
    // Body and visual share one object, so moving the body moves the picture with it.
    EXPECT_EQ(body->GetGameObject(), dynamic->Transform()->GetGameObject());
    EXPECT_EQ(body->BodyType(), engine::RigidbodyType2D::Dynamic);
    EXPECT_EQ(body->Interpolation(), engine::RigidbodyInterpolation2D::Interpolate);
    EXPECT_FLOAT_EQ(body->Mass(), 3.0f);
    const auto own = body->GetGameObject()->GetComponents<engine::PolygonCollider2D>();
    ASSERT_EQ(own.size(), 1u);
    // With its own body the object itself stands at the position. An offset of (0, 4) here would
    // count the position twice.
    EXPECT_TRUE(own[0]->Offset() == Vector2::Zero);
    EXPECT_TRUE(own[0]->GetPath(0)[1] == Vector2(1, 0)) << "unturned";
    EXPECT_TRUE(Send(0, 0).Get<Ref<engine::Rigidbody2D>>() == body);
    // Input 2 turns the running body kinematic without replacing it, so the reference taken
    // earlier stays good.
    Send(0, 2);
    EXPECT_EQ(body->BodyType(), engine::RigidbodyType2D::Kinematic);
    // The body is two-dimensional, so the z of 9 plays no part and (7, 8) is what arrives.
    Send(0, 5, Vector3(7, 8, 9));
    EXPECT_TRUE(body->Position() == Vector2(7, 8));
    EXPECT_THROW(Send(0, 5, 1.0f), engine::InvalidCastException);

    // Mode 1 alone does not give a body: with a parent set, the platform gets none, yet its
    // collider still sits on its own object and not on the physics root.
    const auto child = Get<PolygonComponent::Data>(2);
    EXPECT_FALSE(child->Rigidbody()) << "a child moves with its parent";
    EXPECT_EQ(
        child->Transform()->GetGameObject()->GetComponents<engine::PolygonCollider2D>().size(), 1u);

    const auto kinematic = Get<PolygonComponent::Data>(3);
    ASSERT_TRUE(kinematic->Rigidbody());
    EXPECT_EQ(kinematic->Rigidbody()->BodyType(), engine::RigidbodyType2D::Kinematic);
    EXPECT_EQ(kinematic->Transform()->GetGameObject()->Layer(), 5);
    EXPECT_TRUE(RootColliders().empty());
}

TEST_F(PlatformComponents, AVisualPlatformHasNoCollidersAndCanStartHidden) {
    // Mode 3 is the purely visual kind, so neither the root nor the platform's object may hold a
    // collider.
    PlayPlatform(R"("_mode": 3, "disableOnStart": true)");
    const Ref<engine::GameObject> visual = Platform()->Transform()->GetGameObject();
    EXPECT_FALSE(visual->ActiveSelf());
    EXPECT_TRUE(RootColliders().empty());
    EXPECT_TRUE(visual->GetComponents<engine::PolygonCollider2D>().empty());
    // Input 3 shows the object and input 4 hides it again.
    Send(0, 3);
    EXPECT_TRUE(visual->ActiveSelf());
    Send(0, 4);
    EXPECT_FALSE(visual->ActiveSelf());
}

TEST_F(PlatformComponents, WithoutVisualizerAPlatformStandsOnABareObjectAndIgnoresBodyInputs) {
    // The capture starts before the level is played, so the counts at the end also cover whatever
    // is logged while loading.
    const engine::LogCapture log;
    // The two triangles differ in size so that the collider can be told apart: corner 1 at (2, 0)
    // belongs to the second polygon, while the first, marked noCollider, would give (1, 0). The
    // empty set name leaves the platform without a visualizer.
    PlayWithSet(R"({"0": {"definition": "PolygonComponent", "position": [1, 1, 0],
        "polygons": [{"corners": [{"position": [0, 0]}, {"position": [1, 0]}, {"position": [0, 1]}],
                      "noCollider": true},
                     {"corners": [{"position": [0, 0]}, {"position": [2, 0]}, {"position": [0, 2]}]}]}})",
                "");
    const auto platform = Platform();
    ASSERT_TRUE(platform->Transform());
    EXPECT_EQ(platform->Transform()->GetGameObject()->Name(), "Dummy Platform Component");
    EXPECT_TRUE(Send(0, 7).Get<Ref<engine::Transform>>() == platform->Transform());
    const auto colliders = RootColliders();
    ASSERT_EQ(colliders.size(), 1u) << "the polygon without collider gets none";
    EXPECT_TRUE(colliders[0]->GetPath(0)[1] == Vector2(2, 0));
    // Inputs 1, 2, 5 and 6 are sent in all, but three warnings are expected, so one of the four
    // passes without a warning.
    for (int32_t input : {1, 2}) EXPECT_TRUE(Send(0, input).IsNone());
    Send(0, 5, Vector3(3, 3, 0));
    Send(0, 6, engine::Color::Red);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 3u) << "each body input is logged";
    EXPECT_TRUE(log.Contains("no body"));
    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0u);
}

TEST_F(PlatformComponents, TheOutlineDrawsASecondSkinUnderThePlatformAfterTheFirstStep) {
    // The outline at key 1 finds its platform through its connection to target 0. The one at key 2
    // has no connection and therefore nothing to draw under.
    PlayWithSet(std::string(R"({"0": {"definition": "PolygonComponent", )") + kSquare + R"(},
        "1": {"definition": "PlatformOutlineComponent", "polygonVisualizer": "decor/platform_skin",
              "skinScale": 1.2, "connections": [{"output": 0, "input": -1024, "target": 0}]},
        "2": {"definition": "PlatformOutlineComponent", "polygonVisualizer": "decor/platform_skin"}})");
    // Opened after loading, because the complaint about the missing platform is expected during
    // the steps below.
    const engine::LogCapture log;
    const auto outline = Get<PlatformOutlineComponent::Data>(1);
    EXPECT_TRUE(outline->Renderers().empty()) << "drawn at the first physics step";
    world.Step(3);
    ASSERT_EQ(outline->Renderers().size(), 1u);
    // The skin hangs under the platform's transform, so its position is local: only the small z
    // shift separates the two, and the skin follows the platform.
    const Ref<engine::Transform> skin = outline->Renderers()[0]->Transform();
    EXPECT_EQ(skin->Parent(), Platform()->Transform());
    EXPECT_TRUE(skin->LocalPosition() == Vector3(0, 0, -0.02f));
    // The outline's own scale of 1.2 must not be written back into the polygons it reads from the
    // platform.
    EXPECT_FLOAT_EQ(Platform()->GetPolygons()[0].skinScale, 1.0f) << "the platform keeps its own";
    EXPECT_TRUE(log.Contains("no platform")) << "the second outline has none";
    EXPECT_TRUE(Send(1, 1).IsNone()) << "a fixed platform has no body";
    Send(1, 0, engine::Color::Red);
    EXPECT_THROW(Send(1, 3, 2.0f), engine::InvalidCastException);
}

TEST(BasicPolygonVisualizer, MeshesClockwiseWithOutwardBentNormalsPerPolygon) {
    engine::TestWorld world;
    BasicPolygonVisualizer visualizer;
    // No level loads this visualizer, so the call that would follow loading is made by hand before
    // it is used.
    visualizer.OnAfterDeserialize();
    // A counter-clockwise square, a polygon with a null corner array and a clockwise square. The
    // middle one must add no vertices and must not disturb the numbering of the one after it.
    engine::Array<Polygon> polygons{
        Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, false, false, false, 0),
        Polygon(nullptr, 1, false, false, false, 0),
        Polygon({{5, 0}, {5, 1}, {6, 1}, {6, 0}}, 1, false, false, false, 0),
    };
    const Ref<engine::Transform> parent = engine::GameObject::Create("parent")->GetTransform();
    const auto renderer =
        visualizer.Visualize(polygons, {1, 2, 3}, engine::Quaternion::Identity, false, parent, {});
    EXPECT_FALSE(polygons[1].corners.IsNull()) << "a missing corner array becomes an empty one";
    const Ref<engine::Transform> object = renderer->Transform();
    EXPECT_EQ(object->GetGameObject()->Name(), "polygon");
    EXPECT_TRUE(object->LocalPosition() == Vector3(1, 2, 3));
    const Ref<engine::Mesh> mesh =
        object->GetGameObject()->GetComponent<engine::MeshFilter>()->SharedMesh();
    ASSERT_TRUE(mesh);
    // Two squares give 4 + 0 + 4 vertices, and each square is cut into two triangles, so there are
    // 4 * 3 = 12 indices.
    ASSERT_EQ(mesh->VertexCount(), 8);
    EXPECT_EQ(mesh->GetTriangles(0).size(), 12u);
    EXPECT_TRUE(mesh->UV().empty());
    const std::vector<Vector3>& v = mesh->Vertices();
    const std::vector<Vector3>& n = mesh->Normals();
    // The counter-clockwise square is meshed reversed: (0, 1), (1, 1), (1, 0), (0, 0).
    EXPECT_TRUE(v[0] == Vector3(0, 1, 0) && v[3] == Vector3(0, 0, 0)) << v[0].ToString();
    // Vertex 3 is the corner (0, 0). Its edges face (-1, 0) and (0, -1), and their sum scaled to
    // length 1 is (-0.7071, -0.7071).
    EXPECT_LT(Vector3::Distance(n[3], {-0.7071f, -0.7071f, 0}), 1e-4f) << n[3].ToString();
    // The clockwise square keeps its order; its normals sit after the first polygon's.
    EXPECT_TRUE(v[4] == Vector3(5, 0, 0));
    EXPECT_LT(Vector3::Distance(n[4], {-0.7071f, -0.7071f, 0}), 1e-4f) << n[4].ToString();
    // Vertex 6 is the third corner of the second square, (6, 1), so its normal points up and to
    // the right.
    EXPECT_LT(Vector3::Distance(n[6], {0.7071f, 0.7071f, 0}), 1e-4f) << n[6].ToString();

    // A tilted bender leans every edge normal toward -z.
    visualizer.edgeNormals.z = 0.6f;
    // `mesh` was fetched before this call and is read again after it, so the check fails if the
    // update puts a new mesh in place instead of refilling the old one.
    visualizer.UpdateVisuals(object->GetGameObject(), polygons);
    // The normal keeps length 1: with z at -0.6 the flat part shrinks to sqrt(1 - 0.36) = 0.8, and
    // 0.7071 * 0.8 = 0.5657.
    EXPECT_LT(Vector3::Distance(mesh->Normals()[3], {-0.5657f, -0.5657f, -0.6f}), 1e-3f);
    EXPECT_EQ(mesh->VertexCount(), 8) << "redrawn into the same mesh";
}

TEST(BasicPolygonVisualizer, MidpointTriangulationBlendsTheNormalsOfPointsAddedOnEdges) {
    engine::TestWorld world;
    BasicPolygonVisualizer visualizer;
    visualizer.triangulationMode = Triangulator::Mode::GenerateConnectedMidpoints;
    // An L, clockwise: one reflex corner, so the run cuts it and adds points.
    engine::Array<Polygon> polygons{
        Polygon({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}, 1, false, false, false, 0)};
    const auto renderer = visualizer.Visualize(polygons, {}, engine::Quaternion::Identity, false,
                                               engine::GameObject::Create("p")->GetTransform(), {});
    const Ref<engine::Mesh> mesh =
        renderer->Transform()->GetGameObject()->GetComponent<engine::MeshFilter>()->SharedMesh();
    ASSERT_GT(mesh->VertexCount(), 6) << "points were added";
    ASSERT_EQ(mesh->Normals().size(), static_cast<size_t>(mesh->VertexCount()));
    // The L has six corners, so the points added by the triangulation start at index 6.
    for (int32_t i = 6; i < mesh->VertexCount(); ++i) {
        const Vector3 normal = mesh->Normals()[static_cast<size_t>(i)];
        // An added point is expected either to face straight along -z or to have a normal lying
        // flat in the plane, as a blend of two flat corner normals does. A normal between the two
        // would mean an edge point was mixed with an inner one.
        EXPECT_TRUE(normal == Vector3(0, 0, -1) || std::fabs(normal.z) < 1e-6f)
            << i << " " << normal.ToString();
    }
}

TEST(BezierPlatform, TheOutlineIsThePathSampledWithoutItsStart) {
    BezierPlatformComponent::Data data;
    // Even without a path there is one polygon, so reading index 0 is valid and its corner list is
    // simply empty.
    EXPECT_EQ(data.GetPolygons()[0].corners.Length(), 0) << "no path, no corners";
    // The count has to be set first, since the lines below write straight into the array's
    // elements.
    data.bezierData->Points().SetCount(2);
    data.bezierData->Points().array[0].position = {0, 0, 0};
    data.bezierData->Points().array[0].rightControl = {0, 0, 0};
    data.bezierData->Points().array[1].position = {3, 0, 0};
    data.bezierData->Points().array[1].leftControl = {3, 0, 0};
    // Points and handles all lie on the x axis, so the curve runs along it to (3, 0). Three
    // subdivisions give three corners; the start at x 0 is left out, so the first corner already
    // lies beyond it.
    data.subdivisionCount = 3;
    const Polygon& shape = data.GetPolygons()[0];
    ASSERT_EQ(shape.corners.Length(), 3);
    EXPECT_GT(shape.corners[0].position.x, 0.0f);
    EXPECT_LT(Vector2::Distance(shape.corners[2].position, {3, 0}), 1e-4f);
    EXPECT_EQ(shape.skinScale, 1.0f);
}

}  // namespace
