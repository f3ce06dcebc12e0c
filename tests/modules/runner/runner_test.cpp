// Runners on a flat road of two long pieces over a floor: travel by input, the side limit, a
// ramp that lifts a runner and hands gravity back; the cameras' aim; the game's sample level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "modules/road/basic_road_piece.h"
#include "modules/road/road_spawners.h"
#include "modules/runner/road_cameras.h"
#include "modules/runner/road_runner_character.h"
#include "modules/runner/runner_controller.h"
#include "tests/modules/module_fixtures.h"

namespace runner_test {

/// A runner that stands where it is told.
class StandingRunner : public engine::Behaviour, public RoadCameraComponent::IRunner {
public:
    // The tests write these fields directly, and the interface methods hand them on unchanged, so
    // a camera can be checked without any physics or road.
    engine::Pose anchor = engine::Pose::Identity;
    float side = 0.0f, up = 0.0f;
    engine::Pose AnchorPose() const override { return anchor; }
    float SideOffset() const override { return side; }
    float UpOffset() const override { return up; }
    bool IsRunning() const override { return true; }
    REFLECT_DERIVED(runner_test::StandingRunner, engine::Behaviour)
};

namespace {

using engine::Pose;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

class Runners : public module_test::LevelTest {
protected:
    void SetUp() override {
        const auto piece = engine::GameObject::CreateOutsideScenes("road piece");
        const auto shape = piece->AddComponent<BasicRoadPiece>();
        shape->endPoints = engine::Array<Pose>(2);
        shape->endPoints[0] = {{0, 0, -10}, Quaternion::LookRotation(Vector3::Back)};
        shape->endPoints[1] = {{0, 0, 10}, Quaternion::Identity};
        const auto floor = engine::GameObject::CreateOutsideScenes("floor");
        floor->GetTransform()->SetParent(piece->GetTransform(), false);
        // The box is 1 high and centred at -0.5, so its top lies at y 0, level with the road. As a
        // child of the piece it is copied with each instance and so runs under the whole road.
        floor->GetTransform()->SetLocalPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({10, 1, 20});
        assets["piece"] = shape;

        const auto runner = engine::GameObject::CreateOutsideScenes("runner");
        const auto capsule = runner->AddComponent<engine::CharacterController>();
        // Raises the capsule so that the transform marks the runner's feet. The checks below rely
        // on this when they expect y 0 for a runner standing on the floor.
        capsule->SetCenter({0, 1, 0});
        runner->AddComponent<RunnerController>();
        assets["runner"] = runner->GetTransform();
    }
    /// Plays the road with a runner at 0.1 of its first piece; answers the runner.
    Ref<RunnerController> PlayRunner(const std::string& more = "") {
        // The text ends right after entry 1, so a non-empty `more` has to begin with its own
        // comma. At 0.1 of a piece 20 long the runner starts near z 2.
        PlayComponents(R"({"0": {"definition": "RoadGeneratorComponent",
            "prefabReferences": [{"res": {"$ref": "piece"}}], "items": [{"id": 0}, {"id": 0}]},
            "1": {"definition": "RoadElementPrefabSpawnerComponent", "res": {"$ref": "runner"},
                  "roadElementData": {"roadGenerator": 0, "pieceIndex": 0, "percentage": 0.1}})" +
                       more + "}");
        const auto spawned = Get<RoadElementPrefabSpawnerComponent::Data>(1)->Instance();
        world.Step(10);  // settles on the floor
        return spawned->GetGameObject()->GetComponent<RunnerController>();
    }
};

