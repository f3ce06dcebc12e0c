// Curve: a stored keyframe curve (time, value and tangents per key), evaluated by the engine's
// curve with cubic Hermite interpolation between neighbouring keys.
#pragma once
#include <memory>
#include <utility>

#include "engine/anim/animation_curve.h"
#include "engine/core/array.h"
#include "engine/reflect/reflect.h"

struct Curve {
    struct Keyframe {
        float time = 0.0f;
        float value = 0.0f;
        float inTangent = 0.0f;
        float outTangent = 0.0f;

        /// The engine's keyframe with the same four values.
        engine::Keyframe ToEngine() const { return {time, value, inTangent, outTangent}; }

        REFLECT_STRUCT(Curve::Keyframe, time, value, inTangent, outTangent)
    };

    /// A curve without keys.
    static Curve New();

    /// Whether the key array exists.
    bool IsValid() const { return !_keys.IsNull(); }
    /// Builds the engine curve from the keys when it is missing, or always when `forced`.
    void EnsureInit(bool forced = false);
    /// The curve's value at `time` (the engine curve is built first when missing).
    float Evaluate(float time);
    /// The time of the last key; a range error without keys.
    float TotalTime() const { return _keys[_keys.Length() - 1].time; }

    const engine::Array<Keyframe>& Keys() const { return _keys; }
    /// Replaces the keys; the engine curve is built again on its next use.
    void SetKeys(engine::Array<Keyframe> keys) {
        _keys = std::move(keys);
        _curve = nullptr;
    }

    REFLECT_STRUCT(Curve, SERIALIZED(_keys))

private:
    engine::Array<Keyframe> _keys = nullptr;
    std::shared_ptr<const engine::AnimationCurve> _curve;
};
