// The game's side-camera level, played from the game's content under a main camera placed as the
// shell scene places it: a target carried along x through two camera zones, a shake on a timer.
#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "modules/platformer/camera_shake.h"
#include "modules/platformer/camera_target.h"
#include "modules/platformer/camera_zones.h"
#include "tests/modules/platformer/camera_fixtures.h"

namespace camera_sample_test {
namespace {

using engine::Ref;

TEST(SideCameraSample, TheCameraFollowsTheTargetThroughBothZonesOfTheGamesLevel) {
    engine::TestWorld world;
    const camera_test::WideScreen screen;
    engine::AssetDatabase::SetContentRoot(GAME_CONTENT);
    const engine::LogCapture log;
    const auto main = engine::GameObject::Create("Main Camera");
    main->SetTag("MainCamera");
    main->GetTransform()->SetPositionAndRotation({0, 3, -6}, engine::Quaternion::Euler(20, 0, 0));
    main->AddComponent<engine::Camera>()->SetFieldOfView(50);

    const auto player = engine::GameObject::Create("level player")->AddComponent<LevelPlayer>();
    ASSERT_TRUE(player->LoadLevel(engine::AssetDatabase::Load<Level>("levels/side_camera"), nullptr,
                                  true, nullptr));
    world.Step();
    ASSERT_TRUE(player->IsLevelStarted());
    const Ref<Platformer::Side2DCamera> camera =
        main->GetComponentInParent<Platformer::Side2DCamera>();
    ASSERT_TRUE(camera);
    const std::shared_ptr<Side2DCameraData> fallback = player->level->GameSetup()->camera.default2D;
    ASSERT_TRUE(fallback);
    EXPECT_EQ(camera->Data(), fallback);
    auto targets = engine::Object::FindObjectsOfType<Side2DCameraTarget>();
    ASSERT_EQ(targets.size(), 1u);
    const Ref<engine::Transform> target = targets.front()->GetTransform();
    EXPECT_EQ(camera->Target(), target);
    EXPECT_NEAR(camera->GetTransform()->Position().z, -14.0f, 1e-3f) << "put on it at once";

    auto zones = player->AllComponentsOfType<Camera2DComponent::BaseData>();
    std::vector<std::shared_ptr<Camera2DComponent::BaseData>> zone;
    while (zones.MoveNext()) zone.push_back(zones.Current());
    ASSERT_EQ(zone.size(), 2u);
    auto shakes = player->AllComponentsOfType<Camera2DShake::Data>();
    ASSERT_TRUE(shakes.MoveNext());
    const auto shake = shakes.Current();

    // The target is in zone 0 (x -6..6) from 0.8 s to 3.2 s and in zone 1 (x 14..26) from 4.8 s to
    // 7.2 s, and stops at x 30 at 8 s; the shake runs for half a second from 5 s.
    const struct {
        float until;
        int32_t zone;  // -1: the setup's record
        bool shaking;
    } path[] = {
        {2.0f, 0, false}, {4.0f, -1, false}, {5.2f, 1, true}, {6.0f, 1, false}, {8.5f, -1, false}};
    for (const auto& step : path) {
        world.RunFor(step.until - engine::Time::TimeSeconds());
        const auto wanted = step.zone < 0 ? fallback : zone[step.zone]->Record();
        EXPECT_EQ(camera->Data(), wanted) << step.until;
        EXPECT_EQ(shake->IsShaking(), step.shaking) << step.until;
        EXPECT_NEAR(camera->GetTransform()->Position().x, target->Position().x, 6.0f) << step.until;
    }
    EXPECT_NEAR(target->Position().x, 30.0f, 1e-2f);
    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0u);
}

}  // namespace
}  // namespace camera_sample_test
