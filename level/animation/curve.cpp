/*
 * Builds the engine's curve from the stored keys on first use and keeps that read-only copy, so
 * evaluations reuse it until the keys are replaced or a rebuild is forced.
 */
#include "level/animation/curve.h"

#include <vector>

REFLECT_DEFINE(Curve::Keyframe)
REFLECT_DEFINE(Curve)

Curve Curve::New() {
    Curve curve;
    curve._keys = engine::Array<Keyframe>();
    return curve;
}

void Curve::EnsureInit(bool forced) {
    if (_curve && !forced) return;
    std::vector<engine::Keyframe> keys;
    keys.reserve(static_cast<size_t>(_keys.Length()));
    for (const Keyframe& key : _keys) keys.push_back(key.ToEngine());
    _curve = std::make_shared<const engine::AnimationCurve>(std::move(keys));
}

float Curve::Evaluate(float time) {
    EnsureInit();
    return _curve->Evaluate(time);
}
