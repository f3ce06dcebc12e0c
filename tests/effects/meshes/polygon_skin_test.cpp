// Polygon skins drawn into instances: the layout of the sections, joined and separate, their
// materials and depth offsets, tinting, redrawing, and the polygon renderer behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/meshes/polygon_calculator.h"
#include "effects/meshes/polygon_renderer.h"
#include "effects/meshes/polygon_skin_visualizer.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/render/texture2d.h"

using engine::Ref;
using engine::Vector3;

namespace {

// x moves the square along, so that two of them can lie side by side in one call. The height of 1
// gives the wall section something to draw, as a wall of no height is skipped.
Polygon SkinSquare(float x, float side, float height = 1.0f) {
    Polygon polygon;
    polygon.corners = engine::Array<Corner>{{x, 0}, {x + side, 0}, {x + side, side}, {x, side}};
    polygon.skinScale = 1.0f;
    polygon.height = height;
    return polygon;
}

// The name is what the layout tests recognise a section by; no texture is set, as they do not look
// at uvs.
Ref<engine::Material> NamedMaterial(const std::string& name) {
    auto material = engine::Object::Create<engine::Material>();
    material->SetName(name);
    return material;
}

// Keeps the order of the renderer's materials, which the joined cases compare. Each entry is
// dereferenced, so a null material must not occur in the list.
std::vector<std::string> MaterialNames(const Ref<engine::MeshRenderer>& renderer) {
    std::vector<std::string> names;
    for (const auto& material : renderer->SharedMaterials()) names.push_back(material->Name());
    return names;
}

class PolygonSkin : public ::testing::Test {
protected:
    // One sprite serves all the straight edges and outer corners, as these tests look at sections
    // and not at which sprite was picked. The inner corner sets stay unset, since squares have no
    // concave corner.
    PolygonSkin() {
        auto texture = engine::Object::Create<engine::Texture2D>(400, 100);
        const auto sprite = engine::Sprite::Create({0, 0, 100, 100}, {0.5f, 0.5f}, 100, texture);
        for (PolygonVisualizer::Sprites* set :
             {&visualizer->topEdgeSprites, &visualizer->leftEdgeSprites,
              &visualizer->rightEdgeSprites, &visualizer->bottomEdgeSprites,
              &visualizer->topLeftCornerSprites, &visualizer->topRightCornerSprites,
              &visualizer->bottomLeftCornerSprites, &visualizer->bottomRightCornerSprites})
            *set = {sprite};
        parent = engine::GameObject::Create("platform")->GetTransform();
        polygons = engine::Array<Polygon>{SkinSquare(0, 4)};
    }
    // A null material switches its section off, so the first three flags choose what is drawn and
    // the last whether the sections share one mesh.
    void SetMaterials(bool fill, bool wall, bool edge, bool joined) {
        visualizer->fillMaterial = fill ? NamedMaterial("fill") : nullptr;
        visualizer->wallMaterial = wall ? NamedMaterial("wall") : nullptr;
        visualizer->edgeMaterial = edge ? NamedMaterial("edge") : nullptr;
        visualizer->joinInnerOuterAndWallMeshesIntoOneObject = joined;
    }
    // The cast gives null if the visualizer returns nothing or another kind of instance. The
    // position (1, 2, 0) is not zero, so that the layout test can tell it was applied.
    std::shared_ptr<PolygonInstance> Visualize(const engine::Color& color = engine::Color::White) {
        return std::dynamic_pointer_cast<PolygonInstance>(visualizer->Visualize(
            polygons, {1, 2, 0}, engine::Quaternion::Identity, true, parent, color));
    }

    engine::TestWorld world;
    Ref<PolygonVisualizer> visualizer = engine::Object::Create<PolygonVisualizer>();
    Ref<engine::Transform> parent;
    engine::Array<Polygon> polygons;
};

}  // namespace

