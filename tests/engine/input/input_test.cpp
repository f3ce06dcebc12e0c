/*
 * Checks how injected device events turn into the input state that a frame sees. InputInjector
 * only queues events; the input phase of a world step applies them, and Input is read after it.
 * The queue keeps its order, and an event that would hide an earlier one, such as a release in the
 * same frame as its press, waits for the next frame together with those behind it. The queue and
 * the state are static, so tests reset them. A last test covers the screen's size, orientation and
 * safe area.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/core/screen.h"
#include "engine/core/test_world.h"

using engine::Input;
using engine::InputInjector;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;

namespace {

// Clears the static input state on both sides of a test, so that neither held keys nor queued
// events pass from one test to the next.
struct InputWorld : engine::TestWorld {
    InputWorld() { InputInjector::Reset(); }
    ~InputWorld() { InputInjector::Reset(); }
};

}  // namespace

TEST(Input, DownAndUpFlagsHoldForExactlyOneFrame) {
    // Function pointers let the key and the mouse button go through the same frame-by-frame check;
    // the lambdas convert to them because they capture nothing.
    struct Device {
        const char* name;
        void (*press)();
        void (*release)();
        bool (*held)();
        bool (*down)();
        bool (*up)();
    };
    const Device devices[] = {
        {"key", [] { InputInjector::KeyDown(KeyCode::Space); },
         [] { InputInjector::KeyUp(KeyCode::Space); }, [] { return Input::GetKey(KeyCode::Space); },
         [] { return Input::GetKeyDown(KeyCode::Space); },
         [] { return Input::GetKeyUp(KeyCode::Space); }},
        {"mouse", [] { InputInjector::MouseDown(1); }, [] { InputInjector::MouseUp(1); },
         [] { return Input::GetMouseButton(1); }, [] { return Input::GetMouseButtonDown(1); },
         [] { return Input::GetMouseButtonUp(1); }},
    };
    for (const auto& d : devices) {
        InputWorld world;
        d.press();
        EXPECT_FALSE(d.held()) << d.name << ": nothing changes before the input phase";
        world.Step();
        EXPECT_TRUE(d.held() && d.down() && !d.up()) << d.name;
        // AnyKey counts mouse buttons as well, since this check also runs for the mouse row.
        EXPECT_TRUE(Input::AnyKey() && Input::AnyKeyDown()) << d.name;
        world.Step();
        EXPECT_TRUE(d.held() && !d.down()) << d.name;
        EXPECT_FALSE(Input::AnyKeyDown()) << d.name;
        d.release();
        world.Step();
        EXPECT_TRUE(!d.held() && d.up()) << d.name;
        world.Step();
        EXPECT_FALSE(d.up() || Input::AnyKey()) << d.name;
    }
}

TEST(Input, PressAndReleaseInOneFrameAreSpreadOverTwoFrames) {
    InputWorld world;
    InputInjector::KeyDown(KeyCode::A);
    InputInjector::KeyUp(KeyCode::A);
    InputInjector::KeyDown(KeyCode::B);
    world.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    // B's press is held back although it does not clash with A, because it was queued behind A's
    // release. The next step applies both.
    EXPECT_FALSE(Input::GetKey(KeyCode::B)) << "later events keep their order";
    EXPECT_EQ(InputInjector::PendingCount(), 2);
    world.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::B));
    EXPECT_EQ(InputInjector::PendingCount(), 0);
}

TEST(Input, TouchGoesThroughItsPhasesWithDeltas) {
    InputWorld world;
    InputInjector::TouchDown(7, {100, 200});
    world.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 200));
    world.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    InputInjector::TouchMove(7, {110, 190});
    InputInjector::TouchMove(7, {130, 180});
    world.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta runs from the position of the last frame: (10, -10) for the first move plus (20,
    // -10) for the second.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, -20)) << "moves of one frame add up";
    EXPECT_EQ(Input::GetTouch(0).startPosition, Vector2(100, 200));
    InputInjector::TouchUp(7);
    world.Step();
    // A lifted touch stays listed for one more frame at its last position, which lets a reader see
    // that it ended.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(130, 180));
    world.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_THROW(Input::GetTouch(0), engine::IndexOutOfRangeException);
}

TEST(Input, SecondFingersAndQuickRepeatTaps) {
    InputWorld world;
    InputInjector::TouchDown(0, {10, 10});
    InputInjector::TouchDown(1, {500, 500});
    world.Step();
    EXPECT_EQ(Input::TouchCount(), 2);
    Input::SetMultiTouchEnabled(false);
    // Turning multi-touch off hides the second finger but does not end it: it can still be lifted
    // after the setting is turned on again.
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    Input::SetMultiTouchEnabled(true);
    // Finger 1 goes up a step before finger 0, which makes (10, 10) the place of the last ended
    // touch. The tap at (20, 20) is near that, but far from (500, 500).
    InputInjector::TouchUp(1);
    world.Step();
    InputInjector::TouchUp(0);
    world.Step(2);
    InputInjector::TouchDown(0, {20, 20});  // near the last touch that ended, and soon after it
    world.Step();
    EXPECT_EQ(Input::GetTouch(0).tapCount, 2);
    InputInjector::TouchUp(0);
    // Lets a second pass, which is too long for the next touch to count as a repeat, so its tap
    // count starts again at 1.
    world.RunFor(1.0f);
    InputInjector::TouchDown(0, {20, 20});
    world.Step();
    EXPECT_EQ(Input::GetTouch(0).tapCount, 1);
}

TEST(Input, MisuseIsRefusedWithAClearError) {
    InputWorld world;
    InputInjector::TouchDown(1, {0, 0});
    InputInjector::KeyDown(KeyCode::Return);
    // No step has run yet, so the injector must judge a call by the events already queued and not
    // just by the state applied so far.
    EXPECT_THROW(InputInjector::TouchDown(1, {5, 5}), engine::InvalidOperationException);
    EXPECT_THROW(InputInjector::TouchMove(2, {5, 5}), engine::InvalidOperationException);
    EXPECT_THROW(InputInjector::TouchUp(2), engine::InvalidOperationException);
    EXPECT_THROW(InputInjector::KeyDown(KeyCode::Return), engine::InvalidOperationException);
    EXPECT_THROW(InputInjector::MouseUp(0), engine::InvalidOperationException);
    // The valid mouse buttons are 0 to 2.
    EXPECT_THROW(InputInjector::MouseDown(3), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(Input::GetMouseButton(-1), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(Input::GetKey(static_cast<KeyCode>(4096)), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(InputInjector::KeyDown(KeyCode::None), engine::ArgumentOutOfRangeException);
    // None can be queried and is simply not held, whereas injecting it is an error.
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
    EXPECT_EQ(InputInjector::PendingCount(), 2) << "refused calls queue nothing";
}

TEST(Input, MouseScrollAndTypedTextLastOneFrame) {
    InputWorld world;
    InputInjector::MouseMove({40, 50});
    InputInjector::MouseScroll({0, 1});
    InputInjector::MouseScroll({0, 2});
    InputInjector::TypeText("ab");
    world.Step();
    EXPECT_EQ(Input::MousePosition(), engine::Vector3(40, 50, 0));
    // Scrolls within one frame add up: 1 and 2 give 3.
    EXPECT_EQ(Input::MouseScrollDelta(), Vector2(0, 3));
    EXPECT_EQ(Input::InputString(), "ab");
    world.Step();
    EXPECT_EQ(Input::MouseScrollDelta(), Vector2::Zero);
    EXPECT_EQ(Input::InputString(), "");
    EXPECT_EQ(Input::MousePosition(), engine::Vector3(40, 50, 0))
        << "the pointer stays where it was";
}

TEST(Input, AMouseMoveAfterAPressWaitsSoThePressHappensWhereTheMouseWas) {
    InputWorld world;
    InputInjector::MouseMove({10, 10});
    InputInjector::MouseDown(0);
    // Applying this move in the first frame would put the press at (90, 90). The move before the
    // press does not have to wait.
    InputInjector::MouseMove({90, 90});
    world.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), engine::Vector3(10, 10, 0));
    world.Step();
    EXPECT_EQ(Input::MousePosition(), engine::Vector3(90, 90, 0));
}

TEST(Input, ANewWorldStartsWithNothingHeld) {
    {
        InputWorld world;
        InputInjector::KeyDown(KeyCode::LeftShift);
        InputInjector::TouchDown(0, {1, 1});
        world.Step(3);
        ASSERT_TRUE(Input::GetKey(KeyCode::LeftShift));
    }
    // The InputWorld above is gone by now, and its destructor has reset the input.
    engine::TestWorld plain;  // a world that does not reset input itself
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftShift));
    EXPECT_EQ(Input::TouchCount(), 0);
    InputInjector::TouchDown(0, {2, 2});  // not "already down"
    plain.Step();
    EXPECT_EQ(Input::TouchCount(), 1);
    // Needed because a plain world leaves the finger held for whichever test runs next.
    InputInjector::Reset();
}

TEST(Screen, ResolutionOrientationAndSafeArea) {
    engine::Screen::Reset();
    EXPECT_EQ(engine::Screen::Width(), 1080);
    EXPECT_EQ(engine::Screen::Height(), 1920);
    EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::Portrait);
    // Reaches past the left and right edges of the 1080 wide screen, so x is cut to 0 and the
    // width to 1080. The vertical span, 100 to 1800, fits and stays.
    engine::Screen::SetSafeArea({-10, 100, 2000, 1700});
    EXPECT_EQ(engine::Screen::SafeArea(), engine::Rect(0, 100, 1080, 1700));
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(engine::Screen::Width(), 1920);
    EXPECT_EQ(engine::Screen::Height(), 1080);
    // Turning the screen swaps width and height and drops the custom safe area in favour of the
    // full screen.
    EXPECT_EQ(engine::Screen::SafeArea(), engine::Rect(0, 0, 1920, 1080));
    // Going from one landscape side to the other does not swap the sides again.
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeRight);
    EXPECT_EQ(engine::Screen::Width(), 1920);
    EXPECT_THROW(engine::Screen::SetResolution(0, 100), engine::ArgumentException);
    EXPECT_THROW(engine::Screen::SetDpi(-1), engine::ArgumentException);
    engine::Screen::Reset();
}
