// TrailRenderer: a trail of points that its object leaves as it moves. Each frame after
// LateUpdate, on scaled frame time, points older than Time() seconds go, and while the trail
// emits a point is added where the object is when it has moved at least MinVertexDistance from
// the last one. Nothing is drawn.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"

namespace engine {

class TrailRenderer : public Component {
public:
    TrailRenderer();
    ~TrailRenderer() override;

    bool Enabled() const { return EnabledSelf(); }
    void SetEnabled(bool enabled) { SetEnabledSelf(enabled); }
    /// Enabled on an active object and holding points.
    bool IsVisible() const { return IsLive() && !_points.empty(); }

    /// Whether moving adds points (true at first).
    bool Emitting() const { return _emitting; }
    void SetEmitting(bool emitting) { _emitting = emitting; }
    /// Seconds a point lasts; 5 at first. Negative values count as 0.
    float Time() const { return _time; }
    void SetTime(float seconds) { _time = seconds > 0.0f ? seconds : 0.0f; }
    float MinVertexDistance() const { return _minVertexDistance; }
    void SetMinVertexDistance(float distance) { _minVertexDistance = distance; }

    int32_t PositionCount() const { return static_cast<int32_t>(_points.size()); }
    /// Point `index` in world space; throws IndexOutOfRangeException for a bad index.
    Vector3 GetPosition(int32_t index) const;
    /// Adds a point now.
    void AddPosition(const Vector3& position);
    /// Removes every point.
    void Clear() { _points.clear(); }

private:
    friend struct TrailSystem;
    struct Point {
        Vector3 position;
        float born;
    };
    void Step(float dt);

    std::vector<Point> _points;
    float _clock = 0.0f;
    float _time = 5.0f;
    float _minVertexDistance = 0.1f;
    bool _emitting = true;

    REFLECT_DERIVED(TrailRenderer, Component, SERIALIZED(_time), SERIALIZED(_minVertexDistance),
                    SERIALIZED(_emitting))
};

}  // namespace engine
