// Skinned procedural strips: the pieces, the mesh of four vertices per piece and the settings
// that rebuild them.
#include "effects/physics/skinned_procedural.h"
#include "effects/physics/skinned_procedural_test_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"

namespace {

using engine::Vector2;
using engine::Vector3;

class SkinnedStrip : public ::testing::Test {
protected:
    // Only the component and its material are set up here. The tests that use this strip call
    // ReConstruct before they look at bones or mesh.
    SkinnedStrip() {
        strip = engine::GameObject::Create("strip")->AddComponent<SkinnedProcedural>();
        strip->SetMaterial(engine::Object::Create<engine::Material>());
    }
    // The mesh is looked up anew on each call, so this shows whatever the skin holds at that
    // moment.
    const engine::Mesh& Mesh() const { return *strip->Skin()->SharedMesh(); }

    engine::TestWorld world;
    engine::Ref<SkinnedProcedural> strip;
};

}  // namespace

TEST_F(SkinnedStrip, DefaultsMakeTenBonesAndAFortyVertexMeshFromZeroToFive) {
    strip->ReConstruct();
    const auto& bones = strip->ControlTransforms();
    ASSERT_EQ(bones.Length(), 10);
    // Bones stand 0.5 apart up to the ninth at y = 4, and the tenth shares that point, although
    // each piece keeps a height of 0.5.
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(bones[i]->LocalPosition().y, 0.5f * static_cast<float>(std::min(i, 8)))
            << "the tenth stands on the ninth's point " << i;
        EXPECT_EQ(bones[i]->Name(), std::to_string(i));
        EXPECT_FLOAT_EQ(strip->pieces[i].Height(), 0.5f);
    }
    EXPECT_EQ(strip->Skin()->GetGameObject(), bones[0]->GetGameObject());
    EXPECT_EQ(strip->Skin()->RootBone(), bones[0]);
    EXPECT_EQ(strip->Skin()->Quality(), engine::SkinQuality::Bone2);

    const engine::Mesh& mesh = Mesh();
    ASSERT_EQ(mesh.VertexCount(), 40);
    // Rows at a quarter and three quarters of each piece; the ends pulled to 0 and 5.
    const std::vector<float> rows = {0.0f, 0.375f, 0.625f, 0.875f, 4.625f, 5.0f};
    // A piece has four vertices in two rows of two, so 4 * i starts the lower row of piece i and 4
    // * i + 2 the upper. Vertex 36 is the lower row of piece 9: 4.5 + 0.125 = 4.625. Vertex 38
    // would be at 4.875 but is pulled out to 5.
    const std::vector<int> at = {0, 2, 4, 6, 36, 38};
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_FLOAT_EQ(mesh.Vertices()[static_cast<size_t>(at[r])].y, rows[r]) << at[r];
    // Twelve indices per piece, two quads of six, times ten pieces. The last piece counts in full,
    // though no piece follows it.
    EXPECT_EQ(mesh.GetTriangles(0).size(), 120u);
    EXPECT_EQ(std::vector<int32_t>(mesh.GetTriangles(0).begin(), mesh.GetTriangles(0).begin() + 12),
              (std::vector<int32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}))
        << "a piece's own quad, then the one joining it to the next";
    // Bind poses follow the even spacing for the last bone too: -4.5, although that bone stands at
    // 4.
    ASSERT_EQ(mesh.Bindposes().size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(mesh.Bindposes()[i].GetPosition().y, -0.5f * static_cast<float>(i));
    // Piece 3: its lower pair between bones 2 and 3, its upper pair between 3 and 4.
    const engine::BoneWeight lower = mesh.BoneWeights()[12], upper = mesh.BoneWeights()[14];
    EXPECT_EQ(lower.boneIndex0, 2);
    EXPECT_EQ(lower.boneIndex1, 3);
    EXPECT_FLOAT_EQ(lower.weight0, 0.8f);
    EXPECT_EQ(upper.boneIndex0, 3);
    EXPECT_EQ(upper.boneIndex1, 4);
    EXPECT_EQ(mesh.BoneWeights()[38].boneIndex1, 9) << "the last piece's next bone is itself";
    // Texture v: a quarter piece below 0 at the start, then half a piece per pair of rows.
    EXPECT_FLOAT_EQ(mesh.UV()[0].y, 0.0f);
    EXPECT_FLOAT_EQ(mesh.UV()[2].y, 0.375f);
    EXPECT_FLOAT_EQ(mesh.UV()[39].y, 5.0f);
    EXPECT_TRUE(mesh.Normals()[17] == Vector3(0, 0, -1));
    EXPECT_TRUE(strip->Skin()->LocalBounds().Size() == Vector3(10, 10, 0));
}

