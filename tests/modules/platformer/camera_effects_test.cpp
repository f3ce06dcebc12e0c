// The camera shake of a level, the field-of-view fit and the object that switches itself off.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "modules/platformer/camera_behaviours.h"
#include "modules/platformer/camera_shake.h"
#include "tests/modules/module_fixtures.h"
#include "tests/modules/platformer/camera_fixtures.h"

namespace camera_effects_test {
namespace {

using engine::Ref;
using engine::Vector3;

// Shake 0: 1 Hz, 2 units along x and 10 degrees about z, for 2 s at full amplitude; shake 1
// has no time.
const char* const kShakes = R"({
  "0": {"definition": "Camera2DShake", "frequency": 1, "amplitude": [2, 0, 0],
        "rotationalAmplitude": [0, 0, 10], "time": 2,
        "amplitudeOverTime": {"_keys": [{"time": 0, "value": 1}, {"time": 1, "value": 1}]}},
  "1": {"definition": "Camera2DShake", "time": 0,
        "amplitudeOverTime": {"_keys": [{"time": 0, "value": 1}]}}
})";

// Plays a level with the two shakes next to a rig tagged as the main camera. Nothing hands the rig
// to the level: the shakes join its modifiers by themselves.
class CameraShake : public module_test::LevelTest {
protected:
    camera_test::WideScreen screen;
    Ref<Platformer::Side2DCamera> camera;

    void SetUp() override {
        camera = camera_test::MakeRig({0, 0, -15});
        // An empty record is enough, but there has to be one: a camera with none selected is
        // disabled.
        camera->SetData(std::make_shared<Side2DCameraData>());
        PlayComponents(kShakes);
    }
    std::shared_ptr<Camera2DShake::Data> Shake(int32_t key) const {
        return Get<Camera2DShake::Data>(key);
    }
    Ref<engine::Transform> Lens() const { return camera->camera->GetTransform(); }
};

// The expected wave is sin(2 * pi * t) at 1 Hz with a constant amplitude of 1. A quarter second
// in, the lens would be 2 units along x and turned by 10 degrees.
TEST_F(CameraShake, MovesAndTurnsTheCameraForItsTimeAndLeaves) {
    Send(0, 0);
    // Read in the frame of the start, so that the test's phase and the shake's begin at the same
    // moment.
    const float start = engine::Time::TimeSeconds();
    EXPECT_TRUE(Shake(0)->IsShaking());
    for (int frame = 0; frame < 20; ++frame) {
        world.Step();
        const float wave =
            std::sin((engine::Time::TimeSeconds() - start) * 2.0f * engine::Mathf::PI);
        EXPECT_NEAR(Lens()->LocalPosition().x, 2.0f * wave, 1e-4f) << frame;
        // Euler angles wrap, so a turn of -5 degrees may read as 355. DeltaAngle brings it back to
        // a signed value that can be compared with the wave.
        EXPECT_NEAR(engine::Mathf::DeltaAngle(0.0f, Lens()->LocalEulerAngles().z), 10.0f * wave,
                    1e-3f)
            << frame;
    }
    world.RunFor(2.0f);
    EXPECT_FALSE(Shake(0)->IsShaking()) << "its time has passed";
    EXPECT_TRUE(Lens()->LocalPosition() == Vector3::Zero);
}

TEST_F(CameraShake, StartsAgainWhenStartedTwiceAndStopsOnInputOne) {
    Send(0, 0);
    world.RunFor(1.5f);
    // Any input but 1 that is sent here starts the shake, 5 as well as 0. By the next check 2.5
    // seconds have passed since the first start, more than its 2, but only 1 since this one.
    Send(0, 5);
    EXPECT_EQ(camera->Modifiers().Count(), 1) << "listed once";
    world.RunFor(1.0f);
    EXPECT_TRUE(Shake(0)->IsShaking()) << "its time started again";
    Send(0, 1);
    EXPECT_FALSE(Shake(0)->IsShaking());
    // Stopping only takes the shake off; the lens returns to zero at the camera's next update.
    world.Step();
    EXPECT_TRUE(Lens()->LocalPosition() == Vector3::Zero);
}

