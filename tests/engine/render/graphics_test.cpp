// Meshes drawn directly for one frame, and a mesh filter's own copy of its mesh.
#include "engine/render/graphics.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/render/mesh_filter.h"

namespace {

using engine::Graphics;
using engine::Vector3;

// The vertices go in before the triangles because SetTriangles checks each index against the
// current vertex count. The name is what the mesh filter test later finds with " (Instance)"
// added.
engine::Ref<engine::Mesh> Triangle() {
    const auto mesh = engine::Object::Create<engine::Mesh>();
    const Vector3 vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const int32_t triangles[] = {0, 1, 2};
    mesh->SetVertices(vertices);
    mesh->SetTriangles(triangles, 0);
    mesh->SetName("triangle");
    return mesh;
}

}  // namespace

TEST(Graphics, DrawsLastForTheFrameTheyWereAskedInAndCheckTheirArguments) {
    engine::TestWorld world;
    const auto mesh = Triangle();
    const auto material = engine::Object::Create<engine::Material>();
    engine::MaterialPropertyBlock block;
    block.SetColor("_Color", engine::Color::Red);
    world.Step();
    // Both draws are made between two steps, so they belong to one frame and are listed in call
    // order. The first passes every optional argument, and the second leaves them out to show the
    // defaults.
    Graphics::DrawMesh(mesh, engine::Matrix4x4::Translate({1, 2, 3}), material, 4, {}, 0, &block);
    Graphics::DrawMesh(mesh, engine::Matrix4x4::Identity, material, 0);
    ASSERT_EQ(Graphics::FrameDraws().size(), 2u);
    const engine::MeshDraw& first = Graphics::FrameDraws()[0];
    EXPECT_EQ(first.mesh, mesh);
    EXPECT_TRUE(first.matrix.GetPosition() == Vector3(1, 2, 3));
    EXPECT_EQ(first.layer, 4);
    // An empty camera reference is accepted and recorded as none, unlike an empty mesh or
    // material, which throws.
    EXPECT_FALSE(first.camera);
    EXPECT_TRUE(first.properties.GetColor("_Color") == engine::Color::Red);
    EXPECT_TRUE(Graphics::FrameDraws()[1].properties.IsEmpty()) << "no block, no values";

    world.Step();
    EXPECT_TRUE(Graphics::FrameDraws().empty()) << "a new frame draws nothing of the last";
    EXPECT_THROW(Graphics::DrawMesh({}, engine::Matrix4x4::Identity, material, 0),
                 engine::ArgumentNullException);
    EXPECT_THROW(Graphics::DrawMesh(mesh, engine::Matrix4x4::Identity, {}, 0),
                 engine::ArgumentNullException);
    // The triangle has one sub-mesh, so 0 is the highest valid index and 1 is just past it.
    EXPECT_THROW(Graphics::DrawMesh(mesh, engine::Matrix4x4::Identity, material, 0, {}, 1),
                 engine::ArgumentOutOfRangeException);
    // A refused call must throw before it records anything, so the list is still empty after three
    // failures.
    EXPECT_TRUE(Graphics::FrameDraws().empty());
}

TEST(MeshFilter, OwnMeshIsACopyMadeOnceThatLeavesTheSharedMeshAlone) {
    engine::TestWorld world;
    const auto shared = Triangle();
    const auto filter = engine::GameObject::Create("part")->AddComponent<engine::MeshFilter>();
    filter->SetSharedMesh(shared);
    // The first call clones the shared mesh and puts the clone in its place, which is why
    // SharedMesh() returns the clone from here on.
    const auto own = filter->Mesh();
    ASSERT_TRUE(own);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->Name(), "triangle (Instance)");
    EXPECT_EQ(own->Vertices(), shared->Vertices());
    EXPECT_EQ(own->GetTriangles(0), shared->GetTriangles(0));
    EXPECT_EQ(filter->SharedMesh(), own);
    EXPECT_EQ(filter->Mesh(), own) << "made once";

    const Vector3 moved[] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    own->SetVertices(moved);
    EXPECT_TRUE(shared->Vertices()[1] == Vector3(1, 0, 0));
    // Assigning a shared mesh drops the filter's earlier copy, so the next Mesh() call has to
    // clone again.
    filter->SetSharedMesh(shared);
    EXPECT_NE(filter->Mesh(), own) << "another shared mesh, another copy";

    // A filter that was given no mesh hands out an empty one instead of a null reference.
    const auto empty = engine::GameObject::Create("empty")->AddComponent<engine::MeshFilter>();
    ASSERT_TRUE(empty->Mesh());
    EXPECT_EQ(empty->Mesh()->VertexCount(), 0);
}
