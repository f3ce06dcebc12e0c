// SliderControl: a one-axis touch slider whose Value (-1..1) poses an animator state: the state
// plays at normalized time Value x 0.5 + 0.5 with the animator's speed at 0. In relative mode
// the touch-down point is the centre and one track length of travel spans the whole range.
#pragma once
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"

class SliderControl : public engine::Behaviour,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IDragHandler {
public:
    enum class Direction { Horizontal = 0, Vertical = 1 };

    /// The pointer id that means no pointer is held.
    static constexpr int32_t c_noPointerId = -109210;

    /// The track.
    engine::Ref<engine::RectTransform> limits;
    engine::Ref<engine::Animator> animator;
    /// State-name hash of the posed animation.
    int32_t dragProgressAnimation = 0;
    engine::Ref<engine::CanvasGroup> group;
    Direction direction = Direction::Horizontal;
    bool offsetRelativeToTouchDown = false;

    float Value() const { return _value; }
    void SetValue(float value) { _value = value; }
    /// The canvas group's interactable flag; switching off releases the pointer.
    bool Enabled() const;
    void SetEnabled(bool enabled);
    /// Forgets the held pointer; Value goes back to 0.
    void Release();
    /// The nearest canvas above, found once.
    engine::Ref<engine::Canvas> Canvas();
    bool Pressed() const { return _pressedId != c_noPointerId; }
    const engine::Ref<engine::Animator>& GetAnimator() const { return animator; }

    /// Value from the pointer's place on the track, then the pose.
    void UpdateProgress(const engine::PointerEvent& data);
    /// Value from a ratio of the track (0..1), then the pose.
    void UpdateRatio(float ratio);
    /// The pointer's place along the track as 0..1, shifted by 0.5 - `offsetRatio`.
    float ToRatio(const engine::PointerEvent& data, float offsetRatio);
    /// The pointer in the track's local space, through the canvas's world camera.
    engine::Vector2 ToLocal(const engine::PointerEvent& data);

    void OnPointerDown(const engine::PointerEvent& eventData) override;
    void OnDrag(const engine::PointerEvent& eventData) override;
    void OnPointerUp(const engine::PointerEvent& eventData) override;

    void Update() override;

private:
    /// Poses the animator at Value.
    void UpdateAnimation();

    int32_t _pressedId = c_noPointerId;
    float _startRatio = 0.0f;
    float _value = 0.0f;
    engine::Ref<engine::Canvas> _canvas;

    REFLECT_MEMBER_ENUM(Direction, Horizontal, Vertical)
    REFLECT_DERIVED(SliderControl, engine::Behaviour, limits, animator, dragProgressAnimation,
                    group, direction, offsetRelativeToTouchDown)
};
