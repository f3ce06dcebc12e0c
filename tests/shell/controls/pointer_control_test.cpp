/*
 * Drives on-screen pads with injected touches and checks what they report frame by frame. The
 * fixture's touch calls inject one event and then step the world, so a pad has already reacted
 * when the next line reads it. The pads fill the screen from its bottom-left corner, which makes
 * their local positions equal to the touched pixels. The swipe test reads a value smoothed once
 * per frame, so its expected numbers depend on the exact count of steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "shell/controls/single_pointer_control.h"
#include "shell/controls/swipe_navigation_control.h"
#include "tests/shell/controls/touch_fixture.h"

namespace controls_test {
namespace {

/// Logs, in its Update, the frames in which the pad reads as just pressed or just released.
class EdgeProbe : public engine::Behaviour {
public:
    // Must be set before the world's next step, because Update dereferences it without a check.
    Ref<PointerControl> pad;
    std::vector<std::string> log;
    void Update() override {
        // The two checks are independent, so a frame that read as both edges would log both,
        // "down" first.
        if (pad->IsDown()) log.push_back("down");
        if (pad->IsUp()) log.push_back("up");
    }
};

class PointerControlTest : public TouchTest {
protected:
    /// A control covering the screen from its bottom-left corner, with a visual and a group.
    template <class T>
    Ref<T> Make() {
        auto control = Control<T>("Pad", 0, 0, 1024, 2048);
        control->group = control->GetGameObject()->template AddComponent<engine::CanvasGroup>();
        auto visual = Box("Visual", 0, 0, 10, 10, control->GetTransform());
        control->visual = visual;
        // Starting hidden lets a test see that the press itself turns the visual on.
        visual->GetGameObject()->SetActive(false);  // as the control's wake-up leaves it
        return control;
    }
};

TEST_F(PointerControlTest, APadIsHeldByItsFirstFingerAlone) {
    auto pad = Make<SinglePointerControl>();
    auto probe = engine::GameObject::Create("Probe")->AddComponent<EdgeProbe>();
    probe->pad = pad;
    EXPECT_FALSE(pad->Pressed());
    Down(0, {100, 200});
    EXPECT_TRUE(pad->VisualEnabled()) << "the visual shows under the press";
    Down(1, {600, 600});
    Move(1, {700, 600});
    ExpectNear(pad->PointerPosition(), {100, 200}, "a second finger is ignored");
    Up(1);
    EXPECT_TRUE(pad->Pressed()) << "lifting the second finger does not release the pad";
    Move(0, {150, 260});
    ExpectNear(pad->PointerPosition(), {150, 260}, "pointer");
    ExpectNear(pad->PressPosition(), {100, 200}, "press");
    const engine::Vector3 v = pad->visual->LocalPosition();
    ExpectNear({v.x, v.y}, {150, 260}, "visual");
    Up(0);
    EXPECT_FALSE(pad->VisualEnabled());
    ExpectNear(pad->PointerPosition(), {150, 260}, "after release, the last position");
    ExpectNear(pad->PressPosition(), {100, 200}, "after release, the last press");
    // Gives the probe one more Update after the release; the "down" edge has had the whole gesture
    // in which to repeat wrongly.
    world.Step();
    EXPECT_EQ(probe->log, (std::vector<std::string>{"down", "up"})) << "each holds for one frame";
}

TEST_F(PointerControlTest, SwitchingThePadOffReleasesItAndLetsPressesThrough) {
    auto pad = Make<SinglePointerControl>();
    Down(0, {100, 200});
    // No frame is stepped before the checks below, so the release and the change to the group must
    // happen inside this call.
    pad->SetEnabled(false);
    EXPECT_FALSE(pad->Enabled());
    EXPECT_FALSE(pad->Pressed());
    EXPECT_FALSE(pad->group->BlocksRaycasts());
    // Lifts the finger that was still down when the pad was switched off, so that the next Down is
    // a fresh press.
    Up(0);
    Down(0, {100, 200});
    EXPECT_FALSE(pad->Pressed()) << "a pad switched off takes no press";
    Up(0);
    pad->SetEnabled(true);
    Down(0, {100, 200});
    EXPECT_TRUE(pad->Pressed());
    pad->Release();
    EXPECT_FALSE(pad->Pressed()) << "released without an event";
    // Finger 0 is still on the screen here, since Release ended the pad's hold without a touch-up.
    Move(0, {300, 300});
    ExpectNear(pad->PointerPosition(), {100, 200}, "a released finger no longer moves it");
}

TEST_F(PointerControlTest, PointerRaysGoThroughTheCanvasCameraOrTheMainOne) {
    auto cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto camera = cameraObject->AddComponent<engine::Camera>();
    auto pad = Make<SinglePointerControl>();
    EXPECT_TRUE(pad->Camera() == camera);
    // Half of 1024 x 2048, so the ray leaves along the forward axis of a camera that was never
    // rotated: z is 1.
    Down(0, {512, 1024});
    const engine::Ray ray = pad->PointerRay();
    EXPECT_NEAR(ray.direction.z, 1, 1e-5f) << "through the middle of the screen";
    EXPECT_NEAR(pad->PressPointerRay().direction.z, 1, 1e-5f);
}

TEST_F(PointerControlTest, TheSwipePadSmoothsTowardsMovementOrTheEdgePush) {
    auto swipe = Make<SwipeNavigationControl>();
    swipe->swipeArea = Box("Area", 100, 100, 824, 1848);  // x 100..924, y 100..1948
    // x 1000 lies past 924, so the target is +5: the first frame gives 0 + (5 - 0) * 0.2 = 1.0 and
    // the next 1.0 + (5 - 1.0) * 0.2 = 1.8. y 1000 is inside the area and adds nothing.
    Down(0, {1000, 1000});                                // beyond the right edge
    // 20 % of the way to +5 each 1/60 s.
    EXPECT_NEAR(swipe->Input().x, 1.0f, 1e-4f);
    EXPECT_NEAR(swipe->Input().y, 0.0f, 1e-6f);
    world.Step();
    EXPECT_NEAR(swipe->Input().x, 1.8f, 1e-4f);
    Up(0);
    EXPECT_EQ(swipe->Input(), Vector2(0, 0)) << "released: zero at once";

    Down(0, {500, 1000});
    EXPECT_EQ(swipe->Input(), Vector2(0, 0)) << "the first frame of a press has not moved";
    Move(0, {500, 1040});  // 40 pixels in a frame, times the sensitivity 0.1
    // The target is 40 * 0.1 = 4, and a fifth of the way there from 0 is 0.8.
    EXPECT_NEAR(swipe->Input().y, 0.8f, 1e-4f);
    world.Step();
    // Without movement the target falls to 0, leaving 0.8 - 0.8 * 0.2 = 0.64.
    EXPECT_NEAR(swipe->Input().y, 0.64f, 1e-4f) << "holding still decays";
    Move(0, {500, 50});  // below the bottom edge
    // The edge push replaces the movement: the jump of -990 pixels would give a target of -99, but
    // the result, -0.488, heads for -5.
    EXPECT_NEAR(swipe->Input().y, 0.64f + (-5.0f - 0.64f) * 0.2f, 1e-4f);
}

}  // namespace
}  // namespace controls_test
