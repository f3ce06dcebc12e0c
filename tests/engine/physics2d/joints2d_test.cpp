/*
 * Hangs bodies on hinge, fixed, slider and spring joints and checks where they settle, what load
 * the joint reports and what happens when it breaks or is disabled. Except for the spring, no
 * connected body is set, so the joints hold their body to the world at the place where it stands.
 * Gravity supplies the load, and enough steps are run for the motion to show or come to rest.
 */
#include "physics2d_fixture.h"

namespace physics2d_test {
namespace {

class Joints2D : public Physics2DTest {
protected:
    // Makes a half-unit box with a default dynamic body; its mass is 1 unless a test sets it.
    Ref<Rigidbody2D> Bob(const std::string& name, const Vector2& at) {
        auto go = Object(name, at);
        Box(go, {0.5f, 0.5f});
        return Body(go);
    }
};

TEST_F(Joints2D, AHingeSwingsAboutItsAnchorAndItsMotorTurnsIt) {
    auto bob = Bob("bob", {2, 0});
    auto hinge = bob->GetGameObject()->AddComponent<engine::HingeJoint2D>();
    hinge->SetAnchor({-2, 0});  // the world origin
    world.Step(30);
    const Vector2 p = bob->Position();
    EXPECT_NEAR(p.Magnitude(), 2.0f, 0.02f) << "stays on the circle";
    EXPECT_LT(p.y, -0.5f) << "swung down";

    // Removes the bob and its hinge so that the wheel is tested alone.
    engine::ResetEngine();
    auto wheel = Object("wheel", {0, 0});
    Box(wheel, {1, 1});
    auto wheelBody = Body(wheel);
    // Without gravity, and with the anchor left at the wheel's centre, the motor is the only thing
    // that acts, so the wheel must spin in place.
    wheelBody->SetGravityScale(0);
    auto motor = wheel->AddComponent<engine::HingeJoint2D>();
    motor->SetUseMotor(true);
    motor->SetMotor({90, 1000});
    world.Step(50);
    EXPECT_NEAR(wheelBody->AngularVelocity(), 90.0f, 1.0f)
        << "the motor turns the joint's own body";
    EXPECT_NEAR(motor->JointSpeed(), 90.0f, 1.0f);
    EXPECT_NEAR(wheelBody->Position().Magnitude(), 0.0f, 1e-3f);
}

// The angle counts from the starting pose. Gravity swings the bob to one end of the range, and the
// absolute value keeps the check independent of which sign that end has.
TEST_F(Joints2D, HingeLimitsStopTheSwing) {
    auto bob = Bob("bob", {2, 0});
    auto hinge = bob->GetGameObject()->AddComponent<engine::HingeJoint2D>();
    hinge->SetAnchor({-2, 0});
    hinge->SetUseLimits(true);
    hinge->SetLimits({-20, 20});
    world.Step(100);
    EXPECT_LE(std::fabs(hinge->JointAngle()), 21.0f);
    EXPECT_NEAR(std::fabs(hinge->JointAngle()), 20.0f, 1.5f) << "resting against a limit";
}

TEST_F(Joints2D, FixedSliderAndSpringJointsHoldAsConfigured) {
    auto held = Bob("held", {0, 0});
    auto fixed = held->GetGameObject()->AddComponent<engine::FixedJoint2D>();
    world.Step(30);
    EXPECT_NEAR(held->Position().y, 0.0f, 0.01f);
    EXPECT_NEAR(fixed->ReactionForce().y, 9.81f, 0.2f) << "it carries the body's weight";

    // Placed at x = 5, and the spring at x = 10, so the three setups share a world without
    // touching.
    auto slider = Bob("slider", {5, 0});
    auto slide = slider->GetGameObject()->AddComponent<engine::SliderJoint2D>();
    slide->SetAutoConfigureAngle(false);
    // At 90 degrees the line is vertical, so gravity pulls the body along it to the lower limit.
    slide->SetAngle(90);
    slide->SetUseLimits(true);
    slide->SetLimits({-1, 1});
    world.Step(60);
    EXPECT_NEAR(slider->Position().x, 5.0f, 0.01f) << "slides only along its line";
    EXPECT_NEAR(slider->Position().y, -1.0f, 0.02f) << "down to its limit";
    EXPECT_NEAR(slide->JointTranslation(), -1.0f, 0.02f);

    auto anchor = Bob("anchor", {10, 5});
    // Made static so that it holds its place while the weight hangs from it, 2 units below.
    anchor->SetBodyType(engine::RigidbodyType2D::Static);
    auto weight = Bob("weight", {10, 3});
    auto spring = weight->GetGameObject()->AddComponent<engine::SpringJoint2D>();
    spring->SetConnectedBody(anchor);
    // With frequency f the sag is g / (2 * pi * f)^2, here 9.81 / 158, or about 0.06. A damping
    // ratio of 1 lets it settle without swinging, well within the 4 s simulated.
    spring->SetFrequency(2);
    spring->SetDampingRatio(1);
    world.Step(200);
    EXPECT_NEAR(spring->Distance(), 2.0f, 1e-3f) << "the rest length was taken at creation";
    EXPECT_LT(weight->Position().y, 3.0f) << "the spring stretched under the weight";
    EXPECT_GT(weight->Position().y, 2.0f);
}

TEST_F(Joints2D, AJointBrokenByItsForceIsReportedAndDestroyed) {
    auto held = Bob("held", {0, 0});
    held->SetMass(3);
    auto fixed = held->GetGameObject()->AddComponent<engine::FixedJoint2D>();
    auto log = Listen(held->GetGameObject());
    // Ten steps under full load without a break show that it is the lowered limit, not the weight,
    // that ends the joint.
    world.Step(10);
    EXPECT_EQ(log->breaks, 0);
    fixed->SetBreakForce(20);  // the weight is about 29.4
    world.Step();
    EXPECT_EQ(calls.TakeChanges(), (Lines{"held: break joint"}));
    EXPECT_FALSE(fixed) << "destroyed at the end of the frame it broke in";
    world.Step(20);
    // Free fall for 0.4 s covers about 0.8, so passing -0.2 shows that nothing holds the body any
    // more.
    EXPECT_LT(held->Position().y, -0.2f);
    EXPECT_THROW(
        held->GetGameObject()->AddComponent<engine::HingeJoint2D>()->SetBreakForce(std::nanf("")),
        engine::ArgumentException);
}

TEST_F(Joints2D, DisablingAJointReleasesTheBody) {
    auto held = Bob("held", {0, 0});
    auto fixed = held->GetGameObject()->AddComponent<engine::FixedJoint2D>();
    world.Step(10);
    fixed->SetEnabled(false);
    // The force is read without another step, so disabling must clear it at once.
    EXPECT_TRUE(fixed->ReactionForce() == Vector2::Zero);
    world.Step(20);
    EXPECT_LT(held->Position().y, -0.2f);
    fixed->SetEnabled(true);
    // Taken at the moment of enabling. The body is falling at about 4 units per second, so the
    // joint has to stop it there and not pull it back to where it first hung.
    const float y = held->Position().y;
    world.Step(20);
    EXPECT_NEAR(held->Position().y, y, 0.02f) << "enabled again, it holds where the body is";
}

}  // namespace
}  // namespace physics2d_test
