// PointerControl: the single-pointer capture shared by the touch pad and the swipe pad. The
// first pointer to press the control holds it; other pointers' drags and releases are ignored.
// The held pointer's live event gives the positions; once it is released they read the last
// position it had. An optional visual follows the pointer while it is held.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/math/geometry.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"

class PointerControl : public engine::Behaviour,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler,
                       public engine::IDragHandler {
public:
    /// The pointer id that means no pointer is held.
    static constexpr int32_t c_noPointerId = -109210;

    /// Switches the control's interactivity and raycast blocking.
    engine::Ref<engine::CanvasGroup> group;
    /// Shown under the held pointer; may be none.
    engine::Ref<engine::RectTransform> visual;

    /// The canvas group's interactable flag (not the behaviour's own switch).
    bool Enabled() const;
    /// Sets interactable and raycast blocking; switching off releases the pointer.
    void SetEnabled(bool enabled);
    /// Forgets the held pointer without an event.
    void Release();
    /// The canvas's world camera, else the main camera.
    engine::Ref<engine::Camera> Camera() const;
    /// The camera's rays through the pointer's current and press positions.
    engine::Ray PointerRay() const;
    engine::Ray PressPointerRay() const;
    /// Whether the visual's object is active (false without a visual).
    bool VisualEnabled() const;
    void SetVisualEnabled(bool enabled);
    /// The pointer's position in the control's local space.
    engine::Vector2 PointerPosition() const { return ToLocal(ScreenPosition()); }
    bool Pressed() const { return _pressedId != c_noPointerId; }
    /// Pressed now and not at the end of the previous frame, and the reverse.
    bool IsDown() const { return Pressed() && !_previousPressed; }
    bool IsUp() const { return !Pressed() && _previousPressed; }

    void OnPointerDown(const engine::PointerEvent& eventData) override;
    void OnDrag(const engine::PointerEvent& eventData) override;
    void OnPointerUp(const engine::PointerEvent& eventData) override;

    void Awake() override;
    void LateUpdate() override;

protected:
    /// A screen position in the control's local space, read off its canvas rectangle.
    engine::Vector2 ToLocal(const engine::Vector2& screen) const;
    /// The held pointer's screen position and press position (the last ones once released).
    engine::Vector2 ScreenPosition() const;
    engine::Vector2 ScreenPressPosition() const;

    bool _previousPressed = false;
    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::RectTransform> _canvasTr;

private:
    /// Keeps the event's positions and forgets the event.
    void Forget();
    void ShowVisual(const engine::Vector2& screen);

    engine::PointerEvent _lastEvent;
    engine::Vector2 _lastPosition;
    engine::Vector2 _lastPressPosition;
    int32_t _pressedId = c_noPointerId;
    engine::Ref<engine::Transform> _tr;

    REFLECT_DERIVED(PointerControl, engine::Behaviour, group, visual)
};