TEST_F(Runners, FullInputForASecondRunsTheSpeedAndSideInputStopsAtTheLimit) {
    const auto runner = PlayRunner();
    ASSERT_TRUE(runner && runner->IsRunning());
    EXPECT_EQ(runner->GetGameObject()->Tag(), "RunnerController");
    const Vector3 start = runner->GetTransform()->Position();
    // The tracker's place on the road and the body's place in the world are measured apart: input
    // moves the tracker, and the body follows through physics, hence its slightly wider tolerance.
    const float trackerStart = runner->Tracker().Current().position.z;
    runner->input.MoveInput = {0, 1};
    // 50 steps of 0.02 s make one second, so the expected 5 is the running speed per second.
    world.Step(50);
    EXPECT_NEAR(runner->Tracker().Current().position.z - trackerStart, 5.0f, 0.25f);
    EXPECT_NEAR(runner->GetTransform()->Position().z - start.z, 5.0f, 0.3f) << "follows it";
    EXPECT_NEAR(runner->GetTransform()->Position().y, 0.0f, 0.1f) << "on the floor";

    runner->input.MoveInput = {1, 0};
    world.Step(50);
    EXPECT_NEAR(runner->SideOffset(), 3.0f, 1e-4f);
    EXPECT_NEAR(runner->GetTransform()->Position().x, 3.0f, 0.1f);
    runner->input.MoveInput = {-1, 0};
    // From 3 to -3 is 6, twice the way of the first side move, so it gets twice the steps.
    world.Step(100);
    EXPECT_NEAR(runner->SideOffset(), -3.0f, 1e-4f);
}