TEST_F(PolygonSkin, SectionsAreLaidOutJoinedOrSeparateWithTheEdgeDepthWhereItBelongs) {
    // The edge is moved by -0.02 in z once only: in its vertices when it shares a mesh, or on its
    // object when it has a child of its own. Drawn alone, it gets neither. The size of `materials`
    // is also the expected number of renderers.
    const struct {
        const char* name;
        bool fill, wall, edge, joined;
        std::vector<std::vector<std::string>> materials;  // per renderer
        std::vector<int32_t> subMeshes;                   // per section
        int32_t edgeSection;
        float edgeVertexZ;
        float edgeObjectZ;
    } cases[] = {
        {"edge only", false, false, true, false, {{"edge"}}, {1}, 0, 0.0f, 0.0f},
        {"fill and edge", true, false, true, false, {{"fill"}, {"edge"}}, {1, 1}, 1, 0.0f, -0.02f},
        {"all separate",
         true,
         true,
         true,
         false,
         {{"fill"}, {"wall"}, {"edge"}},
         {1, 1, 1},
         2,
         0.0f,
         -0.02f},
        {"all joined", true, true, true, true, {{"fill", "wall", "edge"}}, {3}, 0, -0.02f, 0.0f},
        {"wall and edge joined", false, true, true, true, {{"wall", "edge"}}, {2}, 0, -0.02f, 0.0f},
    };
    for (const auto& c : cases) {
        SetMaterials(c.fill, c.wall, c.edge, c.joined);
        const auto instance = Visualize();
        ASSERT_TRUE(instance) << c.name;
        const Ref<engine::Transform> tr = instance->Transform();
        EXPECT_EQ(tr->GetGameObject()->Name(), "PolygonInstance");
        EXPECT_EQ(tr->Parent(), parent);
        EXPECT_TRUE(tr->LocalPosition() == Vector3(1, 2, 0));
        const size_t sections = c.materials.size();
        ASSERT_EQ(instance->meshRenderers.LengthOrZero(), static_cast<int32_t>(sections)) << c.name;
        // The first section sits on the instance's own object and each further one on a child, so
        // section k is child k - 1 and three sections give two children.
        EXPECT_EQ(tr->ChildCount(), static_cast<int32_t>(sections) - 1) << c.name;
        for (size_t k = 0; k < sections; ++k) {
            const auto& renderer = instance->meshRenderers[static_cast<int32_t>(k)];
            EXPECT_EQ(renderer->GetGameObject(),
                      k == 0 ? tr->GetGameObject()
                             : tr->GetChild(static_cast<int32_t>(k) - 1)->GetGameObject())
                << c.name;
            if (k > 0) {
                EXPECT_EQ(renderer->GetGameObject()->Name(), "extra renderer");
            }
            EXPECT_EQ(MaterialNames(renderer), c.materials[k]) << c.name << " " << k;
            const auto mesh = instance->meshFilters[static_cast<int32_t>(k)]->SharedMesh();
            ASSERT_TRUE(mesh && mesh->VertexCount() > 0) << c.name << " " << k;
            EXPECT_EQ(mesh->SubMeshCount(), c.subMeshes[k]) << c.name << " " << k;
            EXPECT_EQ(mesh->Colors().size(), mesh->Vertices().size()) << c.name;
            EXPECT_TRUE(mesh->IsDynamic());
        }
        const auto& edgeFilter = instance->meshFilters[c.edgeSection];
        const auto edgeMesh = edgeFilter->SharedMesh();
        // The edge comes last in a joined mesh, so its submesh is the last one, also when it is
        // the only one. Its z is read through an index because joined sections share one vertex
        // list.
        const auto& edgeIndices = edgeMesh->GetTriangles(edgeMesh->SubMeshCount() - 1);
        ASSERT_FALSE(edgeIndices.empty()) << c.name;
        EXPECT_EQ(edgeMesh->Vertices()[static_cast<size_t>(edgeIndices.front())].z, c.edgeVertexZ)
            << c.name;
        EXPECT_FLOAT_EQ(edgeFilter->GetTransform()->LocalPosition().z, c.edgeObjectZ) << c.name;
    }
}

