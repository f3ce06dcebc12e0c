/*
 * Injected touches, typed text and key presses drive a toggle group, a slider and an input field,
 * whose state and callbacks are then checked. Each test builds its own UIWorld, which resets input
 * and screen on entry and exit, and adds an event system and an overlay canvas before the widgets.
 * Injected input is followed by a Step of the world before its effect is checked, while the effect
 * of a direct setter call is checked at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui_world.h"

using engine::InputInjector;
using engine::Vector2;

// The three boxes cover x from 0 to 90, 100 to 190 and 200 to 290, so the touch at x = 150 lands
// on toggle 1. The log expects "0-" before "1+": the group's old toggle reports going off before
// the new one reports going on.
TEST(Toggle, ClicksFlipItAndAGroupKeepsOneOn) {
    ui_test::UIWorld world;
    world.Events();
    auto canvas = world.OverlayCanvas();
    auto groupObject = engine::CreateUIObject("group", canvas->GetGameObject()->GetTransform());
    auto group = groupObject->GetGameObject()->AddComponent<engine::ToggleGroup>();
    std::vector<engine::Ref<engine::Toggle>> toggles;
    std::vector<std::string> log;
    for (int i = 0; i < 3; ++i) {
        auto image = ui_test::UIWorld::ImageBox("t" + std::to_string(i),
                                                canvas->GetGameObject()->GetTransform(),
                                                100.0f * static_cast<float>(i), 0, 90, 90);
        auto toggle = image->GetGameObject()->AddComponent<engine::Toggle>();
        toggle->onValueChanged +=
            [&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); };
        toggle->SetGroup(group);
        toggles.push_back(toggle);
    }
    // Turned on silently, so the log still starts empty and holds just the two entries caused by
    // the click.
    toggles[0]->SetIsOnWithoutNotify(true);
    InputInjector::TouchDown(0, {150, 50});
    world.Step();
    InputInjector::TouchUp(0);
    world.Step();
    EXPECT_TRUE(toggles[1]->IsOn());
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_EQ(log, (std::vector<std::string>{"0-", "1+"}));
    log.clear();
    toggles[1]->SetIsOn(false);
    EXPECT_TRUE(toggles[1]->IsOn()) << "the last one on stays on";
    // With switching off allowed, the same call that was refused above now succeeds and leaves the
    // group with none on.
    group->SetAllowSwitchOff(true);
    toggles[1]->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());
}

// The track starts at x = 100 and is 400 wide, so a pointer at x gives (x - 100) / 400 of the
// range. For x = 200 that is 0.25, or 2.5 out of 10.
TEST(Slider, PressingAndDraggingAlongTheTrackSetsTheValue) {
    ui_test::UIWorld world;
    world.Events();
    auto canvas = world.OverlayCanvas();
    auto track = ui_test::UIWorld::ImageBox("track", canvas->GetGameObject()->GetTransform(), 100,
                                            100, 400, 50);
    auto slider = track->GetGameObject()->AddComponent<engine::Slider>();
    auto fill = engine::CreateUIObject("fill", track->GetTransform());
    slider->SetFillRect(fill);
    slider->SetMinValue(0);
    slider->SetMaxValue(10);
    std::vector<float> values;
    slider->onValueChanged += [&](float v) { values.push_back(v); };
    InputInjector::TouchDown(0, {200, 120});  // a quarter of the track
    world.Step();
    EXPECT_FLOAT_EQ(slider->Value(), 2.5f);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.25f) << "the fill follows";
    // (405 - 100) / 400 = 0.7625, hence 7.625. The pointer is now above the track, which ends at y
    // = 150, yet the drag goes on and x alone counts.
    InputInjector::TouchMove(0, {405, 300});  // no drag threshold on a slider
    world.Step();
    EXPECT_NEAR(slider->Value(), 7.625f, 1e-4f);
    InputInjector::TouchMove(0, {900, 300});
    world.Step();
    EXPECT_FLOAT_EQ(slider->Value(), 10.0f) << "clamped to the maximum";
    InputInjector::TouchUp(0);
    world.Step();
    slider->SetWholeNumbers(true);
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->Value(), 3.0f);
    // The value was 3, so the new maximum forces it to 2, and this change also reaches
    // onValueChanged.
    slider->SetMaxValue(2);
    EXPECT_FLOAT_EQ(slider->Value(), 2.0f) << "a lower maximum pulls the value down";
    EXPECT_EQ(values.back(), 2.0f);
    slider->SetDirection(engine::Slider::Direction::RightToLeft);
    EXPECT_FLOAT_EQ(fill->AnchorMin().x, 0.0f) << "value at the maximum fills the whole track";
}

TEST(InputField, TypesIntoTheFocusedFieldWithinItsLimitAndContentType) {
    ui_test::UIWorld world;
    world.Events();
    auto canvas = world.OverlayCanvas();
    auto box =
        ui_test::UIWorld::ImageBox("field", canvas->GetGameObject()->GetTransform(), 0, 0, 300, 60);
    auto field = box->GetGameObject()->AddComponent<engine::InputField>();
    auto label = engine::CreateUIObject("label", box->GetTransform())
                     ->GetGameObject()
                     ->AddComponent<engine::Text>();
    // The label lies under the field's box as a child; taking it out of raycasts leaves the box as
    // the target of the touch.
    label->SetRaycastTarget(false);
    field->SetTextComponent(label);
    field->SetContentType(engine::InputField::ContentType::Pin);
    field->SetCharacterLimit(4);
    std::vector<std::string> ended;
    field->onEndEdit += [&](std::string s) { ended.push_back(s); };

    // Text typed without focus is lost, not queued: the field later holds "1234", with no leading
    // "12" from here.
    InputInjector::TypeText("12");
    world.Step();
    EXPECT_EQ(field->GetText(), "") << "not focused yet";
    InputInjector::TouchDown(0, {10, 10});
    world.Step();
    InputInjector::TouchUp(0);
    world.Step();
    EXPECT_TRUE(field->IsFocused());
    // The Pin type drops the "a", then 1, 2, 3 and 4 fill the limit of four and the 5 is refused.
    // The label shows one star per character.
    InputInjector::TypeText("1a2345");
    world.Step();
    EXPECT_EQ(field->GetText(), "1234") << "letters dropped, cut at the limit";
    EXPECT_EQ(label->GetText(), "****");
    // Two backspaces turn 1234 into 12, the 9 makes 129, and the newline ends the edit, which
    // drops the focus and raises onEndEdit once.
    InputInjector::TypeText("\b\b9\n");
    world.Step();
    EXPECT_EQ(field->GetText(), "129");
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"129"}));

    field->SetContentType(engine::InputField::ContentType::Standard);
    field->SetCharacterLimit(3);
    field->SetText("h\xC3\xA9llo");  // a two-byte character is one character
    EXPECT_EQ(field->GetText(), "h\xC3\xA9l");
    field->ActivateInputField();
    // The backspaces remove the "l" and then both bytes of the accented letter, leaving "h". The
    // limit of three then lets in "x" and "y" but not "z".
    InputInjector::TypeText("\b\bxyz");
    world.Step();
    EXPECT_EQ(field->GetText(), "hxy");
    InputInjector::KeyDown(engine::KeyCode::Escape);
    world.Step();
    EXPECT_EQ(field->GetText(), "h\xC3\xA9l") << "escape restores the text from before the edit";
}