TEST_F(Runners, ARampLiftsTheRunnerAlongItsCurveThenGravityTakesOver) {
    const auto runner = PlayRunner();
    const auto object = engine::GameObject::Create("ramp");
    // Kept inactive while the trigger and the curve are filled in, so that the ramp becomes active
    // with its setup complete.
    object->SetActive(false);
    // With a box 1 deep around z 6, the trigger begins at z 5.5, ahead of the runner's start near
    // z 2, so the runner enters it by running.
    object->GetTransform()->SetPosition({0, 0, 6});
    const auto box = object->AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize({10, 4, 1});
    const auto ramp = object->AddComponent<RunnerRamp>();
    ramp->trigger = box;
    // Each key is time, value and the two tangents. The curve rises from 0 to 1 halfway and
    // returns to 0, so the runner is set down at road height when the modifier ends.
    ramp->configuration->heightByDistance.SetKeys({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    object->SetActive(true);

    runner->input.MoveInput = {0, 1};
    float highest = 0.0f;
    bool lifted = false;
    // Stops as soon as the runner has been lifted and has no modifier left, so `highest` covers
    // the whole ride. The limit of 150 frames, 3 s, ends the loop if the ramp is not reached.
    for (int32_t frame = 0; frame < 150 && !(lifted && runner->ModifierCount() == 0); ++frame) {
        world.Step();
        if (!lifted && runner->ModifierCount() == 1) {
            lifted = true;
            // Tried in the first frame in which the modifier is present, while the ramp is still
            // lifting the runner. A refused second entry answers false.
            EXPECT_FALSE(runner->AddModifier(ramp.Get())) << "a second entry does not restart it";
        }
        highest = std::max(highest, runner->GetTransform()->Position().y);
    }
    EXPECT_TRUE(lifted);
    EXPECT_NEAR(highest, 4.0f, 0.3f) << "the curve's top, 4 high";
    EXPECT_EQ(runner->ModifierCount(), 0) << "past the curve's end";
    EXPECT_EQ(ramp->RunnersOnRamp(), 0);
    // The forward input is still set. Even after 250 steps at 5 per second the runner has come 25
    // from z 2, well within the 40 of road, so there is floor to land on.
    world.Step(100);
    EXPECT_NEAR(runner->GetTransform()->Position().y, 0.0f, 0.1f) << "gravity is back";
}

TEST_F(Runners, CamerasAimAtAShareOfTheRunnersOffsets) {
    const auto runner = engine::GameObject::Create("runner")->AddComponent<StandingRunner>();
    runner->side = 2.0f;
    runner->up = 1.0f;
    runner->anchor = {{0, 0, 4}, Quaternion::Euler(-20, 0, 0)};  // uphill
    // The shares apply to each offset separately: 2 * 0.3 = 0.6 to the side and 1 * 0.2 = 0.2 up.
    // The last argument asks for a level aim and drops the slope of 20 degrees.
    const Pose road = RoadCameraComponent::TargetPoint(*runner, 0.3f, 0.2f, true);
    EXPECT_NEAR(road.position.x, 0.6f, 1e-5f);
    EXPECT_NEAR(road.position.y, 0.2f, 1e-5f);
    EXPECT_NEAR((road.rotation * Vector3::Forward).y, 0.0f, 1e-5f) << "level";
    const Pose tilted = RoadCameraComponent::TargetPoint(*runner, 0.3f, 0.2f, false);
    // The sine of 20 degrees is about 0.34, so a forward direction that keeps the slope rises by
    // more than 0.3.
    EXPECT_GT((tilted.rotation * Vector3::Forward).y, 0.3f) << "tilted with the road";
}

TEST_F(Runners, TheRunnerCameraStartsAtItsAuthoredPoseAndKeepsItRelativeToTheRunner) {
    // The extra entry begins with a comma, as `PlayRunner` needs. Output 0 of the camera is wired
    // to input 0 of the runner's spawner, and the pose is read from the component because the main
    // camera is left alone.
    const auto runner = PlayRunner(R"(, "2": {"definition": "RunnerCameraComponent",
        "position": [0, 5, -6], "updateMainCamera": false,
        "connections": [{"output": 0, "input": 0, "target": 1}]})");
    const auto camera = Get<RunnerCameraComponent::Data>(2);
    // `PlayRunner` has already stepped ten times, so this also shows that the camera holds its
    // pose while the runner stands.
    EXPECT_NEAR(camera->CurrentCameraPose().position.y, 5.0f, 1e-4f);
    EXPECT_NEAR(camera->CurrentCameraPose().position.z, -6.0f, 1e-4f) << "the authored pose";
    runner->input.MoveInput = {0, 1};
    world.Step(100);
    const Vector3 behind =
        camera->CurrentCameraPose().position - runner->Tracker().Current().position;
    EXPECT_NEAR(behind.z, camera->FollowOffset().position.z, 0.2f);
    // The first step of zero length gives the reference pose and the second must leave it as it
    // is. The comparison is exact, so a NaN from dividing by the elapsed time would fail it as
    // well.
    world.StepSeconds(0.0f);
    const Vector3 still = camera->CurrentCameraPose().position;
    world.StepSeconds(0.0f);
    EXPECT_TRUE(camera->CurrentCameraPose().position == still) << "no time, no move";
}

TEST(RunnerSample, TheGamesRunnerLevelRunsItsRunnerDownTheRoad) {
    engine::TestWorld world;
    // Must come before the load, which looks for the level under this root. The log capture is
    // opened before the load too, so errors while loading count in the final check.
    engine::AssetDatabase::SetContentRoot(GAME_CONTENT);
    const engine::LogCapture log;
    const auto player = engine::GameObject::Create("level player")->AddComponent<LevelPlayer>();
    ASSERT_TRUE(player->LoadLevel(engine::AssetDatabase::Load<Level>("levels/runner"), nullptr,
                                  true, nullptr));
    world.Step();
    ASSERT_TRUE(player->IsLevelStarted());
    auto runners = player->AllComponentsOfType<RoadElementPrefabSpawnerComponent::Data>();
    // The enumerator stands before its first element, so `MoveNext` has to succeed before
    // `Current` may be read.
    ASSERT_TRUE(runners.MoveNext());
    const auto runner =
        runners.Current()->Instance()->GetGameObject()->GetComponent<RunnerController>();
    ASSERT_TRUE(runner);
    const float start = runner->GetTransform()->Position().z;
    world.RunFor(2.0f);
    // No input is set here, so the level itself has to make the runner go. More than 8 in 2 s
    // means an average above 4 per second.
    EXPECT_GT(runner->GetTransform()->Position().z - start, 8.0f);
    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0u);
}

}  // namespace
}  // namespace runner_test

REFLECT_DEFINE(runner_test::StandingRunner)
