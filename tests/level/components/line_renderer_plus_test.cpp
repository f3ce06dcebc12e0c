/*
 * Builds textured strips on a skinned mesh and compares the result with values worked out by hand:
 * vertex rows, bone weights, bind poses, colours, hinges and logged errors. StripRig owns a world,
 * a material and a strip; a test sets the strip up, rebuilds it at once or by stepping the world,
 * then reads the mesh back from the skin. Setters leave a rebuild pending, so the mesh has to be
 * rebuilt before it shows their values. The rig is separate from the fixture so that the last test
 * can make several.
 */
#include "level/components/line_renderer_plus.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/physics2d/joint2d.h"
#include "engine/render/material.h"
#include "engine/render/texture2d.h"

namespace {

using engine::Vector2;
using engine::Vector3;

/// A strip on a skin whose material shows a 100 x 100 texture, with sprites cut from it.
struct StripRig {
    StripRig() {
        material->SetMainTexture(texture);
        const auto object = engine::GameObject::Create("strip");
        const auto skin = object->AddComponent<engine::SkinnedMeshRenderer>();
        skin->SetSharedMaterial(material);
        strip = object->AddComponent<LineRendererPlus>();
        strip->SetSkin(skin);
    }

    /// A sprite of the texture's texels (x, y, w, h).
    engine::Ref<engine::Sprite> Cut(float x, float y, float w, float h) const {
        // Texels turn into texture coordinates by dividing by 100: Cut(25, 0, 25, 50) covers u
        // from 0.25 to 0.5 and v from 0 to 0.5.
        return engine::Sprite::Create({x, y, w, h}, {0.5f, 0.5f}, 100.0f, texture.AsObject());
    }
    /// `count` pieces of length 1, rebuilt now.
    void Build(int32_t count, LineRendererPlus::Sprites sprites) {
        // Takes the sprites in the order middle, bottom cap, top cap. The closing check makes sure
        // that the immediate rebuild also cleared the pending one, so a later step has nothing
        // left to do.
        strip->SetPieceCount(count);
        strip->SetPieceLength(1.0f);
        strip->SetSpriteSet(sprites);
        strip->ReconstructImmediate();
        EXPECT_EQ(strip->PendingReconstruct(), LineRendererPlus::ReconstructMode::None);
    }
    const engine::Mesh& Mesh() const { return *strip->Skin()->SharedMesh(); }
    /// (y, v) of every row's left vertex, in order.
    std::vector<std::pair<float, float>> Rows() const {
        // Vertices come in pairs, left at an even index and right at the next, so a step of two
        // visits one vertex per row; row r starts at vertex 2 * r.
        std::vector<std::pair<float, float>> rows;
        for (size_t i = 0; i < Mesh().Vertices().size(); i += 2)
            rows.emplace_back(Mesh().Vertices()[i].y, Mesh().UV()[i].y);
        return rows;
    }

