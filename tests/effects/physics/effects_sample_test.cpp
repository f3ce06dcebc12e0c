// The game's sample level of the physics-driven effects, read from the game's content folder and
// played headless: a rope falls onto a bar and drapes over it, an elastic band follows a
// sliding handle, and a crate's lid breaks under a falling ball while its side is dented and
// its post wears its joint out.
#include <gtest/gtest.h>

#include <memory>

#include "effects/physics/deformable_root_object.h"
#include "effects/physics/elastic_band.h"
#include "effects/physics/elastic_band_data.h"
#include "effects/physics/rope.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "level/runtime/level.h"
#include "level/runtime/level_player.h"
#include "level/runtime/prefab_spawner_component.h"

namespace {

using engine::Vector2;
using engine::Vector3;

class EffectsSample : public ::testing::Test {
protected:
    EffectsSample() {
        engine::AssetDatabase::SetContentRoot(GAME_CONTENT);
        player = engine::GameObject::Create("level")->AddComponent<LevelPlayer>();
        const auto level = engine::AssetDatabase::Load<Level>("levels/effects_sample");
        EXPECT_TRUE(player->LoadLevel(level, nullptr, true, nullptr));
        world.Step();
        EXPECT_TRUE(player->IsLevelStarted());
    }
    template <class T>
    engine::Ref<T> Placed(int32_t key) const {
        const auto spawner = std::dynamic_pointer_cast<PrefabSpawnerComponent::Data>(
            player->RootComponents->At(key));
        return spawner->Instance()->GetComponent<T>();
    }

    engine::TestWorld world{1.0f / 60.0f};
    engine::Ref<LevelPlayer> player;
};

}  // namespace

TEST_F(EffectsSample, TheRopeDrapesTheBandFollowsAndTheCrateBreaks) {
    engine::LogCapture log;
    const auto rope = Placed<Rope>(0);
    const auto band = Placed<ElasticBand>(2);
    const auto crate = Placed<DeformableRootObject>(4);
    ASSERT_TRUE(rope && band && crate);
    ASSERT_EQ(rope->physics->linkTransforms.Length(), 8);
    EXPECT_EQ(rope->physics->linkHinges.Length(), 7);
    EXPECT_EQ(rope->line->PieceCount(), 8);
    EXPECT_EQ(rope->line->Width(), 0.4f);
    world.Step(240);

    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0u);
    EXPECT_TRUE(log.Contains("BREAK [Lid]"));

    // The rope lies over the bar at (0, 2.5), its middle joint above it, both ends hanging.
    const auto& links = rope->physics->linkTransforms;
    EXPECT_NEAR(links[4]->Position().x, 0.0f, 0.1f);
    EXPECT_GT(links[4]->Position().y, 2.65f) << "the middle rests on the bar";
    EXPECT_LT(links[4]->Position().y, 3.3f);
    EXPECT_LT(links[0]->Position().y, 1.5f);
    EXPECT_LT(links[7]->TransformPoint({0, 1, 0}).y, 1.5f);
    EXPECT_TRUE(rope->line->GetPiece(0) == links[0]) << "drawn by its links";

    // The band's end is on its sliding handle; its start holds at the origin.
    const auto& data = *band->Data();
    const Vector3 handle = band->GetTransform()->Position();
    EXPECT_GT(handle.x, 4.5f) << "the handle slides";
    EXPECT_TRUE(data.EndPoint() == Vector2(handle.x, handle.y));
    EXPECT_TRUE(data.StartPoint() == Vector2(0, 0));
    for (const Mass& m : data.Masses) ASSERT_TRUE(std::isfinite(m.center.x + m.center.y));
    EXPECT_TRUE(band->Graphics->Skin()->ControlTransforms()[9]->Position() == Vector3::Zero);

    // The crate: the lid broke into its pieces, the side is dented, the post fell off.
    const DeformableRootObject::Breakable& lid = crate->breakables[0];
    EXPECT_TRUE(lid.broken);
    for (const auto& piece : lid.pieces) EXPECT_TRUE(piece->GetGameObject()->ActiveSelf());
    const DeformableRootObject::Deformable& side = crate->deformables[0];
    EXPECT_FALSE(side.meshVertices == side.undeformedVertices) << "dented";
    const DeformableRootObject::BreakableJoint& post = crate->breakableJoints[0];
    EXPECT_TRUE(post.Broken());
    EXPECT_LT(post.body->Position().y, -1.0f) << "the post fell";
}
