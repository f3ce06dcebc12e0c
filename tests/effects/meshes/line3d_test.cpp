// Meshes bent along Bezier paths: tiling and the cut of the last repetition, the axis swizzles,
// the lazy rebuild, and the level components of lines and points.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/meshes/line3d.h"
#include "effects/meshes/path_components.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/physics/mesh_collider.h"
#include "level/runtime/level_player.h"

using engine::Ref;
using engine::Vector3;

namespace {

// The path's distances are its length estimates: a straight segment with controls at its
// thirds counts 1.5 times its chord, so estimated distance d lies at x = d / 1.5.
constexpr float kEstimatePerUnit = 1.5f;

// Points on a curve are computed in floats, so they are compared by distance and not for equality.
bool Near(const Vector3& a, const Vector3& b) { return (a - b).Magnitude() < 1e-4f; }

// Takes the length the line will measure, not the real one: 1.2 gives a chord of 1.2 / 1.5 = 0.8.
// The inner controls sit at a third and two thirds of it, which the factor depends on; the outer
// ones lie on their points and do not shape the segment.
std::shared_ptr<BezierPath3D> StraightPath(float estimatedLength) {
    const float chord = estimatedLength / kEstimatePerUnit;
    auto path = std::make_shared<BezierPath3D>();
    path->Points().Add({{0, 0, 0}, {0, 0, 0}, {chord / 3, 0, 0}, 0.0f});
    path->Points().Add({{chord, 0, 0}, {chord * 2 / 3, 0, 0}, {chord, 0, 0}, 0.0f});
    return path;
}

/// Two quads along x (0 to 0.4, 0.4 to 1), one per sub-mesh, y from 0 to 1.
Ref<engine::Mesh> TwoQuadStrip() {
    // Vertices come in pairs of rising x, and the middle pair serves both quads. The uneven split
    // at 0.4 lets a test see a repetition cut after its first quad, and two sub-meshes show that
    // each keeps its own share of the triangles.
    auto mesh = engine::Object::Create<engine::Mesh>();
    const std::vector<Vector3> vertices{{0, 0, 0},    {0, 1, 0}, {0.4f, 0, 0},
                                        {0.4f, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    mesh->SetVertices(vertices);
    const std::vector<engine::Vector2> uvs{{0, 0}, {0, 1}, {0.4f, 0}, {0.4f, 1}, {1, 0}, {1, 1}};
    mesh->SetUVs(0, uvs);
    // The count comes first, since sub-mesh 1 does not exist until then.
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles(std::vector<int32_t>{0, 1, 2, 2, 1, 3}, 0);
    mesh->SetTriangles(std::vector<int32_t>{2, 3, 4, 4, 3, 5}, 1);
    return mesh;
}

class LineTest : public ::testing::Test {
protected:
    // The world is a member and so is ready before this body creates an object in it.
    LineTest() { line = engine::GameObject::Create("line")->AddComponent<Line3D>(); }

    /// The line's output mesh.
    Ref<engine::Mesh> Output() const { return line->MeshFilter()->SharedMesh(); }

    engine::TestWorld world;
    Ref<Line3D> line;
};

}  // namespace

TEST_F(LineTest, RepetitionsJoinEndToEndAndTheLastIsCutAtTheLastVertexThatFits) {
    // The extra vertices are those that still fit plus one past the end. On a path of 1.2 the next
    // repetition has two at 1.2 and one at 1.68, so 3. On 3.0 the third has four up to 2.4 + 0.48
    // = 2.88 and one at 3.6, so 5. Only its first quad is complete, hence 3 * 6 = 18 indices in
    // the first sub-mesh but 2 * 6 = 12 in the second.
    const struct {
        float pathLength;  // estimated, the mesh being 1.2 long
        int32_t vertices;
        int32_t firstSubMeshIndices;
        int32_t secondSubMeshIndices;
        float farthestX;  // of a vertex that a triangle uses
    } cases[] = {
        // As long as the mesh: one whole repetition (its last vertex lands on the path's end);
        // the next one's first vertices sit on the end too, unused.
        {1.2f, 6 + 3, 6, 6, 1.2f / kEstimatePerUnit},
        {2.4f, 12 + 3, 12, 12, 2.4f / kEstimatePerUnit},
        // 2.5 times: two whole ones and the first quad of a third.
        {3.0f, 12 + 5, 18, 12, (2.4f + 0.48f) / kEstimatePerUnit},
    };
    for (const auto& c : cases) {
        line->SetMesh(TwoQuadStrip());
        line->SetMeshScale({1.2f, 1, 1});
        line->path = StraightPath(c.pathLength);
        // The path is a plain field, so assigning it goes unnoticed; a changed path has to be
        // announced by hand.
        line->SetDirty();
        // Called directly to rebuild now, without waiting for a frame.
        line->Update();

        const Ref<engine::Mesh> mesh = Output();
        ASSERT_TRUE(mesh) << c.pathLength;
        EXPECT_EQ(mesh->VertexCount(), c.vertices) << c.pathLength;
        ASSERT_EQ(mesh->SubMeshCount(), 2) << c.pathLength;
        EXPECT_EQ(mesh->GetTriangles(0).size(), static_cast<size_t>(c.firstSubMeshIndices))
            << c.pathLength;
        EXPECT_EQ(mesh->GetTriangles(1).size(), static_cast<size_t>(c.secondSubMeshIndices))
            << c.pathLength;
        EXPECT_EQ(mesh->UV().size(), static_cast<size_t>(c.vertices)) << "uvs come along";
        EXPECT_TRUE(mesh->IsDynamic());
        float farthest = 0.0f;
        // This goes by the indices and not the vertex list, because the leftover vertices past the
        // cut are in no triangle and must not count.
        for (const int32_t index : mesh->Triangles())
            farthest = std::max(farthest, mesh->Vertices()[static_cast<size_t>(index)].x);
        EXPECT_NEAR(farthest, c.farthestX, 1e-4f) << c.pathLength;
        // A rebuild ends with the line switched off, so it takes no updates until something
        // changes again.
        EXPECT_FALSE(line->Enabled());
    }
}

TEST_F(LineTest, TheChosenAxisRunsAlongThePathAndTheOthersTurnWithIt) {
    // One quad modelled along the chosen axis from 0 to 1, 0.25 off it on the second axis;
    // each vertex's normal points along the second axis.
    const struct {
        Line3D::Direction direction;
        Vector3 along;
        Vector3 off;
        Vector3 placedOff;     // where the offset ends up on the straight path (up +y, right +z)
        Vector3 placedNormal;  // of a normal along the offset
        bool reversed;         // the axis runs along the path backwards
    } cases[] = {
        {Line3D::Direction::X, {1, 0, 0}, {0, 0, 1}, {0, 0, 0.25f}, {0, 0, 1}, false},
        // (x, y, z) becomes (-y, x, z): y runs backwards, x becomes up.
        {Line3D::Direction::Y, {0, 1, 0}, {1, 0, 0}, {0, 0.25f, 0}, {0, 1, 0}, true},
        // (x, y, z) becomes (-z, y, x): z runs backwards, x becomes right.
        {Line3D::Direction::Z, {0, 0, 1}, {1, 0, 0}, {0, 0, 0.25f}, {0, 0, 1}, true},
    };
    for (const auto& c : cases) {
        // Both directions are given per case, so one quad serves all three axes: two vertices on
        // the axis at 0 and 1, and two beside them at 0.25.
        auto mesh = engine::Object::Create<engine::Mesh>();
        const std::vector<Vector3> vertices{Vector3::Zero, c.along, c.off * 0.25f,
                                            c.along + c.off * 0.25f};
        mesh->SetVertices(vertices);
        mesh->SetNormals(std::vector<Vector3>(4, c.off));
        mesh->SetTriangles(std::vector<int32_t>{0, 1, 2, 2, 1, 3}, 0);
        line->SetMesh(mesh);
        line->SetTileDirection(c.direction);
        // The mesh is 1 long and so is the path's estimate, so one repetition fills it and ends at
        // x = 1 / 1.5.
        line->path = StraightPath(1.0f);
        line->Update();

        const Ref<engine::Mesh> out = Output();
        // Vertices of a next repetition may follow; the loop below looks at the first four only.
        ASSERT_GE(out->VertexCount(), 4);
        // The first repetition in x order: the start of the axis is at distance 0 unless the
        // axis is reversed, when its end comes first.
        const float startX = c.reversed ? 1.0f / kEstimatePerUnit : 0.0f;
        const float endX = c.reversed ? 0.0f : 1.0f / kEstimatePerUnit;
        // Each of the four expected corners must be met exactly once among four vertices. That
        // ties them one to one without fixing their order, which depends on the axis.
        for (const Vector3& v :
             {Vector3(startX, 0, 0), Vector3(endX, 0, 0), Vector3(startX, 0, 0) + c.placedOff,
              Vector3(endX, 0, 0) + c.placedOff}) {
            int32_t found = 0;
            for (int32_t i = 0; i < 4; ++i)
                found += Near(out->Vertices()[static_cast<size_t>(i)], v) ? 1 : 0;
            EXPECT_EQ(found, 1) << static_cast<int>(c.direction) << " " << v.ToString();
        }
        // All four normals were equal going in, so the first one stands for them. It must turn
        // with the axes as the offset does.
        EXPECT_TRUE(Near(out->Normals().front(), c.placedNormal)) << static_cast<int>(c.direction);
        EXPECT_EQ(out->GetTriangles(0).size(), 6u) << static_cast<int>(c.direction);
    }
}

TEST_F(LineTest, SettersMarkDirtyAndEnableOnlyOnAChange) {
    EXPECT_TRUE(line->GetGameObject()->GetComponent<engine::MeshRenderer>())
        << "a line brings its renderer and filter";
    EXPECT_TRUE(line->GetGameObject()->GetComponent<engine::MeshFilter>());
    EXPECT_FALSE(line->Enabled()) << "created disabled";

    // A zero x would give repetitions of no length, which could never fill a path, so it is raised
    // to 0.01; the other axes are taken as they are.
    line->SetMeshScale({0, 2, 1});
    EXPECT_TRUE(line->MeshScale() == Vector3(0.01f, 2, 1));
    EXPECT_TRUE(line->Enabled() && line->IsDirty());
    // There is neither a mesh nor a path yet, and still the frame clears both flags: a line with
    // nothing to build does not keep trying.
    world.Step();
    EXPECT_FALSE(line->Enabled() || line->IsDirty()) << "the next frame rebuilds once";

    const Ref<engine::Mesh> mesh = TwoQuadStrip();
    line->SetMesh(mesh);
    // Uses up the change made by the new mesh, so that the setters below start from a line at
    // rest.
    world.Step();
    line->SetMesh(mesh);
    // 0.001 is raised to 0.01 first, the value already held. The comparison is made after that, so
    // this counts as no change.
    line->SetMeshScale({0.001f, 2, 1});
    line->SetTileMode(Line3D::Mode::Tile);
    line->SetTileDirection(Line3D::Direction::X);
    EXPECT_FALSE(line->Enabled() || line->IsDirty()) << "no value changed";

    // Marking only notes that a rebuild is due. It happens once the line is enabled or Update is
    // called directly.
    line->SetDirty();
    EXPECT_TRUE(line->IsDirty());
    EXPECT_FALSE(line->Enabled()) << "SetDirty alone does not enable";
}

TEST_F(LineTest, AShortPathHidesTheRendererAndAMeshWithoutLengthLeavesTheOutput) {
    line->SetMesh(TwoQuadStrip());
    // Two whole repetitions of a mesh 1 long give 12 vertices, and 3 follow from the third: the 15
    // below.
    line->path = StraightPath(2.0f);
    line->Reconstruct();
    const Ref<engine::Mesh> built = Output();
    ASSERT_TRUE(built && built->VertexCount() == 15);
    ASSERT_TRUE(line->Renderer()->Enabled());

    auto flat = engine::Object::Create<engine::Mesh>();
    // All three vertices share x = 1, so the mesh has an extent of 0 along the path and cannot be
    // repeated.
    flat->SetVertices(std::vector<Vector3>{{1, 0, 0}, {1, 1, 0}, {1, 0, 1}});
    line->SetMesh(flat);
    line->Reconstruct();
    EXPECT_EQ(Output()->VertexCount(), 15) << "no length along x: the output stays";

    // One point makes no segment. The renderer is hidden but the last mesh is kept, so the vertex
    // count does not change.
    line->path->Points().RemoveAt(1);
    line->Reconstruct();
    EXPECT_FALSE(line->Renderer()->Enabled()) << "one point: nothing to draw";
    EXPECT_EQ(Output()->VertexCount(), 15);

    // A missing path counts like one that is too short. The mesh has length again, so it gives no
    // reason to stop early.
    line->path = nullptr;
    line->SetMesh(TwoQuadStrip());
    line->Reconstruct();
    EXPECT_FALSE(line->Renderer()->Enabled());
}

TEST_F(LineTest, AColliderOnTheObjectReceivesTheBuiltMesh) {
    // The collider is added before the build, since the mesh is handed over during the rebuild.
    const auto collider = line->GetGameObject()->AddComponent<engine::MeshCollider>();
    line->SetMesh(TwoQuadStrip());
    line->path = StraightPath(1.2f);
    line->SetMeshScale({1.2f, 1, 1});
    line->Update();
    // The collider gets the very mesh that is drawn, not a copy. Its 9 vertices are one repetition
    // of 6 and the 3 that follow.
    EXPECT_EQ(collider->SharedMesh(), Output());
    EXPECT_EQ(collider->Vertices().size(), 9u);
}

TEST_F(LineTest, APathFarLongerThanItsMeshIsCutAtTheVertexBudgetWithAWarning) {
    const engine::LogCapture log;
    auto tiny = engine::Object::Create<engine::Mesh>();
    tiny->SetVertices(std::vector<Vector3>{{0, 0, 0}, {0.01f, 0, 0}, {0, 1, 0}});
    tiny->SetTriangles(std::vector<int32_t>{0, 2, 1}, 0);
    line->SetMesh(tiny);
    // At 0.0001 a repetition, a path of 1000 would take ten million of them and thirty million
    // vertices. The budget has to end the loop long before that.
    line->SetMeshScale({0.01f, 1, 1});  // a repetition advances 0.0001
    line->path = StraightPath(1000.0f);
    line->Update();
    // A single warning for the whole build, not one for each repetition left out.
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
    const Ref<engine::Mesh> mesh = Output();
    // Past the 16-bit limit an index no longer fits in two bytes, so the format has to be switched
    // as well or triangles would point at wrong vertices.
    EXPECT_EQ(mesh->IndexFormat(), engine::IndexFormat::UInt32);
    EXPECT_GT(mesh->VertexCount(), engine::Mesh::kMaxVertices16Bit);
    EXPECT_LT(mesh->VertexCount(), 300000);
}

TEST_F(LineTest, AlignEndPointsLevelsTheEndControlsOnly) {
    line->path = std::make_shared<BezierPath3D>();
    // Each control starts with a y other than its point's, so a levelled one can be told from one
    // left alone. Both end points lie at y = 0, which is the height their controls are expected
    // at.
    line->path->Points().Add({{0, 0, 0}, {-1, 2, 0}, {1, 3, 0}, 0.0f});
    line->path->Points().Add({{1, 5, 0}, {0.5f, 4, 0}, {1.5f, 6, 0}, 0.0f});
    line->path->Points().Add({{2, 0, 0}, {1.5f, -3, 0}, {3, 1, 0}, 0.0f});
    line->AlignEndPoints();
    const auto& points = line->path->Points();
    EXPECT_EQ(points.array[0].leftControl.y, 0.0f);
    EXPECT_EQ(points.array[0].rightControl.y, 0.0f);
    EXPECT_EQ(points.array[2].leftControl.y, 0.0f);
    EXPECT_EQ(points.array[2].rightControl.y, 0.0f);
    // Only the height is changed; x keeps the value it was given.
    EXPECT_EQ(points.array[2].rightControl.x, 3.0f);
    EXPECT_EQ(points.array[1].leftControl.y, 4.0f) << "inner points keep their controls";
    // Levelling may leave one of the two flags set but not both, so it does not bring about a
    // rebuild in the next frame by itself.
    EXPECT_FALSE(line->IsDirty() && line->Enabled());
}

// ---- level components ----------------------------------------------------------------------

namespace {

class PathComponentsTest : public ::testing::Test {
protected:
    PathComponentsTest() {
        player = engine::GameObject::Create("level")->AddComponent<LevelPlayer>();
    }
    // Each call makes a new component dictionary, while the player is shared; that is how two
    // records come to belong to one level.
    BaseComponent::InitArgs Args(const engine::Ref<engine::Transform>& parent) const {
        BaseComponent::InitArgs args;
        args.components = std::make_shared<ComponentDictionary>();
        args.parentTr = parent;
        args.player = player;
        return args;
    }

    engine::TestWorld world;
    Ref<LevelPlayer> player;
};

}  // namespace

TEST_F(PathComponentsTest, LinesOfALevelShareOneKinematicBodyAndAreDrawnAtOnce) {
    std::vector<std::shared_ptr<Line3DComponent::Data>> lines;
    for (int i = 0; i < 2; ++i) {
        auto data = std::make_shared<Line3DComponent::Data>();
        data->referenceMesh = TwoQuadStrip();
        data->material = engine::Object::Create<engine::Material>();
        data->path = StraightPath(2.4f);
        // Zero here checks that the record's scale goes through the same lower limit of 0.01 as
        // the setter's.
        data->meshScale = {0, 1, 1};
        // Only the second line asks for a collider and only it gets a rotation, so the first shows
        // what happens without them.
        data->hasCollider = i == 1;
        data->scale = {2, 2, 2};
        data->position = {static_cast<float>(i), 1, 0};
        if (i == 1) data->SetRotation(engine::Quaternion::Euler(0, 90, 0));
        // The parent handed in is an unrelated object: lines must hang from the level's shared
        // body and ignore it.
        data->Start(Args(engine::GameObject::Create("elsewhere")->GetTransform()));
        lines.push_back(data);
    }
    const Ref<engine::Transform> body = lines[0]->Line()->GetTransform()->Parent();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->GetGameObject()->Name(), "line rb");
    EXPECT_TRUE(body->GetComponent<engine::Rigidbody>()->IsKinematic());
    EXPECT_EQ(body->Parent(), player->GetTransform());
    // The second start has to find the body made by the first one and not add another.
    EXPECT_EQ(lines[1]->Line()->GetTransform()->Parent(), body) << "one body per level";

    const Ref<Line3D> second = lines[1]->Line();
    EXPECT_TRUE(second->GetTransform()->LocalPosition() == Vector3(1, 1, 0));
    EXPECT_TRUE(second->GetTransform()->LocalRotation() == engine::Quaternion::Euler(0, 90, 0));
    EXPECT_TRUE(lines[0]->Line()->GetTransform()->LocalRotation() == engine::Quaternion::Identity)
        << "a record without a rotation leaves the line unturned";
    EXPECT_TRUE(second->GetTransform()->LocalScale() == Vector3(2, 2, 2));
    EXPECT_TRUE(second->MeshScale() == Vector3(0.01f, 1, 1));
    EXPECT_EQ(second->Renderer()->SharedMaterial(), lines[1]->material);
    // No frame has run since the start, so the mesh can only come from the start itself.
    ASSERT_TRUE(second->MeshFilter()->SharedMesh());
    EXPECT_GT(second->MeshFilter()->SharedMesh()->VertexCount(), 0) << "built at once";
    const auto collider = second->GetComponent<engine::MeshCollider>();
    ASSERT_TRUE(collider);
    EXPECT_EQ(collider->SharedMesh(), second->MeshFilter()->SharedMesh());
    EXPECT_FALSE(lines[0]->Line()->GetComponent<engine::MeshCollider>());
    // A line answers with its own record, here for an arbitrary input number.
    EXPECT_EQ(lines[0]->HandleInput(nullptr, 7, {}).Get<std::shared_ptr<Line3DComponent::Data>>(),
              lines[0]);
}

TEST_F(PathComponentsTest, APointAnswersItsWorldPositionOnInputZeroOnly) {
    auto parent = engine::GameObject::Create("parent")->GetTransform();
    parent->SetPosition({10, 0, 0});
    PointComponent::Data point;
    point.position = {1, 2, 3};
    // Before the start there is no parent to add, so the local position is the answer.
    EXPECT_TRUE(point.WorldPosition() == Vector3(1, 2, 3)) << "no parent yet";
    point.Start(Args(parent));
    // The parent's place is added: 10 + 1 = 11 in x.
    EXPECT_TRUE(point.HandleInput(nullptr, 0, {}).Get<Vector3>() == Vector3(11, 2, 3));
    // Other inputs get an empty value, which a caller can tell from a point at the origin.
    EXPECT_TRUE(point.HandleInput(nullptr, 1, {}).IsNone());
}
