/*
 * Checks MeshBuilder as the stage between lists of vertex data and an engine mesh. Vertices and
 * their channels are collected in parallel lists, triangles go to the current sub-mesh, BuildMesh
 * writes them to a mesh and FillValues reads them back. The lists must agree in length: BuildMesh
 * leaves out a channel that does not match the vertices, while AddFrom refuses to copy from one
 * that is too short.
 */
#include "foundation/geometry/mesh_builder.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/test_world.h"

using engine::Vector3;

namespace {

template <class T>
std::vector<T> Items(const engine::List<T>& list) {
    return std::vector<T>(list.begin(), list.end());
}

// Members are built in the order declared, so the world exists before the mesh is created and
// outlives the mesh reference. AddQuad supplies the four corners without any triangles; each test
// adds its own.
class MeshBuilderTest : public ::testing::Test {
protected:
    engine::TestWorld world;
    engine::Ref<engine::Mesh> mesh = engine::Object::Create<engine::Mesh>();
    MeshBuilder builder;

    void AddQuad() {
        for (Vector3 v : {Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0)})
            builder.vertices.Add(v);
    }
};

}  // namespace

TEST_F(MeshBuilderTest, SubMeshesGrowOnDemandAndClearParksTheirLists) {
    EXPECT_EQ(builder.subTriangles.Count(), 1);
    builder.AddTriangle(0, 1, 2);
    // Jumping from sub-mesh 0 to 3 also creates 1 and 2, so the count becomes 4.
    EXPECT_EQ(builder.MoveToSpecificSubMesh(3), 3);
    EXPECT_EQ(builder.subTriangles.Count(), 4);
    builder.AddTriangle(3, 4, 5);
    EXPECT_EQ(builder.MoveToSpecificSubMesh(1), 1);
    EXPECT_EQ(builder.subTriangles.Count(), 4) << "moving down never lowers the count";
    builder.AddTriangle(6, 7, 8);
    EXPECT_EQ(Items(builder.subTriangles.array[3]), (std::vector<int32_t>{3, 4, 5}));

    const int32_t parkedCapacity = builder.subTriangles.array[3].Capacity();
    builder.Clear();
    EXPECT_EQ(builder.subTriangles.Count(), 1);
    EXPECT_EQ(builder.triangles().Count(), 0);
    // These slots lie beyond the count of 1 and are reached through the backing array: Clear
    // empties their lists but does not drop them.
    for (int32_t s = 1; s <= 3; ++s) EXPECT_EQ(builder.subTriangles.array[s].Count(), 0) << s;
    EXPECT_EQ(builder.MoveToNextSubMesh(), 1);
    EXPECT_EQ(builder.MoveToSpecificSubMesh(3), 3);
    EXPECT_EQ(builder.triangles().Capacity(), parkedCapacity) << "the parked list is reused";

    EXPECT_THROW(builder.MoveToSpecificSubMesh(-1), engine::ArgumentOutOfRangeException);
    // The builder still stands at sub-mesh 3 after the refusal, so the next one is 4.
    EXPECT_EQ(builder.MoveToNextSubMesh(), 4) << "a refused move changes nothing";
}

TEST_F(MeshBuilderTest, BuildMeshSetsOnlyTheChannelsThatMatchTheVertexCount) {
    AddQuad();
    for (int i = 0; i < 3; ++i) builder.normals.Add(Vector3::Back);
    for (int i = 0; i < 4; ++i) builder.colors.Add(engine::Color::Red);
    builder.bindposes.Add(engine::Matrix4x4::Identity);
    builder.AddTriangle(0, 1, 2);
    builder.BuildMesh(mesh);
    EXPECT_TRUE(mesh->IsDynamic());
    EXPECT_EQ(mesh->VertexCount(), 4);
    EXPECT_TRUE(mesh->Normals().empty()) << "3 normals for 4 vertices are left out";
    EXPECT_EQ(mesh->Colors().size(), 4u);
    EXPECT_TRUE(mesh->UV().empty());
    EXPECT_EQ(mesh->Bindposes().size(), 1u) << "bind poses go in without bone weights";
    EXPECT_EQ(mesh->Bounds().Max(), Vector3(1, 1, 0));

    MeshBuilder empty;
    empty.bindposes.Add(engine::Matrix4x4::Identity);
    // The same mesh is built into again, so what the first build left there has to go, bind poses
    // included. It still reports one sub-mesh.
    empty.BuildMesh(mesh);
    EXPECT_EQ(mesh->VertexCount(), 0);
    EXPECT_TRUE(mesh->Bindposes().empty()) << "without vertices the mesh stays empty";
    EXPECT_EQ(mesh->SubMeshCount(), 1);
}

