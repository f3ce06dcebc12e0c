/*
 * Turns queued device events into touch, mouse and key state that holds for one frame.
 * InputInjector checks finger, button and key events against the state the queue will lead to,
 * then appends them. Tick, run by the player loop, clears the previous frame's changes and applies
 * events in order until Apply refuses one; that event and those behind it wait for a later frame.
 * The Input getters read the same single InputState. Sync runs before device state is read or
 * queued, so nothing from before a player loop reset leaks through.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>

#include "engine/base/errors.h"
#include "engine/core/player_loop.h"
#include "engine/core/time.h"

namespace engine {

namespace {

// Size of the per-key arrays, so the accepted key codes are 0 to 511.
constexpr int32_t kKeyCount = 512;
// Longest gap between the end of one tap and the start of the next for the tap count to grow;
// kMultiTapPixels limits the distance in the same way.
constexpr float kMultiTapSeconds = 0.5f;
constexpr float kMultiTapPixels = 50.0f;

enum class EventKind {
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,
    MouseMove,
    MouseDown,
    MouseUp,
    Scroll,
    KeyDown,
    KeyUp,
    Text
};

// The meaning of id depends on kind: a finger id, a mouse button index or a key code, and 0 where
// none applies. For Scroll, value is a delta; for touches and mouse moves it is a position.
struct Event {
    EventKind kind;
    int32_t id = 0;
    Vector2 value;
    std::string text;
};

// A touch with its bookkeeping: lastChange is the time deltaTime is measured from, and
// changedThisFrame lets Apply hold back a second change.
struct TouchSlot {
    Touch touch;
    double lastChange = 0;
    bool changedThisFrame = false;
};

struct InputState {
    std::vector<TouchSlot> touches;  // order the fingers went down
    std::vector<Event> queue;
    Vector2 mousePosition;
    Vector2 scroll;
    // held lasts from frame to frame, while Tick clears down, up and edge. edge marks a key that
    // was already pressed or released this frame. Mouse buttons use the same arrays, at the index
    // MouseKey gives.
    std::array<uint8_t, kKeyCount> held{}, down{}, up{}, edge{};
    bool mouseEdgeThisFrame = false;
    std::string inputString;
    bool multiTouch = true;
    bool registered = false;
    // The frame index last seen by Sync, kept to notice when the player loop starts over.
    int64_t lastFrame = 0;
    // The last tap that ended, for tap counts.
    bool hasLastTap = false;
    Vector2 lastTapPosition;
    double lastTapTime = 0;
    int32_t lastTapCount = 0;
};

// A function-local static is built on first use, so input calls work even during static
// initialisation.
InputState& S() {
    static InputState state;
    return state;
}

int32_t MouseKey(int32_t button) { return static_cast<int32_t>(KeyCode::Mouse0) + button; }

// Leaves registered alone, because clearing it would make the next registration add Tick to the
// player loop a second time. The mouse position and the multi-touch setting also stay.
void ClearHeld(InputState& s) {
    s.touches.clear();
    s.queue.clear();
    s.held.fill(0);
    s.down.fill(0);
    s.up.fill(0);
    s.scroll = Vector2::Zero;
    s.inputString.clear();
    s.hasLastTap = false;
}

/// A player loop reset (a new test world) starts the devices afresh.
void Sync() {
    auto& s = S();
    const int64_t frame = PlayerLoop::FrameIndex();
    // Only a falling index counts as a reset: going from 120 to 0 clears the state, while staying
    // at 120 or reaching 121 does not.
    if (frame < s.lastFrame) ClearHeld(s);
    s.lastFrame = frame;
}

void CheckButton(int32_t button) {
    if (button < 0 || button > 2) throw ArgumentOutOfRangeException("Invalid mouse button index.");
}

int32_t CheckKey(KeyCode key) {
    const auto k = static_cast<int32_t>(key);
    if (k < 0 || k >= kKeyCount) throw ArgumentOutOfRangeException("Invalid key code.");
    return k;
}

// The pointer is good only until touches gains or loses an element.
TouchSlot* FindTouch(int32_t fingerId) {
    for (auto& slot : S().touches)
        if (slot.touch.fingerId == fingerId) return &slot;
    return nullptr;
}

// Replays the queue over the applied state. A finger that is down now but has a queued TouchUp
// counts as up, so a new TouchDown for it can be queued before the next Tick.
bool FingerDownAfterQueue(int32_t fingerId) {
    const TouchSlot* slot = FindTouch(fingerId);
    bool down =
        slot && slot->touch.phase != TouchPhase::Ended && slot->touch.phase != TouchPhase::Canceled;
    for (const auto& e : S().queue) {
        if (e.id != fingerId) continue;
        if (e.kind == EventKind::TouchDown) down = true;
        if (e.kind == EventKind::TouchUp || e.kind == EventKind::TouchCancel) down = false;
    }
    return down;
}

// Works as FingerDownAfterQueue does, for keys. Mouse events carry a button index, so MouseKey
// converts it before the comparison; a button pressed as a mouse event and one pressed by its key
// code are therefore the same key.
bool KeyHeldAfterQueue(int32_t key) {
    bool held = S().held[static_cast<size_t>(key)] != 0;
    for (const auto& e : S().queue) {
        if (e.kind == EventKind::KeyDown && e.id == key) held = true;
        if (e.kind == EventKind::KeyUp && e.id == key) held = false;
        if (e.kind == EventKind::MouseDown && MouseKey(e.id) == key) held = true;
        if (e.kind == EventKind::MouseUp && MouseKey(e.id) == key) held = false;
    }
    return held;
}

/// Refuses a finger event unless the finger will be down (or up) when the event applies.
void RequireFinger(int32_t fingerId, bool down) {
    if (FingerDownAfterQueue(fingerId) != down)
        throw InvalidOperationException("Finger " + std::to_string(fingerId) +
                                        (down ? " is not down." : " is already down."));
}

/// The same for a key or mouse button, named `what` in the message.
void RequireKey(int32_t key, bool held, const std::string& what) {
    if (KeyHeldAfterQueue(key) != held)
        throw InvalidOperationException(what + (held ? " is not down." : " is already down."));
}

// Registers first, so that Tick will drain the queue even if nothing else has set up input.
void Enqueue(Event e) {
    Input::RegisterWithPlayerLoop();
    S().queue.push_back(std::move(e));
}

/// Applies one event to this frame's state; false (nothing applied) when it would be the
/// second change of the same finger, button or key in this frame.
bool Apply(InputState& s, const Event& e, double now) {
    switch (e.kind) {
        case EventKind::TouchDown: {
            if (FindTouch(e.id)) return false;  // its previous touch ends this frame
            TouchSlot slot;
            slot.touch.fingerId = e.id;
            slot.touch.position = slot.touch.startPosition = e.value;
            slot.touch.phase = TouchPhase::Began;
            // Example: a first tap ended at 10.0 s at (100, 100). A touch at 10.3 s at (130, 140)
            // is 50 pixels away, which is still within both limits, so its tapCount is 2.
            const bool repeat = s.hasLastTap && now - s.lastTapTime <= kMultiTapSeconds &&
                                Vector2::Distance(s.lastTapPosition, e.value) <= kMultiTapPixels;
            slot.touch.tapCount = repeat ? s.lastTapCount + 1 : 1;
            slot.lastChange = now;
            slot.changedThisFrame = true;
            s.touches.push_back(slot);
            return true;
        }
        case EventKind::TouchMove: {
            TouchSlot* slot = FindTouch(e.id);
            // True drops a move for a finger that is gone. False would keep it at the head of the
            // queue and block everything behind it.
            if (!slot) return true;
            // Several moves may merge into one frame, but a move right after TouchDown waits, so
            // that the game sees Began for a whole frame.
            if (slot->changedThisFrame && slot->touch.phase != TouchPhase::Moved) return false;
            // Adds up across merged moves: x going from 10 to 15 and then to 22 gives a delta of
            // 12.
            slot->touch.deltaPosition += e.value - slot->touch.position;
            slot->touch.position = e.value;
            slot->touch.phase = TouchPhase::Moved;
            slot->touch.deltaTime = static_cast<float>(now - slot->lastChange);
            slot->lastChange = now;
            slot->changedThisFrame = true;
            return true;
        }
        case EventKind::TouchUp:
        case EventKind::TouchCancel: {
            TouchSlot* slot = FindTouch(e.id);
            if (!slot) return true;
            // Waits if the finger went down or moved this frame, since the new phase would
            // overwrite one the game has not read. The ended touch then stays readable until the
            // next Tick removes it.
            if (slot->changedThisFrame) return false;
            slot->touch.phase =
                e.kind == EventKind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            slot->touch.deltaTime = static_cast<float>(now - slot->lastChange);
            slot->lastChange = now;
            slot->changedThisFrame = true;
            // A cancelled touch is not a tap, so it leaves the record of the last tap unchanged.
            if (e.kind == EventKind::TouchUp) {
                s.hasLastTap = true;
                s.lastTapPosition = slot->touch.position;
                s.lastTapTime = now;
                s.lastTapCount = slot->touch.tapCount;
            }
            return true;
        }
        case EventKind::MouseMove:
            if (s.mouseEdgeThisFrame)
                return false;  // the press or release happened where the mouse was
            s.mousePosition = e.value;
            return true;
        case EventKind::Scroll:
            s.scroll += e.value;
            return true;
        case EventKind::Text:
            s.inputString += e.text;
            return true;
        case EventKind::MouseDown:
        case EventKind::MouseUp:
        case EventKind::KeyDown:
        case EventKind::KeyUp: {
            const bool mouse = e.kind == EventKind::MouseDown || e.kind == EventKind::MouseUp;
            // The injector checked the button or key code before queueing, so the index lies
            // within the arrays.
            const auto key = static_cast<size_t>(mouse ? MouseKey(e.id) : e.id);
            // A press and release queued together are split: down reads true in one frame and up
            // in the next.
            if (s.edge[key]) return false;
            const bool press = e.kind == EventKind::MouseDown || e.kind == EventKind::KeyDown;
            s.edge[key] = 1;
            s.held[key] = press ? 1 : 0;
            (press ? s.down : s.up)[key] = 1;
            if (mouse) s.mouseEdgeThisFrame = true;
            return true;
        }
    }
    return true;
}

void Tick() {
    Sync();
    auto& s = S();
    const double now = Time::UnscaledTimeAsDouble();
    // Must come before the loop below, which would turn ended touches into stationary ones and
    // keep them for good.
    s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                   [](const TouchSlot& slot) {
                                       return slot.touch.phase == TouchPhase::Ended ||
                                              slot.touch.phase == TouchPhase::Canceled;
                                   }),
                    s.touches.end());
    // A finger with no event this frame stays Stationary with no movement; a queued move changes
    // that when it is applied.
    for (auto& slot : s.touches) {
        slot.touch.phase = TouchPhase::Stationary;
        slot.touch.deltaPosition = Vector2::Zero;
        slot.changedThisFrame = false;
    }
    s.down.fill(0);
    s.up.fill(0);
    s.edge.fill(0);
    s.mouseEdgeThisFrame = false;
    s.scroll = Vector2::Zero;
    s.inputString.clear();
    // Stops at the first refused event to keep the call order, even for unrelated keys. With A
    // down, A up and B down queued, the first frame applies A down and the second applies both
    // others.
    size_t applied = 0;
    while (applied < s.queue.size() && Apply(s, s.queue[applied], now)) ++applied;
    s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(applied));
}

}  // namespace

void Input::RegisterWithPlayerLoop() {
    auto& s = S();
    if (s.registered) return;
    s.registered = true;
    s.lastFrame = PlayerLoop::FrameIndex();
    PlayerLoop::AddSystem(LoopPhase::Input, &Tick, -100);
}

// With multi-touch off, further fingers are still tracked but hidden. GetTouch takes its range
// from here, so it hides them too.
int32_t Input::TouchCount() {
    Sync();
    const auto n = static_cast<int32_t>(S().touches.size());
    return S().multiTouch ? n : std::min(n, 1);
}

Touch Input::GetTouch(int32_t index) {
    CheckIndex(index, TouchCount());
    return S().touches[static_cast<size_t>(index)].touch;
}

bool Input::MultiTouchEnabled() { return S().multiTouch; }
void Input::SetMultiTouchEnabled(bool enabled) { S().multiTouch = enabled; }

Vector3 Input::MousePosition() {
    Sync();
    return {S().mousePosition.x, S().mousePosition.y, 0.0f};
}

Vector2 Input::MouseScrollDelta() {
    Sync();
    return S().scroll;
}

bool Input::GetMouseButton(int32_t button) {
    // Checked here because CheckKey enforces only the wider key range and would not limit the
    // index to three buttons.
    CheckButton(button);
    return GetKey(static_cast<KeyCode>(MouseKey(button)));
}

bool Input::GetMouseButtonDown(int32_t button) {
    CheckButton(button);
    return GetKeyDown(static_cast<KeyCode>(MouseKey(button)));
}

bool Input::GetMouseButtonUp(int32_t button) {
    CheckButton(button);
    return GetKeyUp(static_cast<KeyCode>(MouseKey(button)));
}

bool Input::GetKey(KeyCode key) {
    const auto k = static_cast<size_t>(CheckKey(key));
    Sync();
    return k != 0 && S().held[k] != 0;
}

bool Input::GetKeyDown(KeyCode key) {
    const auto k = static_cast<size_t>(CheckKey(key));
    Sync();
    return k != 0 && S().down[k] != 0;
}

bool Input::GetKeyUp(KeyCode key) {
    const auto k = static_cast<size_t>(CheckKey(key));
    Sync();
    return k != 0 && S().up[k] != 0;
}

bool Input::AnyKey() {
    Sync();
    const auto& held = S().held;
    return std::any_of(held.begin(), held.end(), [](uint8_t v) { return v != 0; });
}

bool Input::AnyKeyDown() {
    Sync();
    const auto& down = S().down;
    return std::any_of(down.begin(), down.end(), [](uint8_t v) { return v != 0; });
}

// The reference is to the live buffer, which the next Tick clears; copy the text to keep it
// longer.
const std::string& Input::InputString() {
    Sync();
    return S().inputString;
}

void InputInjector::TouchDown(int32_t fingerId, const Vector2& position) {
    // Sync comes before the check, as a touch left from before a loop reset would make this finger
    // seem to be down already.
    Sync();
    RequireFinger(fingerId, false);
    Enqueue({EventKind::TouchDown, fingerId, position, {}});
}

void InputInjector::TouchMove(int32_t fingerId, const Vector2& position) {
    Sync();
    RequireFinger(fingerId, true);
    Enqueue({EventKind::TouchMove, fingerId, position, {}});
}

void InputInjector::TouchUp(int32_t fingerId) {
    Sync();
    RequireFinger(fingerId, true);
    Enqueue({EventKind::TouchUp, fingerId, {}, {}});
}

void InputInjector::TouchCancel(int32_t fingerId) {
    Sync();
    RequireFinger(fingerId, true);
    Enqueue({EventKind::TouchCancel, fingerId, {}, {}});
}

void InputInjector::MouseMove(const Vector2& position) {
    Sync();
    Enqueue({EventKind::MouseMove, 0, position, {}});
}

void InputInjector::MouseDown(int32_t button) {
    CheckButton(button);
    Sync();
    RequireKey(MouseKey(button), false, "Mouse button " + std::to_string(button));
    Enqueue({EventKind::MouseDown, button, {}, {}});
}

void InputInjector::MouseUp(int32_t button) {
    CheckButton(button);
    Sync();
    RequireKey(MouseKey(button), true, "Mouse button " + std::to_string(button));
    Enqueue({EventKind::MouseUp, button, {}, {}});
}

void InputInjector::MouseScroll(const Vector2& delta) {
    Sync();
    Enqueue({EventKind::Scroll, 0, delta, {}});
}

void InputInjector::KeyDown(KeyCode key) {
    const int32_t k = CheckKey(key);
    // Code 0 passes CheckKey, but the getters read it as false, so a press of it could not be seen
    // through them.
    if (k == 0) throw ArgumentOutOfRangeException("Invalid key code.");
    Sync();
    RequireKey(k, false, "Key " + std::to_string(k));
    Enqueue({EventKind::KeyDown, k, {}, {}});
}

void InputInjector::KeyUp(KeyCode key) {
    const int32_t k = CheckKey(key);
    if (k == 0) throw ArgumentOutOfRangeException("Invalid key code.");
    Sync();
    RequireKey(k, true, "Key " + std::to_string(k));
    Enqueue({EventKind::KeyUp, k, {}, {}});
}

void InputInjector::TypeText(const std::string& text) {
    Sync();
    if (!text.empty()) Enqueue({EventKind::Text, 0, {}, text});
}

int32_t InputInjector::PendingCount() {
    Sync();
    return static_cast<int32_t>(S().queue.size());
}

// Keeps the registration, so Tick goes on running. Taking the current frame index stops the next
// Sync from seeing an earlier reset and clearing events queued after this call.
void InputInjector::Reset() {
    auto& s = S();
    ClearHeld(s);
    s.mousePosition = Vector2::Zero;
    s.multiTouch = true;
    s.lastFrame = PlayerLoop::FrameIndex();
}

}  // namespace engine