TEST_F(PolygonSkin, JoinedSubMeshesTakeTheFillTheWallAndTheEdgeInThatOrder) {
    SetMaterials(true, true, true, true);
    const auto mesh = Visualize()->meshFilters[0]->SharedMesh();
    ASSERT_EQ(mesh->SubMeshCount(), 3);
    const auto zOf = [&](int32_t submesh) {
        std::vector<float> zs;
        for (const int32_t index : mesh->GetTriangles(submesh))
            zs.push_back(mesh->Vertices()[static_cast<size_t>(index)].z);
        return zs;
    };
    EXPECT_EQ(mesh->GetTriangles(0).size(), 6u) << "the fill: two triangles";
    for (const float z : zOf(0)) EXPECT_EQ(z, 0.0f);
    EXPECT_EQ(mesh->GetTriangles(1).size(), 24u) << "the wall: a quad per side";
    float highest = 0;
    for (const float z : zOf(1)) highest = std::max(highest, z);
    EXPECT_EQ(highest, 1.0f) << "up to the polygon's height";
    for (const float z : zOf(2)) EXPECT_FLOAT_EQ(z, -0.02f);
}

TEST_F(PolygonSkin, AnInstanceKeepsItsColourAndANewOneRewritesEverySection) {
    SetMaterials(true, true, true, false);
    const engine::Color red(1, 0, 0, 1);
    const auto instance = Visualize(red);
    EXPECT_TRUE(instance->Color() == red) << "drawn with it, so it is the instance's";
    const auto fill = instance->meshFilters[0]->SharedMesh();
    EXPECT_TRUE(fill->Colors().front() == red);

    const std::vector<engine::Color> before = fill->Colors();
    // The mesh is painted black behind the instance's back. If SetColor with the colour it already
    // has wrote the vertices again, the black would turn red.
    fill->SetColors(std::vector<engine::Color>(fill->Colors().size(), engine::Color::Black));
    instance->SetColor(red);
    EXPECT_TRUE(fill->Colors().front() == engine::Color::Black) << "the same colour: untouched";

    const engine::Color blue(0, 0, 1, 1);
    instance->SetColor(blue);
    for (int32_t k = 0; k < 3; ++k) {
        const auto mesh = instance->meshFilters[k]->SharedMesh();
        ASSERT_EQ(mesh->Colors().size(), mesh->Vertices().size());
        for (const engine::Color& color : mesh->Colors()) EXPECT_TRUE(color == blue) << k;
    }

    // UpdateVisuals is given no colour, so the blue it draws with must come from the instance
    // itself.
    visualizer->UpdateVisuals(instance, polygons);
    EXPECT_TRUE(fill->Colors().front() == blue) << "a redraw keeps the instance's colour";
}

TEST_F(PolygonSkin, PolygonsOfOneCallShareTheMeshesAndTooFewCornersLeaveThemAsTheyWere) {
    SetMaterials(true, false, false, false);
    polygons = engine::Array<Polygon>{SkinSquare(0, 1), SkinSquare(5, 1)};
    const auto instance = Visualize();
    const auto mesh = instance->meshFilters[0]->SharedMesh();
    EXPECT_EQ(mesh->VertexCount(), 8);
    EXPECT_EQ(mesh->GetTriangles(0).size(), 12u);

    Polygon point;
    point.corners = engine::Array<Corner>{{0, 0}};
    // A null array, an empty one and a polygon of a single corner all hold nothing to draw. The
    // mesh must keep its eight vertices and not be cleared.
    for (const engine::Array<Polygon>& nothing :
         {engine::Array<Polygon>(nullptr), engine::Array<Polygon>(),
          engine::Array<Polygon>{point}}) {
        visualizer->UpdateVisuals(instance, nothing);
        EXPECT_EQ(mesh->VertexCount(), 8);
    }
}

TEST_F(PolygonSkin, AVisualizerWithoutMaterialsGivesNoRenderers) {
    SetMaterials(false, false, false, false);
    const auto instance = Visualize();
    EXPECT_EQ(instance->meshRenderers.LengthOrZero(), 0);
    EXPECT_FALSE(instance->Transform()->GetComponent<engine::MeshRenderer>());
    // With no sections there is no mesh to colour or fill; both calls must get by without one and
    // must not create children.
    instance->SetColor(engine::Color::Black);
    visualizer->UpdateVisuals(instance, polygons);
    EXPECT_EQ(instance->Transform()->ChildCount(), 0);
}

