/*
 * Moves a content rectangle against a view rectangle, working from two boxes that UpdateBounds
 * measures in the view's local space. CalculateOffset turns those boxes and a proposed move into
 * the correction that closes a gap at an edge. Dragging, the wheel and LateUpdate each build a
 * candidate anchored position, apply that correction as the movement type asks, and write it
 * through SetContentAnchoredPosition. LateUpdate also measures the velocity during a drag, spends
 * it after release, and raises onValueChanged when the boxes or the position differ from those it
 * stored last.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace engine {

RectTransform* ScrollRect::ViewRect() const {
    return _viewport ? _viewport.Get() : RectTransformRaw();
}

// Both boxes come out in the view's local space, so they can be compared directly. Without content
// its box is empty, at zero.
void ScrollRect::UpdateBounds(Box& view, Box& content) const {
    RectTransform* viewRect = ViewRect();
    const Rect v = viewRect->GetRect();
    view = {v.Min(), v.Max()};
    RectTransform* c = _content.Get();
    if (!c) {
        content = {};
        return;
    }
    const Matrix4x4 toView = viewRect->WorldToLocalMatrix() * c->LocalToWorldMatrix();
    // Starting from the infinities lets the first corner replace both limits. Taking the extremes
    // of the corners gives an axis-aligned box even when the content is rotated.
    Vector2 lo{Mathf::Infinity, Mathf::Infinity},
        hi{Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    for (const Vector3& corner : c->GetLocalCorners()) {
        const Vector3 p = toView.MultiplyPoint3x4(corner);
        lo = Vector2::Min(lo, {p.x, p.y});
        hi = Vector2::Max(hi, {p.x, p.y});
    }
    // A content smaller than the view counts as the view's size, grown about its pivot.
    const Vector2 pivot = c->Pivot();
    // For a view 100 high and content 40 high with pivot y 1, the excess is 60: the bottom drops
    // by 60 and the top stays, so short content rests against the view's top edge.
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = view.Size()[axis] - (hi[axis] - lo[axis]);
        if (excess > 0.0f) {
            lo[axis] -= excess * pivot[axis];
            hi[axis] += excess * (1.0f - pivot[axis]);
        }
    }
    content = {lo, hi};
}

// Gives the shift that brings the content back once it has moved by `delta`; zero on an axis that
// is switched off or has no gap. With a view of 0 to 100 and content of 0 to 300, a delta of 20
// leaves a gap of 20 at the low edge and gives -20; a delta of -220 puts the high edge at 80 and
// gives 20. The 0.001 tolerance keeps rounding noise from counting as a gap.
Vector2 ScrollRect::CalculateOffset(const Box& view, const Box& content,
                                    const Vector2& delta) const {
    Vector2 offset;
    if (_movementType == MovementType::Unrestricted) return offset;
    const bool axes[2] = {_horizontal, _vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!axes[axis]) continue;
        const float lo = content.min[axis] + delta[axis], hi = content.max[axis] + delta[axis];
        const float maxOffset = view.max[axis] - hi, minOffset = view.min[axis] - lo;
        if (minOffset < -0.001f) {
            offset[axis] = minOffset;
        } else if (maxOffset > 0.001f) {
            offset[axis] = maxOffset;
        }
    }
    return offset;
}

// Dampens an overshoot: the result keeps the sign of the input, grows ever more slowly and stays
// below the view's size. An overshoot of 100 in a view of 100 gives (1 - 1 / 1.55) * 100, about
// 35.5.
float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    // The negated test also turns away NaN, and a zero size never reaches the division.
    if (!(viewSize > 0.0f)) return 0.0f;
    return (1.0f - 1.0f / (Mathf::Abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           Mathf::Sign(overStretching);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = _content.Get();
    if (!c) return;
    const Vector2 current = c->AnchoredPosition();
    // A locked axis keeps its current coordinate, so callers may pass a full position without
    // checking the axis flags.
    if (!_horizontal) position.x = current.x;
    if (!_vertical) position.y = current.y;
    if (position.x != current.x || position.y != current.y) c->SetAnchoredPosition(position);
}

Vector2 ScrollRect::NormalizedPosition() const {
    Box view, content;
    UpdateBounds(view, content);
    Vector2 out;
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = content.Size()[axis] - view.Size()[axis];
        // With nothing hidden there is no range to divide by, so the answer is only which side the
        // content's low edge lies on.
        if (hidden <= 0.0f) {
            out[axis] = view.min[axis] > content.min[axis] ? 1.0f : 0.0f;
        } else {
            // A view of 0 to 100 over content of -50 to 250 hides 200, and 50 of it lies below the
            // view: 50 / 200 = 0.25.
            out[axis] = (view.min[axis] - content.min[axis]) / hidden;
        }
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(const Vector2& value) {
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = _content.Get();
    if (!c) return;
    Box view, content;
    UpdateBounds(view, content);
    const float hidden = content.Size()[axis] - view.Size()[axis];
    const float wantedMin = view.min[axis] - value * hidden;
    Vector3 local = c->LocalPosition();
    const float target = local[axis] + wantedMin - content.min[axis];
    if (Mathf::Abs(local[axis] - target) > 0.01f) {
        local[axis] = target;
        c->SetLocalPosition(local);
        // Left over velocity would carry the content away from the position just set.
        _velocity[axis] = 0.0f;
    }
}

// Stops a glide as soon as a drag may begin, without waiting for OnBeginDrag.
void ScrollRect::OnInitializePotentialDrag(const PointerEvent& eventData) {
    if (eventData->button != PointerEventData::InputButton::Left) return;
    _velocity = Vector2::Zero;
}

void ScrollRect::OnBeginDrag(const PointerEvent& eventData) {
    if (eventData->button != PointerEventData::InputButton::Left || !IsActive() || !_content)
        return;
    _pointerStartLocal = Vector2::Zero;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(
        *ViewRect(), eventData->position, eventData->PressEventCamera(), _pointerStartLocal);
    // Together with the pointer's start this anchors the whole drag: OnDrag works from these two
    // values and not from the previous event.
    _contentStartPosition = _content->AnchoredPosition();
    _dragging = true;
}

void ScrollRect::OnEndDrag(const PointerEvent& eventData) {
    if (eventData->button != PointerEventData::InputButton::Left) return;
    _dragging = false;
}

void ScrollRect::OnDrag(const PointerEvent& eventData) {
    if (!_dragging || eventData->button != PointerEventData::InputButton::Left || !IsActive() ||
        !_content)
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            *ViewRect(), eventData->position, eventData->PressEventCamera(), local))
        return;
    Box view, content;
    UpdateBounds(view, content);
    // The total pointer travel is added to the starting position, so corrections made at an edge
    // do not build up, and the content meets the pointer again when it comes back.
    Vector2 position = _contentStartPosition + (local - _pointerStartLocal);
    // The boxes were measured at the current position, so the move passed on must be relative to
    // it, not to the start of the drag.
    const Vector2 offset = CalculateOffset(view, content, position - _content->AnchoredPosition());
    position += offset;
    // Adding the offset has put the content exactly at the edge; this gives back a dampened part
    // of the overshoot. An offset of -100 in a view of 100 leaves the content about 35.5 past the
    // edge.
    if (_movementType == MovementType::Elastic) {
        for (int axis = 0; axis < 2; ++axis) {
            if (offset[axis] != 0.0f)
                position[axis] -= RubberDelta(offset[axis], view.Size()[axis]);
        }
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(const PointerEvent& eventData) {
    if (!IsActive() || !_content) return;
    Vector2 delta = eventData->scrollDelta;
    delta.y *= -1.0f;  // the wheel's up shows what lies above
    // With one axis enabled, the stronger wheel direction drives it: a delta of (3, 1) scrolls
    // vertically by 3, so a sideways wheel still works.
    if (_vertical && !_horizontal) {
        if (Mathf::Abs(delta.x) > Mathf::Abs(delta.y)) delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (_horizontal && !_vertical) {
        if (Mathf::Abs(delta.y) > Mathf::Abs(delta.x)) delta.x = delta.y;
        delta.y = 0.0f;
    }
    // Lasts until the end of LateUpdate, where it makes the elastic return slower.
    if (eventData->IsScrolling()) _scrolling = true;
    Vector2 position = _content->AnchoredPosition() + delta * _scrollSensitivity;
    // Only a clamped rect is corrected here. An elastic one may pass the edge, and LateUpdate
    // brings it back.
    if (_movementType == MovementType::Clamped) {
        Box view, content;
        UpdateBounds(view, content);
        position += CalculateOffset(view, content, position - _content->AnchoredPosition());
    }
    SetContentAnchoredPosition(position);
}

// The order matters: move the content, measure the drag velocity against the stored position, and
// only then replace the stored state and notify.
void ScrollRect::LateUpdate() {
    RectTransform* c = _content.Get();
    if (!c) return;
    Box view, content;
    UpdateBounds(view, content);
    const float dt = Time::UnscaledDeltaTime();
    const Vector2 offset = CalculateOffset(view, content, Vector2::Zero);
    if (!_dragging && dt > 0.0f &&
        (offset.x != 0.0f || offset.y != 0.0f || _velocity.x != 0.0f || _velocity.y != 0.0f)) {
        Vector2 position = c->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            // Past an edge the spring takes over from inertia on that axis. SmoothDamp updates
            // `speed`, which is kept as the velocity for the next frame.
            if (_movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                float speed = _velocity[axis];
                const float smooth = _scrolling ? _elasticity * 3.0f : _elasticity;
                position[axis] = Mathf::SmoothDamp(position[axis], position[axis] + offset[axis],
                                                   speed, smooth, Mathf::Infinity, dt);
                if (Mathf::Abs(speed) < 1.0f) speed = 0.0f;
                _velocity[axis] = speed;
            } else if (_inertia) {
                // The power of dt makes the slowing independent of the frame rate: at a rate of
                // 0.135, a speed of 1000 falls to about 367 after half a second. Speeds below 1
                // become 0 so that the glide ends.
                _velocity[axis] *= std::pow(_decelerationRate, dt);
                if (Mathf::Abs(_velocity[axis]) < 1.0f) _velocity[axis] = 0.0f;
                position[axis] += _velocity[axis] * dt;
            } else {
                _velocity[axis] = 0.0f;
            }
        }
        if (_movementType == MovementType::Clamped) {
            // The boxes still describe the content before this step, so the whole step is passed
            // as the delta.
            position += CalculateOffset(view, content, position - c->AnchoredPosition());
        }
        SetContentAnchoredPosition(position);
        // Measured again so that the comparison below sees the content where it now is.
        UpdateBounds(view, content);
    }
    if (_dragging && _inertia && dt > 0.0f) {
        const Vector2 measured = (c->AnchoredPosition() - _prevPosition) / dt;
        // Blending smooths out uneven pointer steps: at a dt of 0.02 the new measurement weighs
        // 0.2. The result is the speed the content glides with after release.
        _velocity = Vector2::Lerp(_velocity, measured, dt * 10.0f);
    }
    const Vector2 now = c->AnchoredPosition();
    if (!_hasPrev || !(view == _prevView) || !(content == _prevContent) ||
        now.x != _prevPosition.x || now.y != _prevPosition.y) {
        // The first pass only records a baseline and raises nothing.
        const bool first = !_hasPrev;
        _prevView = view;
        _prevContent = content;
        _prevPosition = now;
        _hasPrev = true;
        if (!first) onValueChanged.Invoke(NormalizedPosition());
    }
    _scrolling = false;
}

}  // namespace engine
