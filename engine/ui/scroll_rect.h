// ScrollRect: moves its content rectangle inside a viewport under pointer drags and the mouse
// wheel. After a drag the content keeps moving with its velocity, slowing by the deceleration
// rate each second (inertia); an elastic rect springs back inside the viewport, a clamped one
// never leaves it. Movement runs in LateUpdate on unscaled time.
#pragma once
#include "engine/core/delegate.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

class RectTransform;

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    /// Raised with the normalised position when the content, the viewport or their sizes changed.
    Action<Vector2> onValueChanged;

    Ref<RectTransform> Content() const { return _content; }
    void SetContent(const Ref<RectTransform>& content) { _content = content; }
    /// The visible area; the scroll rect's own rectangle when none.
    Ref<RectTransform> Viewport() const { return _viewport; }
    void SetViewport(const Ref<RectTransform>& viewport) { _viewport = viewport; }
    bool Horizontal() const { return _horizontal; }
    void SetHorizontal(bool value) { _horizontal = value; }
    bool Vertical() const { return _vertical; }
    void SetVertical(bool value) { _vertical = value; }
    MovementType GetMovementType() const { return _movementType; }
    void SetMovementType(MovementType type) { _movementType = type; }
    /// Spring time of the elastic return, in seconds; 0.1 by default.
    float Elasticity() const { return _elasticity; }
    void SetElasticity(float value) { _elasticity = value; }
    bool Inertia() const { return _inertia; }
    void SetInertia(bool value) { _inertia = value; }
    /// Fraction of the velocity left after one second; 0.135 by default.
    float DecelerationRate() const { return _decelerationRate; }
    void SetDecelerationRate(float value) { _decelerationRate = value; }
    float ScrollSensitivity() const { return _scrollSensitivity; }
    void SetScrollSensitivity(float value) { _scrollSensitivity = value; }
    /// Content speed in canvas units per second.
    const Vector2& Velocity() const { return _velocity; }
    void SetVelocity(const Vector2& velocity) { _velocity = velocity; }
    bool IsDragging() const { return _dragging; }

    /// 0 shows the content's left (bottom) edge, 1 its right (top) edge; a content no larger
    /// than the viewport reads 0 or 1.
    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(const Vector2& value);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    /// Stops the inertia.
    void StopMovement() { _velocity = Vector2::Zero; }

    void OnInitializePotentialDrag(const PointerEvent& eventData) override;
    void OnBeginDrag(const PointerEvent& eventData) override;
    void OnDrag(const PointerEvent& eventData) override;
    void OnEndDrag(const PointerEvent& eventData) override;
    void OnScroll(const PointerEvent& eventData) override;
    void LateUpdate() override;

private:
    struct Box {
        Vector2 min, max;
        Vector2 Size() const { return max - min; }
        bool operator==(const Box& o) const {
            return min.x == o.min.x && min.y == o.min.y && max.x == o.max.x && max.y == o.max.y;
        }
    };
    RectTransform* ViewRect() const;
    void UpdateBounds(Box& view, Box& content) const;
    Vector2 CalculateOffset(const Box& view, const Box& content, const Vector2& delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPosition(float value, int axis);
    static float RubberDelta(float overStretching, float viewSize);

    Ref<RectTransform> _content;
    Ref<RectTransform> _viewport;
    bool _horizontal = true;
    bool _vertical = true;
    MovementType _movementType = MovementType::Elastic;
    float _elasticity = 0.1f;
    bool _inertia = true;
    float _decelerationRate = 0.135f;
    float _scrollSensitivity = 1.0f;
    Vector2 _velocity;
    bool _dragging = false;
    bool _scrolling = false;
    Vector2 _pointerStartLocal;
    Vector2 _contentStartPosition;
    Vector2 _prevPosition;
    Box _prevView, _prevContent;
    bool _hasPrev = false;
};

}  // namespace engine