    engine::TestWorld world;
    engine::Ref<engine::Texture2D> texture = engine::Object::Create<engine::Texture2D>(100, 100);
    engine::Ref<engine::Material> material = engine::Object::Create<engine::Material>();
    engine::Ref<LineRendererPlus> strip;
};

class Strip : public ::testing::Test, protected StripRig {};

using RowList = std::vector<std::pair<float, float>>;

TEST_F(Strip, CapsAndMiddleKeepTheirProportionsAndTheMiddleRepeatsOrTiles) {
    // Every sprite a quarter of the texture wide; caps a quarter, the middle a half high.
    LineRendererPlus::Sprites sprites{Cut(25, 0, 25, 50), Cut(0, 0, 25, 25), Cut(50, 50, 25, 25)};
    Build(5, sprites);
    EXPECT_EQ(strip->TotalLength(), 5.0f);
    EXPECT_EQ(strip->MiddleUVHeight(), 0.75f);
    // Bottom over 1, the middle as copies of 2 and 1 (each its whole sprite), top over 1; rows
    // also fall at every piece end.
    EXPECT_EQ(Rows(), (RowList{{0, 0},
                               {1, 0.25f},
                               {1, 0},
                               {1, 0},
                               {2, 0.25f},
                               {3, 0.5f},
                               {3, 0},
                               {3, 0},
                               {4, 0.5f},
                               {4, 0.5f},
                               {4, 0.5f},
                               {5, 0.75f}}));
    // A part of n rows has n - 1 quads of two triangles each: the bottom has 2 rows, the middle
    // copies 4 and 3, the top 3. Rows of neighbouring parts are not joined.
    EXPECT_EQ(Mesh().Triangles().size(), 3u * 2u * (1 + 3 + 2 + 2));
    EXPECT_EQ(Mesh().Vertices()[0].x, -0.5f);
    EXPECT_EQ(Mesh().Vertices()[1].x, 0.5f);

    // Tiled, the middle is one part whose v rises by 0.25 per unit of length and reaches 0 at its
    // end, so it starts at 0 - 0.75.
    sprites.loopMiddle = true;
    strip->SetSpriteSet(sprites);
    strip->ReconstructImmediate();
    EXPECT_EQ(strip->MiddleUVHeight(), 0.75f);
    EXPECT_EQ(Rows(), (RowList{{0, 0},
                               {1, 0.25f},
                               {1, -0.75f},
                               {1, -0.75f},
                               {2, -0.5f},
                               {3, -0.25f},
                               {4, 0},
                               {4, 0.5f},
                               {4, 0.5f},
                               {5, 0.75f}}))
        << "one middle part of length 3 with the texture tiled along it";
}

TEST_F(Strip, AMissingCapAddsNoLengthAndCountsAsFullWidth) {
    Build(2, {Cut(25, 0, 25, 50), nullptr, Cut(50, 50, 25, 25)});
    // The widest UV width is the missing bottom's 1: the middle is 0.25 wide and 0.5 long,
    // the top 0.25 long.
    const RowList rows = Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), std::make_pair(0.0f, 0.0f)) << "the middle starts the strip";
    EXPECT_EQ(Mesh().Vertices()[0].x, -0.125f);
    EXPECT_EQ(rows.back().first, 2.0f);
    EXPECT_EQ(rows[rows.size() - 2], std::make_pair(1.75f, 0.5f)) << "the top's first row";
}

// The two caps would need 6 on a strip of 4, so each gets 2. They are squeezed rather than
// cropped: v still runs from 0 to 0.75 over the shorter length.
TEST_F(Strip, CapsLongerThanTheStripShareItAndLeaveNoMiddle) {
    // Caps three quarters of the texture high: 3 long each on a strip of 4.
    Build(4, {Cut(80, 0, 10, 10), Cut(0, 0, 25, 75), Cut(50, 0, 25, 75)});
    for (const Vector2& uv : Mesh().UV()) EXPECT_LE(uv.x, 0.75f) << "no middle";
    const RowList rows = Rows();
    EXPECT_EQ(rows.front().first, 0.0f);
    EXPECT_NEAR(rows.back().first, 4.0f, 1e-5f);
    EXPECT_NEAR(rows.back().second, 0.75f, 1e-5f);
    // Looks for the first row whose left vertex has u = 0.5, the left edge of the top sprite
    // alone; the bottom starts at 0 and the middle at 0.8.
    size_t top = 0;
    while (top < rows.size() && Mesh().UV()[2 * top].x != 0.5f) ++top;
    ASSERT_LT(top, rows.size());
    EXPECT_NEAR(rows[top].first, 2.0f, 1e-5f) << "the top starts halfway";
    EXPECT_EQ(rows[top].second, 0.0f);
}

