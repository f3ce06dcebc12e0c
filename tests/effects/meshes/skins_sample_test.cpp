// The game's sample level of polygon skins, read from the game's content folder and played
// headless: a platform skinned in separate sections, one in joined sections, and an outline.
#include <gtest/gtest.h>

#include <memory>

#include "effects/meshes/polygon_calculator.h"
#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "level/components/platform_components.h"
#include "level/runtime/level.h"
#include "level/runtime/level_player.h"

namespace {

// The constructor loads and starts the level, so each test begins with a played level whose root
// components are reached by key: 0 is the separate skin, 1 the joined one and 2 the outline.
class SkinsSample : public ::testing::Test {
protected:
    SkinsSample() {
        engine::AssetDatabase::SetContentRoot(GAME_CONTENT);
        player = engine::GameObject::Create("player")->AddComponent<LevelPlayer>();
        const engine::Ref<Level> level = engine::AssetDatabase::Load<Level>("levels/skins_sample");
        // A fatal assertion cannot be used in a constructor, so a failed load is only recorded
        // here and the test body still runs.
        EXPECT_TRUE(player->LoadLevel(level, nullptr, true, nullptr));
        world.Step(3);  // started, and the outline drawn one physics step later
    }
    // Null when the component is not a platform or its renderer is not a PolygonInstance, so
    // callers assert the result before using it.
    std::shared_ptr<PolygonInstance> SkinOf(int32_t key) const {
        const auto platform =
            std::dynamic_pointer_cast<PlatformComponentData>(player->RootComponents->At(key));
        return platform ? std::dynamic_pointer_cast<PolygonInstance>(platform->Renderer())
                        : nullptr;
    }

    // Declared first, so it is built before the constructor body runs and the count in the first
    // test covers loading as well as play.
    const engine::LogCapture log;
    engine::TestWorld world;
    engine::Ref<LevelPlayer> player;
};

}  // namespace

TEST_F(SkinsSample, PlatformsWearTheirSkinsInSeparateAndJoinedSections) {
    ASSERT_TRUE(player->IsLevelStarted());
    EXPECT_EQ(log.Count(engine::LogType::Warning) + log.Count(engine::LogType::Error) +
                  log.Count(engine::LogType::Exception),
              0u);

    const auto separate = SkinOf(0);
    ASSERT_TRUE(separate);
    ASSERT_EQ(separate->meshFilters.LengthOrZero(), 3);
    const auto fill = separate->meshFilters[0]->SharedMesh();
    EXPECT_EQ(fill->VertexCount(), 6) << "the L's corners";
    // Six corners give 6 - 2 = 4 triangles, and 4 x 3 = 12 indices.
    EXPECT_EQ(fill->GetTriangles(0).size(), 12u);
    EXPECT_EQ(separate->meshFilters[1]->SharedMesh()->VertexCount(), 12) << "the wall band";
    // The corner quads alone make 24 vertices, so only a larger count shows that edge strips were
    // added.
    EXPECT_GT(separate->meshFilters[2]->SharedMesh()->VertexCount(), 6 * 4)
        << "six corner quads and the edge strips";
    EXPECT_FLOAT_EQ(separate->meshFilters[2]->GetTransform()->LocalPosition().z, -0.02f);

    const auto joined = SkinOf(1);
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->meshFilters.LengthOrZero(), 1);
    // The single renderer carries three materials, matched by the three submeshes checked below.
    EXPECT_EQ(joined->meshRenderers[0]->SharedMaterials().size(), 3u);
    const auto mesh = joined->meshFilters[0]->SharedMesh();
    EXPECT_EQ(mesh->SubMeshCount(), 3);
    EXPECT_EQ(mesh->GetTriangles(0).size(), 12u) << "both rectangles filled in one mesh";
    EXPECT_EQ(mesh->Normals().size(), mesh->Vertices().size());
    EXPECT_EQ(mesh->Tangents().size(), mesh->Vertices().size());
}

TEST_F(SkinsSample, TheOutlineSkinsThePlatformAgainAndPlatformsTakeATint) {
    const auto separate = SkinOf(0);
    ASSERT_TRUE(separate);
    const auto outline =
        std::dynamic_pointer_cast<PlatformOutlineComponent::Data>(player->RootComponents->At(2));
    ASSERT_TRUE(outline && outline->Renderers().size() == 1u);
    const auto skin = std::dynamic_pointer_cast<PolygonInstance>(outline->Renderers()[0]);
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->Transform()->Parent(), separate->Transform());
    EXPECT_FLOAT_EQ(skin->Transform()->LocalPosition().z, -0.02f);
    ASSERT_EQ(skin->meshFilters.LengthOrZero(), 1);
    const auto strips = skin->meshFilters[0]->SharedMesh();
    // Fatal, because front() on an empty colour list below would be undefined.
    ASSERT_GT(strips->VertexCount(), 0) << "no corner quads: strips only";
    EXPECT_TRUE(strips->Colors().front() ==
                engine::Color(224 / 255.0f, 192 / 255.0f, 128 / 255.0f, 1.0f));

    // Not asserted: SkinOf(0) has already succeeded on this key with the same cast.
    const auto platform =
        std::dynamic_pointer_cast<PlatformComponentData>(player->RootComponents->At(0));
    const engine::Color tint(0.5f, 0.5f, 1.0f, 1.0f);
    platform->HandleInput(nullptr, 6, tint);
    // Only the last vertex colour of each section is sampled, and it must equal the tint.
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_TRUE(separate->meshFilters[k]->SharedMesh()->Colors().back() == tint) << k;
}
