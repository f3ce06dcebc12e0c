// Baking a level's navigation mesh at run time: the game's sample level, levels played by a
// moved or turned player, levels without walkable colliders, the end of a level, the bake box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/render/mesh.h"
#include "idle/navigation/nav_mesh_component.h"
#include "idle/navigation/navigation_actions.h"
#include "level/runtime/component_definitions.h"
#include "level/runtime/level.h"
#include "level/runtime/level_component_data.h"
#include "level/runtime/level_player.h"
#include "tests/idle/navigation/navigation_fixture.h"

namespace idle_test {
namespace {

using engine::Bounds;
using engine::NavMesh;
using engine::NavMeshHit;

constexpr int32_t kAllAreas = NavMesh::AllAreas;

/// Whether the mesh has a point of `mask` within `distance` of `point`.
bool OnMesh(const Vector3& point, float distance = 0.3f, int32_t mask = kAllAreas) {
    // The default distance of 0.3 is less than the 0.5 from a wall's middle to its side, so a
    // point inside a wall does not find the ground next to it. The mask has one bit for each area
    // type.
    NavMeshHit hit;
    return NavMesh::SamplePosition(point, hit, distance, mask);
}

class NavMeshBaking : public NavigationTest {
protected:
    static Ref<LevelPlayer> NewPlayer(const Quaternion& rotation = Quaternion::Identity) {
        auto object = GameObject::Create("level player");
        object->GetTransform()->SetRotation(rotation);
        return object->AddComponent<LevelPlayer>();
    }
    /// A level of one navigation mesh component.
    static Ref<Level> BakingLevel(int32_t layerMask = 1) {
        // The mask has one bit for each layer, so the default of 1 takes in layer 0 alone.
        auto component = std::make_shared<NavMeshComponent::Data>();
        component->objectLayerMask = layerMask;
        auto map = std::make_shared<Piece::LevelComponentMap>();
        map->SetElementAt(0,
                          LevelComponentData::Write(ComponentDefinitions::Get<NavMeshComponent>(),
                                                    component->Boxed()));
        Ref<Level> level = engine::Object::Create<Level>();
        level->SetComponents(map);
        return level;
    }
    /// Loads `level` on `player` and runs the frame in which it starts.
    void Play(const Ref<LevelPlayer>& player, const Ref<Level>& level) {
        // ASSERT needs a function that returns void, and a failure here leaves Play but not the
        // test that called it.
        ASSERT_TRUE(player->LoadLevel(level, nullptr, true, nullptr));
        world.Step();
        ASSERT_TRUE(player->IsLevelStarted());
    }
    static NavMeshComponent::Data& Baker(const Ref<LevelPlayer>& player) {
        auto bakers = player->AllComponentsOfType<NavMeshComponent::Data>();
        // The enumerator stands before the first element, so MoveNext has to come before Current.
        // The function returns a reference, which rules out ASSERT. The result belongs to the
        // player's level and is of use only while that level lasts.
        EXPECT_TRUE(bakers.MoveNext());
        return *bakers.Current();
    }
};

TEST_F(NavMeshBaking, TheSampleLevelBakesOneTickAfterItsStartAndAnAgentWalksRoundItsWall) {
    // The root has to be set before the load, which takes a path relative to it.
    engine::AssetDatabase::SetContentRoot(GAME_CONTENT);
    const Ref<LevelPlayer> player = NewPlayer();
    Play(player, engine::AssetDatabase::Load<Level>("levels/navigation"));
    NavMeshComponent::Data& baker = Baker(player);
    EXPECT_FALSE(baker.Instance().Valid()) << "not in the start frame";
    EXPECT_FALSE(OnMesh({-5, 0, 0}));
    // The bake waits for the tick after the start, so that objects placed while the level starts
    // are in it.
    world.Step();
    ASSERT_TRUE(baker.Instance().Valid());
    EXPECT_EQ(baker.Instance().Owner(), player.AsObject());

    // The mud is asked for twice: area type 2 finds it, and area type 0 does not, which shows that
    // the area replaced the ground's and does not lie on top of it. The trigger and the collider
    // of another layer must leave the ground below them walkable.
    const struct {
        const char* what;
        Vector3 point;
        int32_t mask;
        bool onMesh;
    } samples[] = {
        {"open ground", {-5, 0, 0}, kAllAreas, true},
        {"the wall", {0, 0, 0}, kAllAreas, false},
        {"the crate", {4, 0, 5}, kAllAreas, false},
        {"the mud, as mud", {-5, 0.1f, -5}, 1 << 2, true},
        {"the mud, as ground", {-5, 0.1f, -5}, 1 << 0, false},
        {"under the trigger", {0, 0, 6.5f}, kAllAreas, true},
        {"under the collider of another layer", {-4, 0, 4}, kAllAreas, true},
        {"past the ground's edge", {9, 0, 0}, kAllAreas, false},
    };
    for (const auto& s : samples) EXPECT_EQ(OnMesh(s.point, 0.3f, s.mask), s.onMesh) << s.what;

    // The walker is made once the mesh is there, and gets a frame to settle on it before the move
    // begins.
    const Walker w = MakeWalker({-5, 0, 0});
    world.Step();
    w.character->AddAction<BaseNavigationCharacter::MoveAction>()->Init({5, 0, 0}, {});
    for (int frame = 0; frame < 1000 && w.character->IsDoingAction(); ++frame) {
        world.Step();
        const Vector3 p = w.Position();
        ASSERT_FALSE(std::fabs(p.x) < 0.5f && std::fabs(p.z) < 5.0f)
            << "in the wall at " << p.ToString();
    }
    // This also catches a move that ran out of its 1000 frames, since the walker would then stop
    // short of the target.
    EXPECT_LT(Flat(w.Position(), {5, 0, 0}), 0.01f);
}

TEST_F(NavMeshBaking, AMovedAndTurnedLevelPlayerBakesWhereItsCollidersAre) {
    const Ref<LevelPlayer> player = NewPlayer(Quaternion::Euler(0, 90, 0));
    Play(player, BakingLevel());
    // Objects placed at the start, and the player moved, before the bake's tick.
    const Ref<GameObject> root = player->GetGameObject();
    Floor(10, root);
    Box("wall", {3, 1, 0}, {1, 2, 4}, root);
    // The player moves after its colliders are placed but before the bake, so a frame remembered
    // from the start of the level would put the mesh in the wrong place.
    player->GetTransform()->SetPosition({30, 0, 10});
    world.Step();
    ASSERT_TRUE(Baker(player).Instance().Valid());

    const engine::Transform& frame = *player->GetTransform();
    // The points are in the player's frame. The wall's (3, 0, 0) turns to (0, 0, -3) and lands at
    // (30, 0, 7) in the world. The floor reaches 5 to each side, so 7 is past its edge, and (4, 0,
    // 4) is past the wall's end at z = 2.
    const struct {
        Vector3 local;
        bool onMesh;
    } samples[] = {{{-3, 0, -3}, true}, {{4, 0, 4}, true},  {{-4, 0, 4}, true},
                   {{3, 0, 0}, false},  {{7, 0, 0}, false}, {{0, 0, 7}, false}};
    for (const auto& s : samples)
        EXPECT_EQ(OnMesh(frame.TransformPoint(s.local)), s.onMesh) << s.local.ToString();
    const engine::Ref<engine::NavMeshData> data = Baker(player).BakedData();
    EXPECT_EQ(data->Position(), Vector3(30, 0, 10));
    // The floor's 10 m gain 0.05 on each side. The height is the wall's 2 m above the ground, 1 m
    // of floor below it and the same margin.
    EXPECT_LT(Vector3::Distance(data->SourceBounds().Size(), {10.1f, 3.1f, 10.1f}), 1e-4f)
        << "the box in the player's frame";
}

TEST_F(NavMeshBaking, ALevelWithoutSolidCollidersOnItsLayersBakesNoSurfaceInTheSmallBox) {
    const Ref<LevelPlayer> player = NewPlayer();
    Play(player, BakingLevel());
    const Ref<GameObject> root = player->GetGameObject();
    auto sensor = Box("sensor", {5, 0, 5}, {20, 1, 20}, root);
    // Both colliders are large enough to give a surface if taken in: this one drops out as a
    // trigger, even with an area set on it, and the floor by its layer 4, which the mask of 1
    // leaves out.
    sensor->SetIsTrigger(true);
    sensor->GetGameObject()->AddComponent<NavMeshArea>()->areaType = 2;
    Floor(20, root)->GetGameObject()->SetLayer(4);
    world.Step();

    const NavMeshComponent::Data& baker = Baker(player);
    // A bake without sources still succeeds and is placed. Its box is the origin grown by 0.05
    // each way, and the wide search of 2 m below shows that it holds no surface.
    ASSERT_TRUE(baker.Instance().Valid());
    EXPECT_TRUE(baker.BakedData()->IsBaked());
    EXPECT_EQ(baker.BakedData()->SourceBounds(), Bounds(Vector3::Zero, {0.1f, 0.1f, 0.1f}));
    EXPECT_FALSE(OnMesh({5, 0.5f, 5}, 2.0f));
    EXPECT_FALSE(OnMesh({0, 0, 0}, 2.0f));
}

TEST_F(NavMeshBaking, TheEndOfTheLevelTakesTheMeshOutAlsoWhenItComesBeforeTheBake) {
    const Ref<LevelPlayer> player = NewPlayer();
    Play(player, BakingLevel());
    Floor(10, player->GetGameObject());
    world.Step();
    ASSERT_TRUE(OnMesh({0, 0, 0}));
    const engine::Ref<engine::NavMeshData> data = Baker(player).BakedData();
    // The mesh is gone as soon as the call returns, before any further frame. The data object is
    // checked after the next step, when the reference held here turns false.
    player->DestroyLevel();
    EXPECT_FALSE(OnMesh({0, 0, 0}));
    world.Step();
    EXPECT_FALSE(data) << "the data goes with it";

    const Ref<LevelPlayer> early = NewPlayer();
    Play(early, BakingLevel());
    Floor(10, early->GetGameObject());
    early->DestroyLevel();  // the player ticks once more before it goes
    // Two frames cover the tick in which the bake would have run, had the end of the level not
    // called it off.
    world.Step(2);
    EXPECT_FALSE(OnMesh({0, 0, 0})) << "no mesh left behind by a bake after the end";
}

TEST_F(NavMeshBaking, TheBakeBoxHoldsEverySourceAndTheOriginInTheFrame) {
    auto mesh = engine::Object::Create<engine::Mesh>();
    // The bounds are set by hand on a mesh without vertices, which is enough because the box is
    // worked out from the bounds.
    mesh->SetBounds(Bounds({0, 1, 0}, {2, 2, 2}));
    engine::NavMeshBuildSource box;
    box.shape = engine::NavMeshBuildSourceShape::Box;
    // The scale makes the unit box 2 long in z, and the quarter turn lays that length along x,
    // from 1 to 3. With the origin taken in and the 0.05 margin, x runs from -0.05 to 3.05.
    box.transform = engine::Matrix4x4::TRS({2, 0, 0}, Quaternion::Euler(0, 90, 0), {1, 1, 2});
    box.size = {1, 1, 1};
    engine::NavMeshBuildSource meshSource;
    meshSource.shape = engine::NavMeshBuildSourceShape::Mesh;
    // The mesh's height of 0 to 2 is scaled by 3 to 0 to 6, and its z range moves to -5 to -3.
    // Taking in the origin stretches z up to 0 before the margin is added.
    meshSource.transform = engine::Matrix4x4::TRS({0, 0, -4}, Quaternion::Identity, {1, 3, 1});
    meshSource.sourceObject = mesh;
    // The frame has the box's own position and rotation, so just the scale is left: half sizes of
    // 0.5, 0.5 and 1, plus the margin.
    const engine::Pose turned({2, 0, 0}, Quaternion::Euler(0, 90, 0));

    const struct {
        const char* what;
        std::vector<engine::NavMeshBuildSource> sources;
        engine::Pose frame;
        Vector3 min, max;
    } cases[] = {
        {"nothing", {}, engine::Pose::Identity, {-0.05f, -0.05f, -0.05f}, {0.05f, 0.05f, 0.05f}},
        {"a turned, stretched box",
         {box},
         engine::Pose::Identity,
         {-0.05f, -0.55f, -0.55f},
         {3.05f, 0.55f, 0.55f}},
        {"the box in its own turned frame",
         {box},
         turned,
         {-0.55f, -0.55f, -1.05f},
         {0.55f, 0.55f, 1.05f}},
        {"a mesh by its bounds",
         {meshSource},
         engine::Pose::Identity,
         {-1.05f, -0.05f, -5.05f},
         {1.05f, 6.05f, 0.05f}},
    };
    for (const auto& c : cases) {
        const Bounds b = NavMeshComponent::Data::CalculateBounds(c.sources, c.frame);
        EXPECT_LT(Vector3::Distance(b.Min(), c.min), 1e-4f) << c.what << ": " << b.Min().ToString();
        EXPECT_LT(Vector3::Distance(b.Max(), c.max), 1e-4f) << c.what << ": " << b.Max().ToString();
    }
}

}  // namespace
}  // namespace idle_test