TEST_F(Strip, StitchesPlaceRowsInsidePiecesAndTheFirstPieceOnlyAtItsEnd) {
    // Positions are fractions of a piece: the second and third piece get rows at their half and
    // their end, the first has none at 0.5. One copy is 0.75 * 4 = 3 long, hence v = y / 4, such
    // as 0.375 at 1.5.
    strip->SetStitchPositions({0.5f, 1.0f});
    strip->SetWidth(4.0f);  // a middle part of length 3, drawn once
    Build(3, {Cut(0, 0, 100, 75), nullptr, nullptr});
    EXPECT_EQ(Rows(),
              (RowList{{0, 0}, {1, 0.25f}, {1.5f, 0.375f}, {2, 0.5f}, {2.5f, 0.625f}, {3, 0.75f}}));
}

TEST_F(Strip, RowsAreWeightedToTheirPieceAndItsNeighbours) {
    strip->SetPieceCount(4);
    strip->SetPieceLength(2.0f);
    // A case gives four weights, then their four bone indices. With t = height / 2, Bone2 blends
    // with the nearer neighbour: t = 0.25 on piece 2 yields 0.75 for it and 0.25 for piece 1.
    // Bone4 keeps the piece at 0.5 and splits the rest into (1 - t) / 2 and t / 2. At the strip's
    // ends the piece itself stands in for the absent neighbour.
    const struct {
        LineRendererPlus::QualityMode quality;
        int32_t bone;
        float height;
        engine::BoneWeight weight;
    } cases[] = {
        {LineRendererPlus::QualityMode::Bone2, 2, 0.5f, {0.25f, 0.75f, 0, 0, 1, 2, 0, 0}},
        {LineRendererPlus::QualityMode::Bone2, 0, 0.5f, {0.25f, 0.75f, 0, 0, 0, 0, 0, 0}},
        {LineRendererPlus::QualityMode::Bone2, 1, 1.0f, {1.0f, 0.0f, 0, 0, 1, 2, 0, 0}},
        {LineRendererPlus::QualityMode::Bone2, 3, 2.0f, {0.5f, 0.5f, 0, 0, 3, 3, 0, 0}},
        {LineRendererPlus::QualityMode::Bone4, 1, 1.0f, {0.25f, 0.5f, 0.25f, 0, 0, 1, 2, 0}},
        {LineRendererPlus::QualityMode::Bone4, 3, 2.0f, {0.0f, 0.5f, 0.5f, 0, 2, 3, 3, 0}},
    };
    for (const auto& c : cases) {
        strip->SetQuality(c.quality);
        LineRendererPlus::StichProgress cursor;
        cursor.boneIndex = c.bone;
        cursor._height = c.height;
        EXPECT_EQ(cursor.Weight(*strip), c.weight) << c.bone << " at " << c.height;
    }
}

TEST_F(Strip, SettersClampTheirValuesAndMergeIntoOneRebuildOfTheWidestScope) {
    Build(3, {Cut(25, 0, 25, 50), nullptr, nullptr});
    strip->SetWidth(0.0f);
    strip->SetPieceCount(0);
    EXPECT_EQ(strip->Width(), 0.001f);
    EXPECT_EQ(strip->PieceCount(), 1);
    // Clears what the earlier setters left pending, so the scope checked next stems from the two
    // setters below alone.
    strip->ReconstructImmediate();

    strip->SetPieceLength(3.0f);
    strip->SetQuality(LineRendererPlus::QualityMode::Bone4);
    EXPECT_EQ(strip->PendingReconstruct(), LineRendererPlus::ReconstructMode::ReconstructPieces);
    EXPECT_TRUE(strip->Enabled());
    const auto piece = strip->GetPiece(0);
    world.Step();
    EXPECT_EQ(strip->PendingReconstruct(), LineRendererPlus::ReconstructMode::None);
    EXPECT_FALSE(strip->Enabled());
    EXPECT_EQ(strip->GetPiece(0), piece) << "the pieces were kept";
    EXPECT_EQ(strip->TotalLength(), 3.0f);
    EXPECT_EQ(strip->Skin()->Quality(), engine::SkinQuality::Bone4);

    strip->SetWidth(2.0f);  // a mesh-only rebuild keeps the bind poses
    strip->ReconstructImmediate();
    ASSERT_EQ(Mesh().Bindposes().size(), 1u);
    EXPECT_TRUE(Mesh().Bindposes()[0] == engine::Matrix4x4::Translate(Vector3::Zero));
}

