/*
 * Drives the joystick with simulated fingers and checks its axis, its moving origin, its release
 * event and when its visuals show. Most cases use a stick built in code that covers the screen, so
 * finger positions can be compared directly with its local positions. The last case loads the
 * stick from the game's own template and has to allow for the canvas scale.
 */
#include "shell/controls/joystick.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "tests/shell/controls/touch_fixture.h"

namespace controls_test {
namespace {

class JoystickTest : public TouchTest {
protected:
    JoystickTest() {
        // Covers the screen, so its local space is screen pixels.
        joystick = Control<Joystick>("Joystick", 0, 0, 1024, 2048);
        // A finger is at full deflection 100 away from the origin but drags the origin along only
        // beyond 150, so in between the axis stays at length 1.
        joystick->radius = 100;
        joystick->followFingerRadius = 150;
        joystick->backgroundVisual = Box("Ring", 0, 0, 10, 10, joystick->GetTransform());
        joystick->thumbVisual = Box("Knob", 0, 0, 10, 10, joystick->GetTransform());
        joystick->OnRelease += [this](bool dragged) { releases.push_back(dragged); };
        joystick->UpdateVisibility();  // as when a template wakes it with its visuals set
    }

    Vector2 Local(const Ref<engine::RectTransform>& visual) const {
        const engine::Vector3 p = visual->LocalPosition();
        return {p.x, p.y};
    }
    bool Shown() const { return joystick->backgroundVisual->GetGameObject()->ActiveSelf(); }

