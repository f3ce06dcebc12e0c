/*
 * Checks the rules a mesh keeps between its vertices, its per-vertex channels and its sub-mesh
 * index lists. Vertices come first in each test, because channels must match their count and
 * triangle indices must stay below it. A refused change has to leave the earlier data in place, so
 * the tests read the mesh again after an exception. The rest covers values derived from that data,
 * namely normals, tangents and bounds, and what survives Clear or a change in the number of
 * sub-meshes.
 */
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/test_world.h"

using engine::Mesh;
using engine::Vector3;

namespace {

// A unit quad in the xy plane, split into two triangles that run clockwise seen from -z.
std::vector<Vector3> Quad() { return {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}; }
// Both triangles share the diagonal from corner 0 to corner 2, and 3 is the highest index that
// four vertices allow.
const std::vector<int32_t> kQuadTriangles = {0, 1, 2, 0, 2, 3};

// Members are built in declaration order and destroyed in reverse, so the world exists before the
// mesh is created and outlives the fixture's reference to it.
class MeshTest : public ::testing::Test {
protected:
    engine::TestWorld world;
    engine::Ref<Mesh> mesh = engine::Object::Create<Mesh>();
};

}  // namespace

TEST_F(MeshTest, ChannelsOfAnotherLengthThanTheVerticesAreRefusedAndChangeNothing) {
    mesh->SetVertices(Quad());
    const std::vector<Vector3> normals(4, Vector3::Back);
    mesh->SetNormals(normals);
    const std::vector<Vector3> three(3, Vector3::Up);
    EXPECT_THROW(mesh->SetNormals(three), engine::ArgumentException);
    EXPECT_EQ(mesh->Normals(), normals);
    const std::vector<engine::Vector2> uvs(5);
    EXPECT_THROW(mesh->SetUVs(0, uvs), engine::ArgumentException);
    // Four entries would fit the four vertices, so it is the channel number 2 that is refused
    // here, with the out-of-range exception and not the one for a wrong length.
    EXPECT_THROW(mesh->SetUVs(2, std::vector<engine::Vector2>(4)),
                 engine::ArgumentOutOfRangeException);
    EXPECT_THROW(mesh->SetBoneWeights(std::vector<engine::BoneWeight>(1)),
                 engine::ArgumentException);
    EXPECT_TRUE(mesh->UV().empty());

    mesh->SetNormals(std::vector<Vector3>());
    EXPECT_TRUE(mesh->Normals().empty()) << "an empty input removes the channel";
}

TEST_F(MeshTest, NewVertexCountsResizeTheChannelsButNeverOrphanATriangle) {
    mesh->SetVertices(Quad());
    mesh->SetColors(std::vector<engine::Color>(4, engine::Color::Red));
    mesh->SetTriangles(std::vector<int32_t>{0, 1, 2}, 0);

    // The fifth vertex makes each channel in use grow with it: old entries keep their index and
    // the new one is filled with a default, which for colours is Clear.
    std::vector<Vector3> five = Quad();
    five.push_back({2, 0, 0});
    mesh->SetVertices(five);
    ASSERT_EQ(mesh->Colors().size(), 5u);
    EXPECT_EQ(mesh->Colors()[3], engine::Color::Red);
    EXPECT_EQ(mesh->Colors()[4], engine::Color::Clear);

    // The triangle still uses index 2, which two vertices would no longer cover, so the call is
    // refused and all five vertices stay.
    const std::vector<Vector3> two(2);
    EXPECT_THROW(mesh->SetVertices(two), engine::ArgumentException);
    EXPECT_EQ(mesh->VertexCount(), 5);
}

TEST_F(MeshTest, TrianglesThatIndexPastTheVerticesAreArgumentErrors) {
    mesh->SetVertices(Quad());
    mesh->SetTriangles(kQuadTriangles, 0);
    // With four vertices the valid indices are 0 to 3 after the base vertex is added. The fourth
    // case fails only through that sum: 3 + 1 = 4.
    const struct {
        std::vector<int32_t> triangles;
        int32_t submesh;
        int32_t baseVertex;
        const char* what;
    } cases[] = {
        {{0, 1, 4}, 0, 0, "index equal to the vertex count"},
        {{0, -1, 2}, 0, 0, "negative index"},
        {{0, 1, 2, 3}, 0, 0, "not a multiple of three"},
        {{1, 2, 3}, 0, 1, "base vertex pushes past the end"},
        {{0, 1, 2}, 1, 0, "sub-mesh outside the count"},
        {{0, 1, 2}, -1, 0, "negative sub-mesh"},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(mesh->SetTriangles(c.triangles, c.submesh, true, c.baseVertex),
                     engine::ArgumentException)
            << c.what;
        // Reading the quad back after each case shows that the input is checked in full before the
        // old list is replaced.
        EXPECT_EQ(mesh->GetTriangles(0), kQuadTriangles) << c.what;
    }
    // The base vertex is added to each index on reading, so 0, 1, 2 with base 1 comes back as 1,
    // 2, 3. The top index 3 is still inside the four vertices.
    mesh->SetTriangles(std::vector<int32_t>{0, 1, 2}, 0, true, 1);
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(mesh->GetBaseVertex(0), 1);
}