TEST_F(MeshBuilderTest, AMeshRoundTripsThroughTheBuilder) {
    AddQuad();
    // Colour, UV and bone index differ from vertex to vertex, so values that came back in the
    // wrong order would be noticed.
    for (int i = 0; i < 4; ++i) {
        builder.normals.Add(Vector3::Back);
        builder.colors.Add(engine::Color(0.1f * static_cast<float>(i), 0, 0, 1));
        builder.uvs.Add({static_cast<float>(i), 0});
        builder.boneWeights.Add({1.0f, 0, 0, 0, i, 0, 0, 0});
    }
    builder.bindposes.Add(engine::Matrix4x4::Identity);
    builder.AddTriangle(0, 1, 2);
    builder.MoveToNextSubMesh();
    builder.AddTriangle(0, 2, 3);
    builder.BuildMesh(mesh);
    ASSERT_EQ(mesh->SubMeshCount(), 2);
    EXPECT_EQ(mesh->GetTriangles(1), (std::vector<int32_t>{0, 2, 3}));

    MeshBuilder read;
    // The reader starts with six sub-meshes and a stray vertex. FillValues must clear both, or the
    // counts below would be too high.
    read.MoveToSpecificSubMesh(5);
    read.vertices.Add({9, 9, 9});
    read.FillValues(mesh);
    EXPECT_EQ(Items(read.vertices), Items(builder.vertices));
    EXPECT_EQ(Items(read.normals), Items(builder.normals));
    EXPECT_EQ(Items(read.colors), Items(builder.colors));
    EXPECT_EQ(Items(read.uvs), Items(builder.uvs));
    EXPECT_EQ(Items(read.boneWeights), Items(builder.boneWeights));
    EXPECT_EQ(read.bindposes.Count(), 1);
    EXPECT_EQ(read.subTriangles.Count(), 2);
    EXPECT_EQ(Items(read.subTriangles.array[0]), (std::vector<int32_t>{0, 1, 2}));
    // The current sub-mesh is now 1, so a triangle added after FillValues would join the last one
    // read.
    EXPECT_EQ(Items(read.triangles()), (std::vector<int32_t>{0, 2, 3})) << "left at the last";

    auto rebuilt = engine::Object::Create<engine::Mesh>();
    read.BuildMesh(rebuilt);
    EXPECT_EQ(rebuilt->Vertices(), mesh->Vertices());
    EXPECT_EQ(rebuilt->Triangles(), mesh->Triangles());
    EXPECT_EQ(rebuilt->BoneWeights(), mesh->BoneWeights());
}

TEST_F(MeshBuilderTest, BuildMeshPassesTheMeshRefusalOfAnIndexOutsideTheVertices) {
    AddQuad();
    // Four vertices allow the indices 0 to 3, so 4 is the first one out of range.
    builder.AddTriangle(0, 1, 4);
    EXPECT_THROW(builder.BuildMesh(mesh), engine::ArgumentException);
    EXPECT_EQ(builder.triangles().Count(), 3) << "the builder is left unchanged";
}

TEST_F(MeshBuilderTest, AddFromCopiesOneVertexWithTheChannelsTheSourceFills) {
    MeshBuilder source;
    for (int i = 0; i < 3; ++i) {
        source.vertices.Add({static_cast<float>(i), 0, 0});
        source.uvs.Add({0, static_cast<float>(i)});
    }
    source.bindposes.Add(engine::Matrix4x4::Identity);
    // Vertex 2 brings its position and UV along. Normals are empty in the source and are skipped,
    // and bind poses belong to the mesh and not to a vertex, so they stay behind.
    builder.AddFrom(source, 2);
    EXPECT_EQ(Items(builder.vertices), (std::vector<Vector3>{{2, 0, 0}}));
    EXPECT_EQ(Items(builder.uvs), (std::vector<engine::Vector2>{{0, 2}}));
    EXPECT_EQ(builder.normals.Count(), 0);
    EXPECT_EQ(builder.bindposes.Count(), 0);

    source.normals.Add(Vector3::Up);  // a channel shorter than the vertices
    // The single normal has index 0, so vertex 1 has none. The check has to come before the first
    // append, or the target's lists would end up with different lengths.
    EXPECT_THROW(builder.AddFrom(source, 1), engine::ArgumentOutOfRangeException);
    EXPECT_EQ(builder.vertices.Count(), 1) << "nothing is appended by a refused copy";
    EXPECT_THROW(builder.AddFrom(source, 3), engine::ArgumentOutOfRangeException);
    // Source and target are the same object here, so the copy must survive its own lists growing
    // while they are read.
    builder.AddFrom(builder, 0);
    EXPECT_EQ(builder.vertices.Count(), 2);
}

TEST_F(MeshBuilderTest, CalculateBoundsSpansTheVertices) {
    builder.vertices.Add({0, 0, 0});
    builder.vertices.Add({2, -1, 4});
    // The corners mix values of both vertices: the lowest y, -1, comes from the second and the
    // highest, 0, from the first.
    const engine::Bounds bounds = builder.CalculateBounds();
    EXPECT_EQ(bounds.Min(), Vector3(0, -1, 0));
    EXPECT_EQ(bounds.Max(), Vector3(2, 0, 4));
}