TEST_F(PolygonSkin, NormalsAndTangentsAreRecalculatedOnlyWhenAsked) {
    SetMaterials(true, false, false, false);
    const auto mesh = Visualize()->meshFilters[0]->SharedMesh();
    EXPECT_TRUE(mesh->Normals().empty() && mesh->Tangents().empty());
    // Both are off by default, so the first mesh has neither. The flags take effect while drawing,
    // and a second Visualize makes a new instance to show them.
    visualizer->calculateNormals = visualizer->calculateTangents = true;
    const auto recalculated = Visualize()->meshFilters[0]->SharedMesh();
    ASSERT_EQ(recalculated->Normals().size(), 4u);
    ASSERT_EQ(recalculated->Tangents().size(), 4u);
    // The sign depends on which way the triangles wind, so only the size of z is checked.
    EXPECT_NEAR(std::fabs(recalculated->Normals()[0].z), 1.0f, 1e-5f) << "the fill is flat";
    EXPECT_NEAR(recalculated->Tangents()[0].x, 1.0f, 1e-5f) << "u runs along x";
}

TEST_F(PolygonSkin, AChangedSectionCountRebuildsTheRenderersWithoutTheDoomedOnes) {
    SetMaterials(true, true, true, false);
    const auto instance = Visualize();
    const auto oldChildren = instance->Transform()->ChildCount();
    ASSERT_EQ(oldChildren, 2);
    // Dropping the wall leaves two sections for an instance that has three renderers, which forces
    // a rebuild.
    SetMaterials(true, false, true, false);
    visualizer->UpdateVisuals(instance, polygons);
    ASSERT_EQ(instance->meshRenderers.LengthOrZero(), 2);
    // Destroyed children stay in the hierarchy until the world steps, so they are counted only
    // after it. The checks below also come after the step, to show that the arrays hold the new
    // renderers and not ones that went with the old sections.
    world.Step();  // the old sections go
    const Ref<engine::Transform> tr = instance->Transform();
    EXPECT_EQ(tr->ChildCount(), 1);
    for (int32_t k = 0; k < 2; ++k) {
        ASSERT_TRUE(instance->meshRenderers[k] && instance->meshFilters[k]) << k;
        ASSERT_TRUE(instance->meshFilters[k]->SharedMesh()) << k;
        EXPECT_GT(instance->meshFilters[k]->SharedMesh()->VertexCount(), 0) << k;
    }
    EXPECT_EQ(MaterialNames(instance->meshRenderers[1]), std::vector<std::string>{"edge"});
    EXPECT_EQ(tr->GetComponents<engine::MeshRenderer>().size(), 1u);
}

TEST_F(PolygonSkin, ARendererDrawsOnItsOwnObjectWhenEnabledWithAVisualizer) {
    SetMaterials(true, false, true, false);
    const auto object = engine::GameObject::Create("skin");
    // Inactive while the component is added, so that its polygons are in place before it is first
    // enabled.
    object->SetActive(false);
    const auto renderer = object->AddComponent<PolygonRenderer>();
    renderer->data.polygons = polygons;
    object->SetActive(true);
    EXPECT_FALSE(renderer->Instance()) << "no visualizer: nothing drawn";
    EXPECT_FALSE(object->GetComponent<engine::MeshRenderer>());

    // Drawing happens when the component is enabled, so new data is set while it is off and takes
    // effect at the next enabling.
    renderer->SetEnabled(false);
    renderer->data.visualizer = visualizer;
    renderer->data.color = engine::Color(0, 1, 0, 1);
    renderer->SetEnabled(true);
    ASSERT_TRUE(renderer->Instance());
    // Unlike Visualize, which makes a PolygonInstance object under a parent, the renderer draws on
    // the object it sits on.
    EXPECT_EQ(renderer->Instance()->Transform(), object->GetTransform());
    const auto mesh = renderer->Instance()->meshFilters[0]->SharedMesh();
    ASSERT_EQ(mesh->VertexCount(), 4);
    EXPECT_TRUE(mesh->Colors().front() == engine::Color(0, 1, 0, 1));

    renderer->SetEnabled(false);
    renderer->data.polygons = engine::Array<Polygon>{SkinSquare(0, 1), SkinSquare(3, 1)};
    renderer->SetEnabled(true);
    // `mesh` was fetched before the redraw, so eight vertices here show that the same mesh was
    // filled again, with four for each square.
    EXPECT_EQ(mesh->VertexCount(), 8) << "redrawn at enabling";
}