TEST_F(CameraShake, AShakeWithoutTimeLeavesAtOnceWithoutMovingTheCamera) {
    Send(1, 0);
    // A direct call lets no time pass, so elapsed time and duration are both zero. Their quotient
    // would be NaN, which the exact comparisons with zero below would catch.
    camera->Update();  // in the frame it started
    EXPECT_FALSE(Shake(1)->IsShaking());
    EXPECT_TRUE(Lens()->LocalPosition() == Vector3::Zero);
    EXPECT_TRUE(Lens()->LocalEulerAngles() == Vector3::Zero);
}

TEST_F(CameraShake, LeavesTheCameraWhenTheLevelEnds) {
    Send(0, 0);
    player->DestroyLevel();
    EXPECT_EQ(camera->Modifiers().Count(), 0);
}

// The horizontal reference angle is converted to the vertical one that the camera uses: wideFit is
// about 35.98 degrees and tallFit about 91.49.
TEST(CameraFovManager, FitsTheReferenceViewToTheScreenAsItsModeSays) {
    // Reference 60 x 60 degrees; a 16:9 screen lying and standing.
    const float wideFit = 2.0f * std::atan(std::tan(30.0f * engine::Mathf::Deg2Rad) * 9 / 16) *
                          engine::Mathf::Rad2Deg;
    const float tallFit = 2.0f * std::atan(std::tan(30.0f * engine::Mathf::Deg2Rad) * 16 / 9) *
                          engine::Mathf::Rad2Deg;
    // FinInside takes the larger of the two vertical angles and FitOutside the smaller. Their
    // rates are picked so that a mode which wrongly used the rate would give the other angle:
    // FinInside at 0 on the wide screen expects 60, not wideFit.
    const struct {
        CameraFovManager::Mode mode;
        float rate;
        float width, height;
        float fov;
    } cases[] = {
        {CameraFovManager::Mode::MatchWidthOrHeight, 0, 1920, 1080, wideFit},
        {CameraFovManager::Mode::MatchWidthOrHeight, 1, 1920, 1080, 60},
        {CameraFovManager::Mode::FinInside, 0, 1920, 1080, 60},
        {CameraFovManager::Mode::FitOutside, 1, 1920, 1080, wideFit},
        {CameraFovManager::Mode::FinInside, 1, 1080, 1920, tallFit},
        {CameraFovManager::Mode::FitOutside, 0, 1080, 1920, 60},
    };
    engine::TestWorld world;
    const auto manager = engine::GameObject::Create("fov")->AddComponent<CameraFovManager>();
    for (const auto& c : cases) {
        manager->mode = c.mode;
        manager->widthHeightRate = c.rate;
        EXPECT_NEAR(manager->FieldOfViewFor(c.width, c.height), c.fov, 1e-3f)
            << static_cast<int>(c.mode) << " " << c.width;
    }
    manager->camera = engine::GameObject::Create("lens")->AddComponent<engine::Camera>();
    manager->mode = CameraFovManager::Mode::FinInside;
    engine::Screen::SetResolution(1080, 1920);
    world.Step();
    // Reset before the check so the tall screen does not leak into other tests; the angle was
    // already written during the step.
    engine::Screen::Reset();
    EXPECT_NEAR(manager->camera->FieldOfView(), tallFit, 1e-3f) << "set after the frame's updates";
}

// No step is run: the object must be off as soon as AddComponent returns.
TEST(DeactivateOnAwake, SwitchesItsObjectOffWhenCreated) {
    engine::TestWorld world;
    const auto object = engine::GameObject::Create("hidden");
    object->AddComponent<DeactivateOnAwake>();
    EXPECT_FALSE(object->ActiveSelf());
}

}  // namespace
}  // namespace camera_effects_test
