// Touch, mouse and keyboard state as the game reads it each frame. The state changes only in
// the player loop's input phase, from events that InputInjector queued before it (tests, the
// runner); "down" and "up" flags hold for exactly that one frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/math/vector.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen during the current frame.
struct Touch {
    int32_t fingerId = 0;
    /// Pixels from the bottom-left corner of the screen.
    Vector2 position;
    /// Where the finger went down.
    Vector2 startPosition;
    /// Movement since the previous frame.
    Vector2 deltaPosition;
    /// Unscaled seconds since the touch last changed.
    float deltaTime = 0.0f;
    /// 1 for a single tap, 2 for a second tap close in time and place, and so on.
    int32_t tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    /// Touches of this frame, in the order the fingers went down (only the first when
    /// multi-touch is off).
    static int32_t TouchCount();
    /// Touch `index` of this frame; a range error outside [0, TouchCount()).
    static Touch GetTouch(int32_t index);
    static bool TouchSupported() { return true; }
    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    /// The mouse pointer in screen pixels (z is 0).
    static Vector3 MousePosition();
    /// Wheel movement of this frame; y positive when scrolled away from the user.
    static Vector2 MouseScrollDelta();
    static bool MousePresent() { return true; }
    /// Buttons 0 (left), 1 (right), 2 (middle); another index is an argument error.
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);

    /// Keys, including Mouse0..Mouse2 for the buttons; KeyCode::None reads false.
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    /// Some key or mouse button is held / went down this frame.
    static bool AnyKey();
    static bool AnyKeyDown();
    /// Characters typed this frame ('\b' for backspace, '\n' for return).
    static const std::string& InputString();

    /// Makes sure the input phase updates this state (idempotent; engine modules call it).
    static void RegisterWithPlayerLoop();
};

/// Queues input as a device would deliver it. Every call takes effect at the next input phase,
/// in call order; when one frame would see two changes of the same finger, button or key (a
/// press and its release), the second and everything after it wait for the following frame, so
/// no press is lost. Misuse (moving a finger that is not down, pressing one that is) is an
/// invalid-operation error at the call.
class InputInjector {
public:
    static void TouchDown(int32_t fingerId, const Vector2& position);
    static void TouchMove(int32_t fingerId, const Vector2& position);
    static void TouchUp(int32_t fingerId);
    static void TouchCancel(int32_t fingerId);

    static void MouseMove(const Vector2& position);
    static void MouseDown(int32_t button);
    static void MouseUp(int32_t button);
    static void MouseScroll(const Vector2& delta);

    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);
    /// Types `text` (one frame's characters; also read by focused input fields).
    static void TypeText(const std::string& text);

    /// Number of queued events not yet applied.
    static int32_t PendingCount();
    /// Forgets every held finger, button and key and every queued event; multi-touch on.
    static void Reset();
};

}  // namespace engine
