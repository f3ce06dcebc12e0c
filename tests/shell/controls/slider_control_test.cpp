/*
 * Checks how a slider turns a touch position into a value, in relative and absolute mode, and how
 * that value poses an animator. The expected numbers fit one rule: the ratio is 0.5 plus the
 * distance from the start ratio, and the value is twice the ratio less 1, held at 1 from above.
 * Relative mode takes the start ratio from the touch-down point, while absolute mode leaves it at
 * 0. UpdateRatio enters the same path directly, without a touch.
 */
#include "shell/controls/slider_control.h"

#include <gtest/gtest.h>

#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "tests/shell/controls/touch_fixture.h"

namespace controls_test {
namespace {

class SliderControlTest : public TouchTest {
protected:
    SliderControlTest() {
        // A track 1000 wide from x 12: ratio r lies at x 12 + 1000 r.
        slider = Control<SliderControl>("Slider", 12, 500, 1000, 100);
        // The slider measures against its own box, so the track's width is the 1000 pixels that At
        // assumes.
        slider->limits = slider->GetGameObject()->GetComponent<engine::RectTransform>();
        slider->group = slider->GetGameObject()->AddComponent<engine::CanvasGroup>();
    }
    // y 550 is the middle of the box's 500 to 600, so the touches land on the control.
    static Vector2 At(float ratio) { return {12 + 1000 * ratio, 550}; }

    Ref<SliderControl> slider;
};

TEST_F(SliderControlTest, RelativeModeCentresOnTheTouchDownPoint) {
    slider->offsetRelativeToTouchDown = true;
    const struct {
        float to, value;
    } cases[] = {{0.8f, 1.0f}, {0.55f, 0.5f}, {0.3f, 0.0f}, {0.05f, -0.5f}, {0.0f, -0.6f}};
    // One slider serves all the cases, so each release must bring it back to 0 for the next press
    // to start clean. Pressed at 0.3 and moved to 0.55, it reads 2 * (0.55 - 0.3) = 0.5.
    for (const auto& c : cases) {
        Down(0, At(0.3f));
        EXPECT_EQ(slider->Value(), 0.0f) << "a press leaves the value";
        Move(0, At(c.to));
        EXPECT_NEAR(slider->Value(), c.value, 1e-4f) << c.to;
        Up(0);
        EXPECT_EQ(slider->Value(), 0.0f) << "release goes back to 0";
    }
}

TEST_F(SliderControlTest, AbsoluteModeReadsTheTrackFromItsStartRatio) {
    // The start ratio stays 0 outside relative mode, so the first half of the track spans 0..1.
    const struct {
        float at, value;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {0.9f, 1.0f}};
    for (const auto& c : cases) {
        // The press alone sets the value here, unlike in relative mode: 0.25 gives 2 * 0.25 = 0.5,
        // and 0.9 would give 1.8 but is held at 1.
        Down(0, At(c.at));
        EXPECT_NEAR(slider->Value(), c.value, 1e-4f) << c.at;
        Up(0);
    }
    // A ratio of 0.25 is 0.5 below the centre in value: 2 * 0.25 - 1 = -0.5.
    slider->UpdateRatio(0.25f);
    EXPECT_NEAR(slider->Value(), -0.5f, 1e-6f);
}

TEST_F(SliderControlTest, OneFingerHoldsItAndSwitchingOffReleases) {
    slider->offsetRelativeToTouchDown = true;
    Down(0, At(0.3f));
    Down(1, At(0.9f));
    Move(1, At(0.1f));
    EXPECT_EQ(slider->Value(), 0.0f) << "a second finger is ignored";
    Up(1);
    EXPECT_TRUE(slider->Pressed());
    // Brings the value to 0.5 first, so that the 0 after switching off shows a real reset.
    Move(0, At(0.55f));
    slider->SetEnabled(false);
    EXPECT_FALSE(slider->Pressed());
    EXPECT_EQ(slider->Value(), 0.0f);
}

TEST_F(SliderControlTest, TheValuePosesTheAnimatorState) {
    auto animator = slider->GetGameObject()->AddComponent<engine::Animator>();
    auto controller = engine::AnimatorController::Create("slider");
    engine::AnimatorControllerLayer layer;
    layer.name = "Base Layer";
    // Progress comes second, so finding it current later means that the slider chose it, not that
    // the layer rested in its first state.
    for (const char* name : {"Idle", "Progress"}) {
        engine::AnimatorState state;
        state.name = name;
        state.length = 2;
        layer.states.push_back(state);
    }
    controller->AddLayer(layer);
    animator->SetRuntimeAnimatorController(controller);
    slider->animator = animator;
    slider->dragProgressAnimation = engine::Animator::StringToHash("Progress");
    slider->UpdateRatio(0.75f);  // Value 0.5: normalized time 0.75
    const engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.ShortNameHash(), slider->dragProgressAnimation);
    EXPECT_NEAR(info.NormalizedTime(), 0.75f, 1e-5f);
    // A clip of length 2 playing at normal speed would move on by 3 / 60 / 2 = 0.025 in this time,
    // far beyond the tolerance.
    world.Step(3);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).NormalizedTime(), 0.75f, 1e-5f)
        << "the pose holds while frames pass";
    EXPECT_EQ(animator->Speed(), 0.0f);
}

}  // namespace
}  // namespace controls_test