    Ref<Joystick> joystick;
    std::vector<bool> releases;
};

TEST_F(JoystickTest, TheAxisFollowsTheDragAndTheOriginTrailsAFarFinger) {
    Down(0, {500, 500});
    ExpectNear(joystick->LocalOrigin(), {500, 500}, "the press sets the origin");
    // For the second step the finger is 200 from 500, so the origin moves 200 - 150 = 50 to 550
    // and the axis is capped at 1. The knob is placed at the new origin plus the axis of the step
    // before: 550 + 0.5 * 100 = 600.
    const struct {
        Vector2 finger, axis, origin, knob;
    } steps[] = {
        {{550, 500}, {0.5f, 0}, {500, 500}, {500, 500}},  // the knob shows the previous axis
        {{700, 500}, {1, 0}, {550, 500}, {600, 500}},     // 200 away: the origin moves 50 after it
        {{550, 500}, {1, 0}, {550, 500}, {600, 500}},     // exactly at the origin: nothing changes
        {{550, 425}, {0, -0.75f}, {550, 500}, {650, 500}},
        {{550, 400}, {0, -1}, {550, 500}, {550, 425}},
    };
    for (const auto& s : steps) {
        Move(0, s.finger);
        ExpectNear(joystick->Axis(), s.axis, "axis");
        // The origin carries over from step to step, so the rows only hold in this order.
        ExpectNear(joystick->LocalOrigin(), s.origin, "origin");
        ExpectNear(Local(joystick->thumbVisual), s.knob, "knob");
        ExpectNear(Local(joystick->backgroundVisual), s.origin, "ring");
    }
    EXPECT_TRUE(joystick->IsDragging());
    Up(0);
    ExpectNear(joystick->Axis(), {0, 0}, "released");
    EXPECT_FALSE(joystick->Pressed());
}

TEST_F(JoystickTest, ReleaseTellsWhetherThePressWasDragged) {
    // A press without a move reports false, and one moved by 20 pixels reports true.
    Down(0, {300, 300});
    Up(0);
    Down(0, {300, 300});
    Move(0, {320, 300});
    Up(0);
    EXPECT_EQ(releases, (std::vector<bool>{false, true}));
    EXPECT_FALSE(joystick->IsDragging());
}

TEST_F(JoystickTest, OnlyTheFingerThatPressedMovesOrReleasesTheStick) {
    Down(0, {300, 300});
    Down(1, {800, 800});
    Move(1, {900, 800});
    ExpectNear(joystick->Axis(), {0, 0}, "another finger's drag");
    ExpectNear(joystick->LocalOrigin(), {300, 300}, "another finger's press");
    Up(1);
    EXPECT_TRUE(joystick->Pressed()) << "another finger lifting does not release the stick";
    // The first finger still steers after the second has come and gone: 50 up out of a radius of
    // 100 gives 0.5. The second finger's lift also raised no release event.
    Move(0, {300, 350});
    ExpectNear(joystick->Axis(), {0, 0.5f});
    Up(0);
    EXPECT_FALSE(joystick->Pressed());
    EXPECT_EQ(releases, (std::vector<bool>{true}));
}

TEST_F(JoystickTest, VisualsShowWhilePressedOrRestWhereTheTemplatePutsThem) {
    EXPECT_FALSE(Shown()) << "hidden at rest";
    Down(0, {300, 300});
    EXPECT_TRUE(Shown());
    joystick->SetVisualsEnabled(false);
    EXPECT_FALSE(Shown()) << "switched off while pressed";
    joystick->SetVisualsEnabled(true);
    Up(0);
    EXPECT_FALSE(Shown());

    joystick->visibleWhileResting = true;
    joystick->visualsRestPosition = {40, 60};
    // The fields above are set directly, so the visuals only follow after this call.
    joystick->UpdateVisibility();
    EXPECT_TRUE(Shown()) << "visible while resting";
    ExpectNear(joystick->backgroundVisual->AnchoredPosition(), {40, 60}, "ring at rest");
    Down(0, {300, 300});
    Move(0, {350, 300});
    // While pressed, the ring leaves its rest position for the origin; lifting the finger puts
    // both visuals back.
    ExpectNear(Local(joystick->backgroundVisual), {300, 300}, "ring under the press");
    Up(0);
    EXPECT_TRUE(Shown());
    ExpectNear(joystick->thumbVisual->AnchoredPosition(), {40, 60}, "knob back at rest");
}

TEST_F(JoystickTest, TheOriginRayStartsAtTheOriginWithoutACamera) {
    Down(0, {300, 400});
    const engine::Ray ray = joystick->WorldOriginRay();
    EXPECT_NEAR(ray.origin.x, 300, 1e-3f);
    EXPECT_NEAR(ray.origin.y, 400, 1e-3f);
    // The ray starts at the origin's pixel position and points straight along negative z.
    EXPECT_NEAR(ray.direction.z, -1, 1e-6f);
    EXPECT_NEAR(joystick->VisualCenter().x, 300, 1e-3f);
}

TEST_F(TouchTest, TheAuthoredJoystickSteersFromItsRestingPlace) {
    engine::AssetDatabase::SetContentRoot(GAME_CONTENT_DIR);
    auto controls = engine::Instantiate(
        engine::AssetDatabase::Load<engine::Canvas>("templates/controls/touch_controls"));
    ASSERT_TRUE(controls);
    world.Step();  // the scaler sizes the canvas
    auto joystick = controls->GetGameObject()->GetComponentInChildren<Joystick>();
    ASSERT_TRUE(joystick);
    EXPECT_TRUE(joystick->backgroundVisual->GetGameObject()->ActiveSelf()) << "visible at rest";
    Down(0, {512, 400});
    Move(0, {572, 400});
    // The finger moves 60 screen pixels, but the radius is in canvas units. At a scale of 2 the
    // move would be 30 units, and the axis 30 / radius.
    const float units = 60.0f / controls->ScaleFactor();
    ExpectNear(joystick->Axis(), {units / joystick->radius, 0}, "axis");
    Up(0);
    ExpectNear(joystick->backgroundVisual->AnchoredPosition(), joystick->visualsRestPosition,
               "rest");
}

}  // namespace
}  // namespace controls_test