TEST_F(SkinnedStrip, WidthSpansTheNormalAndTheTextureScaleNeverReachesZero) {
    // The sides lie half a width from the centre line, and u is 0.5 + x / scale. A width of 1 at
    // scale 2 gives 0.5 - 0.5 / 2 = 0.25 on the left; at the minimum scale of 0.001 it gives 0.5 -
    // 500.
    const struct {
        float width;
        float textureScale;
        float left, right, uvLeft;
    } cases[] = {
        {0.0f, 1.0f, 0.0f, 0.0f, 0.5f},  // the default: no width
        {1.0f, 1.0f, -0.5f, 0.5f, 0.0f},
        {1.0f, 2.0f, -0.5f, 0.5f, 0.25f},
        {1.0f, 0.0f, -0.5f, 0.5f, 0.5f - 500.0f},  // a scale of 0 is taken as 0.001
    };
    strip->ReConstruct();
    for (const auto& c : cases) {
        strip->SetWidth(c.width);
        strip->SetTextureScale(c.textureScale);
        // The mesh is rebuilt explicitly, so a case does not depend on a setter having seen a
        // change. The first case sets the default width and scale and changes nothing.
        strip->ReconstructMesh();
        const engine::Mesh& mesh = Mesh();
        EXPECT_FLOAT_EQ(mesh.Vertices()[4].x, c.left) << c.width << " " << c.textureScale;
        EXPECT_FLOAT_EQ(mesh.Vertices()[5].x, c.right) << c.width << " " << c.textureScale;
        EXPECT_FLOAT_EQ(mesh.UV()[4].x, c.uvLeft) << c.width << " " << c.textureScale;
        // An unclamped scale of 0 would be a division by zero and would leave infinities or NaN in
        // the texture coordinates.
        for (const Vector2& uv : mesh.UV()) ASSERT_TRUE(std::isfinite(uv.y)) << c.textureScale;
    }
    EXPECT_EQ(strip->TextureScale(), SkinnedProcedural::kMinTextureScale);
}

TEST_F(SkinnedStrip, SettingsRebuildOnlyOnChangesBeyondAHundredth) {
    strip->ReConstruct();
    // Mesh and first bone are held to compare identities later: a rebuild makes new bones but
    // fills the same mesh.
    const engine::Ref<engine::Mesh> mesh = strip->Skin()->SharedMesh();
    const auto firstBone = strip->ControlTransforms()[0];
    // 0.505 is only 0.005 away from 0.5, so the setter drops it and the old value stays readable.
    // The 0.52 further down differs by 0.02 and is taken.
    strip->SetPieceLength(0.505f);
    EXPECT_EQ(strip->PieceLength(), 0.5f);
    EXPECT_EQ(strip->ControlTransforms()[0], firstBone);

    strip->SetPieceLength(0.52f);
    EXPECT_NE(strip->ControlTransforms()[0], firstBone) << "new pieces";
    EXPECT_EQ(strip->Skin()->SharedMesh(), mesh) << "the mesh is kept";
    EXPECT_FLOAT_EQ(strip->ControlTransforms()[9]->LocalPosition().y, 0.52f * 8);

    // Two pieces are too few and leave the count at ten; four are accepted.
    strip->SetNumberOfPieces(2);
    EXPECT_EQ(strip->NumberOfPieces(), 10);
    strip->SetNumberOfPieces(4);
    EXPECT_EQ(strip->ControlTransforms().Length(), 4);
    EXPECT_EQ(Mesh().VertexCount(), 16);
    // The old pieces remain children until a step carries out their destruction, so the count is
    // read after it.
    world.Step();
    EXPECT_EQ(strip->GetTransform()->ChildCount(), 4) << "the old pieces are destroyed";

    // The mesh has no colours until one is set; then it gets one per vertex, 16 for four pieces.
    EXPECT_TRUE(Mesh().Colors().empty());
    strip->SetColor(engine::Color::Red);
    ASSERT_EQ(Mesh().Colors().size(), 16u);
    EXPECT_TRUE(Mesh().Colors()[15] == engine::Color::Red);
}

TEST_F(SkinnedStrip, TheTestDriverBuildsAStripAndEasesItsBonesTowardRandomPlaces) {
    const auto driver =
        engine::GameObject::Create("driver")->AddComponent<SkinnedProceduralTestDriver>();
    driver->material = engine::Object::Create<engine::Material>();
    // The driver builds its strip during the first step, so the material has to be assigned before
    // it.
    world.Step();
    ASSERT_TRUE(driver->sp);
    EXPECT_EQ(driver->sp->Material(), driver->material);
    ASSERT_EQ(driver->sp->ControlTransforms().Length(), 10);
    world.Step(30);
    ASSERT_EQ(driver->randomXs.Count(), 10);
    EXPECT_FLOAT_EQ(driver->LerpVal, 0.75f);
    // The places are random, so the test checks only what holds for any draw: no bone is more than
    // 10 from the centre in x, and at least one has left 0.
    bool moved = false;
    for (const auto& bone : driver->sp->ControlTransforms()) {
        EXPECT_LE(std::abs(bone->LocalPosition().x), 10.0f);
        moved = moved || bone->LocalPosition().x != 0.0f;
    }
    EXPECT_TRUE(moved);
}
