// The data that pointer and selection events carry.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/vector.h"

namespace engine {

class BaseRaycaster;
class Camera;

/// One hit of a raycaster: the object, where and how it was hit, and its drawing order.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<BaseRaycaster> module;
    float distance = 0.0f;
    float index = 0.0f;
    /// Drawing order within the canvas: higher was drawn later, on top.
    int32_t depth = 0;
    int32_t sortingLayer = 0;
    int32_t sortingOrder = 0;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;
    int32_t displayIndex = 0;

    bool IsValid() const { return module && gameObject; }
    void Clear() { *this = RaycastResult{}; }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    /// Marks the event as handled.
    void Use() { _used = true; }
    bool Used() const { return _used; }
    void Reset() { _used = false; }
    /// The selected object when the event was made.
    Ref<GameObject> selectedObject;

private:
    bool _used = false;
};

/// The live state of one pointer (a finger or a mouse button); the event system keeps one per
/// pointer and hands the same object to every event of a press.
class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    /// Touches: the finger id; mouse buttons: -1 left, -2 right, -3 middle.
    int32_t pointerId = -1;
    /// Screen pixels now, and the movement since the previous frame.
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    InputButton button = InputButton::Left;
    /// Presses in quick succession on the same object (1 for a single press).
    int32_t clickCount = 0;
    /// Unscaled time of the last press.
    float clickTime = 0.0f;
    /// A release on the pressed object now would be a click.
    bool eligibleForClick = false;
    bool dragging = false;
    /// Drags start only after the pointer moved the event system's threshold; handlers may
    /// switch this off in their potential-drag or pointer-down callback.
    bool useDragThreshold = true;

    /// The object that took the press (a down or click handler), the one the press hit, the
    /// previous press, the drag handler, and the object under the pointer.
    Ref<GameObject> pointerPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> lastPress;
    Ref<GameObject> pointerDrag;
    Ref<GameObject> pointerEnter;
    /// Objects the pointer is inside (the entered object and its parents).
    std::vector<Ref<GameObject>> hovered;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    bool IsPointerMoving() const { return delta.SqrMagnitude() > 0.0f; }
    bool IsScrolling() const { return scrollDelta.SqrMagnitude() > 0.0f; }
    /// The camera of the raycaster that hit the object under the pointer / the pressed one.
    Ref<Camera> EnterEventCamera() const;
    Ref<Camera> PressEventCamera() const;
};

}  // namespace engine
