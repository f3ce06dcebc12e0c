// The side camera following a platformer character that walks, jumps and falls off a ledge: it
// frames the character's centre, runs ahead of it in its band, and its height follows the
// character's ground state (the ground offset, the snap band in the air, the separation on a
// long fall and its end on landing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "modules/platformer/camera2d.h"
#include "tests/modules/platformer/camera_fixtures.h"
#include "tests/modules/platformer/platformer_fixtures.h"

namespace {

using engine::Ref;
using engine::Vector3;
using Camera2D = Platformer::Side2DCamera;
using camera_test::HalfFrame;

class CharacterCamera : public platformer_test::PlatformerTest {
protected:
    camera_test::WideScreen screen;
    Ref<Camera2D> camera = camera_test::MakeRig({0, 0, -15});
    std::shared_ptr<Side2DCameraData> record = std::make_shared<Side2DCameraData>();
    const float ex = HalfFrame(15).x;
    const float ey = HalfFrame(15).y;

    void SetUp() override {
        // A strong pull: the rig lands where the camera wants it within a frame.
        record->followForce = {1e6f, 1e6f, 1e6f};
        camera->SetData(record);
    }
    Vector3 Rig() const { return camera->GetTransform()->Position(); }
    /// A hero at `position` that the camera follows, settled on its ground.
    Ref<Character2D> FollowedHero(const engine::Vector2& position) {
        const auto hero = Hero(position);
        camera->SetTargetCharacter(hero);
        world.Step(10);
        camera->GoTargetImmediate();
        return hero;
    }
};

TEST_F(CharacterCamera, FollowsAWalkingCharacterAheadInItsBandAQuarterFrameAboveItsCentre) {
    Floor();
    const auto hero = FollowedHero({0, 0});
    ASSERT_TRUE(hero->OnGroundStanding());
    EXPECT_FALSE(camera->Target()) << "a character replaces the transform";
    EXPECT_TRUE(camera->TargetPosition() == hero->Center());
    EXPECT_NEAR(hero->Center().y - hero->Position().y, 1.0f, 1e-4f) << "half the body's height";
    EXPECT_NEAR(Rig().x, hero->Center().x, 1e-3f) << "no look-ahead";
    EXPECT_NEAR(Rig().y - hero->Center().y, 0.5f * ey, 1e-3f);

    hero->Input().MoveInput = {1, 0};
    world.RunFor(3.0f);
    ASSERT_GT(hero->Position().x, 20.0f);
    EXPECT_NEAR(hero->Center().x - Rig().x, -0.2f * ex, 1e-2f) << "at the back of the band";
    EXPECT_NEAR(Rig().y - hero->Center().y, 0.5f * ey, 1e-3f);

    hero->Input().MoveInput = {0, 0};
    world.RunFor(1.0f);
    const Vector3 stopped = Rig();
    world.Step(20);
    EXPECT_NEAR((Rig() - stopped).Magnitude(), 0.0f, 1e-3f) << "holds when it stops";
}

TEST_F(CharacterCamera, AJumpInsideTheSnapBandKeepsTheCameraHeightOnlyWhenSnapping) {
    Floor();
    const auto hero = FollowedHero({0, 0});
    const struct {
        bool snap;
        bool holds;  // else the camera's centre follows the character's in the air
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        record->snapGround = c.snap;
        world.Step(30);
        ASSERT_TRUE(hero->OnGroundStanding()) << c.snap;
        const float groundRig = Rig().y;
        const float groundCenter = hero->Center().y;
        float apex = 0.0f, off = 0.0f;
        int airFrames = 0;
        for (int frame = 0; frame < 150; ++frame) {
            hero->Input().Jump.SetValue(frame < 10);
            world.Step();
            if (hero->OnGroundStanding()) {
                if (airFrames > 0) break;
                continue;
            }
            ++airFrames;
            apex = std::max(apex, hero->Center().y - groundCenter);
            off = std::max(off, std::fabs(Rig().y - (c.holds ? groundRig : hero->Center().y)));
        }
        ASSERT_GT(airFrames, 10) << c.snap;
        EXPECT_GT(apex, 0.5f) << "a real jump";
        EXPECT_LT(off, 1e-3f) << c.snap;
        EXPECT_FALSE(camera->SeperatedFromGround()) << c.snap;
        ASSERT_TRUE(hero->OnGroundStanding()) << "landed";
        EXPECT_NEAR(Rig().y - hero->Center().y, 0.5f * ey, 1e-3f) << c.snap;
    }
}

TEST_F(CharacterCamera, AFallOffALedgeHoldsTheHeightUntilTheBandIsLeftThenFollowsUntilLanding) {
    Floor();
    Block({-24, 9.5f}, {52, 1});  // a ledge 10 high ending at x = 2
    const auto hero = FollowedHero({0, 10});
    ASSERT_TRUE(hero->OnGroundStanding());
    hero->Input().MoveInput = {1, 0};
    float lastGroundRig = Rig().y, heldDrop = 0.0f;
    int heldFrames = 0, followedFrames = 0;
    for (int frame = 0; frame < 300; ++frame) {
        world.Step();
        const float center = hero->Center().y;
        if (hero->OnGroundStanding()) {
            if (followedFrames > 0) break;
            lastGroundRig = Rig().y;
        } else if (!camera->SeperatedFromGround()) {
            ++heldFrames;
            EXPECT_NEAR(Rig().y, lastGroundRig, 1e-3f) << "held in the band, frame " << frame;
            heldDrop = std::max(heldDrop, lastGroundRig - 0.5f * ey - center);
        } else {
            ++followedFrames;
            EXPECT_NEAR(Rig().y, center, 1e-3f) << "separated, frame " << frame;
        }
    }
    ASSERT_GT(heldFrames, 0);
    ASSERT_GT(followedFrames, 0);
    // The band ends 0.7 half heights below the camera, 0.2 below where the character stood.
    EXPECT_LE(heldDrop, 0.2f * ey + 1e-3f);
    EXPECT_GT(heldDrop, 0.2f * ey - 0.5f) << "held until close to the band's edge";
    ASSERT_TRUE(hero->OnGroundStanding()) << "landed on the floor";
    EXPECT_LT(hero->Position().y, 0.1f);
    EXPECT_FALSE(camera->SeperatedFromGround()) << "landing ends the separation";
    EXPECT_NEAR(Rig().y - hero->Center().y, 0.5f * ey, 1e-3f);
}

}  // namespace