TEST_F(Strip, AFullRebuildMakesNamedBonesWithTheirBindPoses) {
    Build(3, {Cut(25, 0, 25, 50), nullptr, nullptr});
    const auto& bones = strip->Skin()->Bones();
    ASSERT_EQ(bones.Length(), 3);
    EXPECT_EQ(strip->Skin()->RootBone(), bones[0]);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bones[i]->GetGameObject()->Name(), "p " + std::to_string(i));
        EXPECT_EQ(bones[i]->Parent(), strip->GetTransform());
        EXPECT_TRUE(bones[i]->LocalPosition() == Vector3(0, static_cast<float>(i), 0));
        // The inverse of the piece's resting offset: piece 2 rests at y = 2 and has a bind pose of
        // -2, so the two cancel and the mesh keeps its built shape until a bone moves.
        EXPECT_TRUE(Mesh().Bindposes()[i] ==
                    engine::Matrix4x4::Translate({0, -static_cast<float>(i), 0}));
    }
    EXPECT_TRUE(strip->Skin()->LocalBounds().Size() == Vector3(6, 6, 0));
}

TEST_F(Strip, ColoursFollowTheGradientAlongTheLength) {
    const engine::GradientColorKey keys[] = {{engine::Color::Black, 0.0f},
                                             {engine::Color::White, 1.0f}};
    const engine::GradientAlphaKey alpha[] = {{1.0f, 0.0f}};
    strip->color.SetKeys(keys, alpha);
    strip->SetHasColors(true);
    Build(2, {Cut(25, 0, 25, 50), nullptr, nullptr});
    ASSERT_EQ(Mesh().Colors().size(), Mesh().Vertices().size());
    for (size_t i = 0; i < Mesh().Vertices().size(); ++i)
        EXPECT_FLOAT_EQ(Mesh().Colors()[i].r, Mesh().Vertices()[i].y / 2.0f);

    const engine::GradientColorKey red[] = {{engine::Color::Red, 0.0f}};
    strip->color.SetKeys(red, alpha);
    // The gradient is changed directly and not through a setter of the strip, so the strip has to
    // be told. The colour rebuild must leave the vertex count and both bind poses alone.
    strip->RefreshColors();
    EXPECT_EQ(strip->PendingReconstruct(), LineRendererPlus::ReconstructMode::ReconstructColors);
    const size_t vertices = Mesh().Vertices().size();
    strip->ReconstructImmediate();
    EXPECT_EQ(Mesh().Vertices().size(), vertices);
    for (const engine::Color& c : Mesh().Colors()) EXPECT_TRUE(c == engine::Color::Red);
    EXPECT_EQ(Mesh().Bindposes().size(), 2u);
}

TEST_F(Strip, InitializeLaysOnePiecePerSegmentTurnedTowardTheNextPoint) {
    strip->SetSpriteSet({Cut(25, 0, 25, 50), nullptr, nullptr});
    const Vector2 points[] = {{0, 0}, {0, 2}, {2, 2}};
    // The pieces exist as soon as the call returns. The second segment runs from (0, 2) to (2, 2),
    // so its piece sits at the first one's end and its up axis points along x.
    strip->Initialize(points, 0.5f);
    ASSERT_EQ(strip->PieceCount(), 2);
    EXPECT_EQ((*strip)[0], 2.0f);
    EXPECT_EQ((*strip)[1], 2.0f);
    EXPECT_EQ(strip->Width(), 0.5f);
    EXPECT_EQ(strip->TotalLength(), 4.0f);
    const auto second = strip->GetPiece(1);
    EXPECT_TRUE(second->LocalPosition() == Vector3(0, 2, 0));
    const Vector3 up = second->LocalRotation() * Vector3::Up;
    EXPECT_NEAR(up.x, 1.0f, 1e-5f);
    EXPECT_NEAR(up.y, 0.0f, 1e-5f);
    EXPECT_THROW(strip->Initialize(std::span<const Vector2>(points, 1), 1.0f),
                 engine::ArgumentException);
}