TEST_F(MeshTest, SixteenBitIndicesHoldAtMost65535Vertices) {
    const std::vector<Vector3> limit(Mesh::kMaxVertices16Bit);
    const std::vector<Vector3> over(Mesh::kMaxVertices16Bit + 1);
    EXPECT_EQ(mesh->IndexFormat(), engine::IndexFormat::UInt16);
    // Exactly the limit is accepted, and one vertex more is refused until the index format is
    // widened.
    mesh->SetVertices(limit);
    EXPECT_THROW(mesh->SetVertices(over), engine::ArgumentException);
    EXPECT_EQ(mesh->VertexCount(), Mesh::kMaxVertices16Bit);

    mesh->SetIndexFormat(engine::IndexFormat::UInt32);
    mesh->SetVertices(over);
    mesh->SetTriangles(std::vector<int32_t>{0, 1, Mesh::kMaxVertices16Bit}, 0);
    // The mesh now holds one vertex more than 16-bit indices allow, so narrowing the format must
    // fail and leave the 32-bit one in place.
    EXPECT_THROW(mesh->SetIndexFormat(engine::IndexFormat::UInt16), engine::ArgumentException);
    EXPECT_EQ(mesh->IndexFormat(), engine::IndexFormat::UInt32);
}

TEST_F(MeshTest, RecalculatedNormalsAreAreaWeightedAndFaceTheClockwiseSide) {
    // Two triangles share vertex 0: a large one facing -z and a small one facing -x.
    mesh->SetVertices(std::vector<Vector3>{{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {0, 0, 1}, {0, 1, 0}});
    // The first face gives (0, 2, 0) x (2, 0, 0) = (0, 0, -4) and the second (0, 0, 1) x (0, 1, 0)
    // = (-1, 0, 0). Vertex 0 gets their sum, so the larger face weighs four times as much.
    // Vertices 1 and 3 each belong to one face and take its direction alone.
    mesh->SetTriangles(std::vector<int32_t>{0, 1, 2, 0, 3, 4}, 0);
    mesh->RecalculateNormals();
    const auto& n = mesh->Normals();
    ASSERT_EQ(n.size(), 5u);
    EXPECT_EQ(n[1], Vector3::Back);
    EXPECT_EQ(n[3], Vector3::Left);
    // Face vectors of length 2 x area: (0, 0, -4) and (-1, 0, 0).
    EXPECT_EQ(n[0], Vector3(-1, 0, -4).Normalized());

    // A shape a thousandth of a millimetre across still gets unit normals.
    mesh->Clear();
    // The cross product of these edges is only about 1e-12 long, so a normalisation that treats
    // short vectors as zero would lose the normal.
    mesh->SetVertices(std::vector<Vector3>{{0, 0, 0}, {0, 1e-6f, 0}, {1e-6f, 0, 0}});
    mesh->SetTriangles(std::vector<int32_t>{0, 1, 2}, 0);
    mesh->RecalculateNormals();
    EXPECT_EQ(mesh->Normals()[0], Vector3::Back);
}

TEST_F(MeshTest, TangentsFollowTheGrowthOfUAcrossTheNormalAndMirroredUVsFlipW) {
    // A unit quad facing -z: (0, 0), (0, 1), (1, 0), (1, 1).
    const struct {
        // The expected w is the sign that turns normal x tangent into the direction in which v
        // grows. In the first case (0, 0, -1) x (1, 0, 0) = (0, -1, 0) while v grows along +y, so
        // w is -1. Mirroring u reverses the tangent and with it the sign.
        std::vector<engine::Vector2> uvs;  // none: no uv channel
        engine::Vector4 tangent;
    } cases[] = {
        {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {1, 0, 0, -1}},
        {{{0, 0}, {0, 1}, {-1, 0}, {-1, 1}}, {-1, 0, 0, 1}},  // u mirrored
        {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {0, 1, 0, 1}},     // u along y
        {{}, {1, 0, 0, 1}},                                   // no uvs: the x axis
        {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {1, 0, 0, 1}},     // uvs without direction
    };
    for (const auto& c : cases) {
        // Clearing first keeps the channels of one case out of the next, so the check for empty
        // normals holds in every round.
        mesh->Clear();
        mesh->SetVertices(std::vector<Vector3>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
        mesh->SetUVs(0, c.uvs);
        mesh->SetTriangles(std::vector<int32_t>{0, 1, 2, 2, 1, 3}, 0);
        mesh->RecalculateTangents();
        ASSERT_EQ(mesh->Tangents().size(), 4u);
        EXPECT_TRUE(mesh->Normals().empty()) << "the normals used are not stored";
        for (const engine::Vector4& t : mesh->Tangents())
            EXPECT_TRUE((t - c.tangent).Magnitude() < 1e-5f) << t.ToString();
    }

    // A normal tilted toward x: the tangent stays perpendicular to it.
    mesh->SetUVs(0, std::vector<engine::Vector2>{{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    // With u growing along x, taking away the part along the normal leaves (0.5, 0, 0.5), which
    // must then be scaled back to unit length.
    mesh->SetNormals(std::vector<Vector3>(4, Vector3(1, 0, -1).Normalized()));
    mesh->RecalculateTangents();
    const engine::Vector4 t = mesh->Tangents()[0];
    EXPECT_NEAR(Vector3::Dot(Vector3(t.x, t.y, t.z), Vector3(1, 0, -1)), 0.0f, 1e-5f);
    EXPECT_NEAR(Vector3(t.x, t.y, t.z).Magnitude(), 1.0f, 1e-5f);
}

TEST_F(MeshTest, BoundsFollowTheVerticesAndClearKeepsFormatAndDynamicMark) {
    mesh->SetVertices(std::vector<Vector3>{{0, 0, 0}, {2, -1, 4}});
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->Bounds().Min(), Vector3(0, -1, 0));
    EXPECT_EQ(mesh->Bounds().Max(), Vector3(2, 0, 4));

    mesh->SetIndexFormat(engine::IndexFormat::UInt32);
    mesh->MarkDynamic();
    // Three sub-meshes are set up so that the count of 1 after Clear proves a reset and not an
    // untouched default.
    mesh->SetSubMeshCount(3);
    mesh->Clear();
    EXPECT_EQ(mesh->VertexCount(), 0);
    EXPECT_EQ(mesh->SubMeshCount(), 1);
    EXPECT_TRUE(mesh->GetTriangles(0).empty());
    EXPECT_EQ(mesh->Bounds(), engine::Bounds());
    EXPECT_TRUE(mesh->IsDynamic());
    EXPECT_EQ(mesh->IndexFormat(), engine::IndexFormat::UInt32);
}

TEST_F(MeshTest, ByteColoursAreStoredAsTheirFloatEquivalents) {
    mesh->SetVertices(std::vector<Vector3>(2));
    // Small values such as 1 to 4 would show a loss in the conversion to float and back, since
    // each byte must return exactly.
    const std::vector<engine::Color32> bytes = {{255, 128, 0, 255}, {1, 2, 3, 4}};
    mesh->SetColors(bytes);
    EXPECT_EQ(mesh->Colors32(), bytes);
    EXPECT_EQ(mesh->Colors()[0], engine::Color(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
}

TEST_F(MeshTest, DroppedSubMeshesComeBackEmpty) {
    mesh->SetVertices(Quad());
    mesh->SetSubMeshCount(3);
    mesh->SetTriangles(kQuadTriangles, 2);
    mesh->SetSubMeshCount(1);
    EXPECT_TRUE(mesh->Triangles().empty());
    EXPECT_THROW(mesh->GetTriangles(2), engine::ArgumentOutOfRangeException);
    // Growing the count again must add fresh, empty sub-meshes and not bring back the quad that
    // was stored in the third one.
    mesh->SetSubMeshCount(3);
    EXPECT_TRUE(mesh->GetTriangles(2).empty());
    EXPECT_THROW(mesh->SetSubMeshCount(-1), engine::ArgumentOutOfRangeException);
}
