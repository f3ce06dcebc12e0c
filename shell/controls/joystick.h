// Joystick: a floating on-screen stick. A press sets its origin under the finger; dragging
// turns the finger's offset from the origin into Axis (length at most 1, full at `radius`), and
// the origin trails the finger once it is more than `followFingerRadius` away. The stick follows
// only the pointer that pressed it: other fingers neither move nor release it.
#pragma once
#include <cstdint>

#include "engine/core/delegate.h"
#include "engine/math/geometry.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_behaviour.h"

class Joystick : public engine::UIBehaviour,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IDragHandler {
public:
    /// Raised on release with whether the press was dragged.
    using ReleaseHandler = engine::Action<bool>;

    /// Distance from the origin that gives full deflection.
    float radius = 0.0f;
    /// Farthest the finger may be from the origin before the origin follows it.
    float followFingerRadius = 0.0f;
    /// Offset of the visuals from the origin.
    engine::Vector2 visualOffset;
    /// Knob travel per unit of axis, in radii.
    float thumbMovementRate = 1.0f;
    /// The ring and the knob; either may be none.
    engine::Ref<engine::RectTransform> backgroundVisual;
    engine::Ref<engine::RectTransform> thumbVisual;
    /// Whether the visuals stay visible, at `visualsRestPosition`, without a press.
    bool visibleWhileResting = false;
    engine::Vector2 visualsRestPosition;
    ReleaseHandler OnRelease;

    const engine::Vector2& Axis() const { return _axis; }
    void SetAxis(const engine::Vector2& axis) { _axis = axis; }
    bool Pressed() const { return _pressed; }
    /// A drag event arrived since the press.
    bool IsDragging() const { return _isDragging; }
    /// The joystick's own rectangle.
    const engine::Ref<engine::RectTransform>& Transform() const { return _rtr; }
    /// The press origin in the joystick's local space.
    const engine::Vector2& LocalOrigin() const { return _origin; }
    /// The nearest canvas above, found once; a canvas on the joystick's own object without a
    /// world camera is given the main camera. None when there is no canvas.
    engine::Ref<engine::Canvas> Canvas();
    /// From the camera (the canvas's, else the main one) towards the origin in world space;
    /// without a camera, from the origin along -z.
    engine::Ray WorldOriginRay();
    bool VisualsEnabled() const { return _visualsEnabled; }
    /// Changing the value updates the visibility of the visuals.
    void SetVisualsEnabled(bool enabled);
    /// The centre of the visuals in the joystick's local space (z 0).
    engine::Vector3 VisualCenter() const;

    /// The pointer's screen position in the joystick's local space, read off its canvas.
    engine::Vector2 ToLocal(const engine::PointerEvent& eventData);
    /// Shows or hides the visuals (and puts resting visuals back) as the press and the
    /// visuals switch require.
    void UpdateVisibility();
    /// Places the ring at the origin and the knob at the axis from it.
    void RefreshVisuals();

    void OnPointerDown(const engine::PointerEvent& eventData) override;
    void OnDrag(const engine::PointerEvent& eventData) override;
    void OnPointerUp(const engine::PointerEvent& eventData) override;

    void Awake() override;

private:
    void ShowVisuals(bool shown);

    engine::Vector2 _axis;
    bool _pressed = false;
    bool _isDragging = false;
    bool _visualsEnabled = true;
    engine::Ref<engine::RectTransform> _rtr;
    engine::Ref<engine::Canvas> _canvas;
    engine::Vector2 _origin;
    /// The pointer that holds the stick while pressed.
    int32_t _pointerId = 0;

    REFLECT_DERIVED(Joystick, engine::UIBehaviour, radius, followFingerRadius, visualOffset,
                    thumbMovementRate, backgroundVisual, thumbVisual, visibleWhileResting,
                    visualsRestPosition)
};