TEST_F(Strip, PhysicsHangsEachPieceOnTheEndOfThePreviousOne) {
    Build(3, {Cut(25, 0, 25, 50), nullptr, nullptr});
    strip->SetWidth(0.5f);
    const auto physics = strip->AddPhysics({2.0f, 0.5f, 0.1f, true});
    ASSERT_EQ(physics.Length(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(physics[i].body->GetGameObject(), strip->GetPiece(i)->GetGameObject());
        EXPECT_EQ(physics[i].body->Mass(), 2.0f);
        EXPECT_EQ(physics[i].body->Drag(), 0.1f);
        EXPECT_EQ(physics[i].body->CollisionDetectionMode(),
                  engine::CollisionDetectionMode2D::Continuous);
        EXPECT_TRUE(physics[i].collider->Offset() == Vector2(0, 0.5f));
        // The width is 0.5 * 0.5 = 0.25, the strip's width times the given factor; the height is
        // the piece's length of 1 plus that width. The offset centres the collider halfway along
        // the piece.
        EXPECT_TRUE(physics[i].collider->Size() == Vector2(0.25f, 1.25f));
    }
    int32_t hinges = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const auto hinge =
            strip->GetPiece(i)->GetGameObject()->GetComponent<engine::HingeJoint2D>();
        // The hinge sits on the earlier piece and holds the next one, so the last piece has none
        // and three pieces give two hinges.
        if (!hinge) continue;
        ++hinges;
        EXPECT_EQ(hinge->ConnectedBody(), physics[i + 1].body);
        EXPECT_TRUE(hinge->Anchor() == Vector2(0, 1));
        EXPECT_TRUE(hinge->ConnectedAnchor() == Vector2::Zero);
        EXPECT_FALSE(hinge->AutoConfigureConnectedAnchor());
    }
    EXPECT_EQ(hinges, 2);
}

TEST_F(Strip, InvalidSettingsAreLoggedAndKeepTheRebuildPending) {
    // The fourth case spoils nothing because a fresh rig has no sprites. The first three lack the
    // middle sprite too and must still log their own message.
    const struct {
        const char* error;
        void (*spoil)(StripRig&);
    } cases[] = {
        {"Skin must be set.", [](StripRig& s) { s.strip->SetSkin(nullptr); }},
        {"Material of skin must be set.",
         [](StripRig& s) { s.strip->Skin()->SetSharedMaterial(nullptr); }},
        {"Material of skin must have a main texture",
         [](StripRig& s) { s.material->SetMainTexture(nullptr); }},
        {"Middle sprite must be set.", [](StripRig&) {}},
        {"Textures of all sprites must be the same with main texture of material.",
         [](StripRig& s) {
             s.strip->SetSpriteSet(
                 {s.Cut(0, 0, 10, 10), engine::Sprite::Create({0, 0, 10, 10}), nullptr});
         }},
    };
    for (const auto& c : cases) {
        StripRig fresh;
        c.spoil(fresh);
        engine::LogCapture log;
        fresh.world.Step();
        EXPECT_TRUE(log.Contains(c.error)) << c.error;
        // The full rebuild stays noted for later, yet the strip has switched itself off, unlike a
        // pending rebuild that has not been tried.
        EXPECT_EQ(fresh.strip->PendingReconstruct(),
                  LineRendererPlus::ReconstructMode::ReconstructAll);
        EXPECT_FALSE(fresh.strip->Enabled());
    }
}

}  // namespace
