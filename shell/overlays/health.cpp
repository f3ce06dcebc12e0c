/*
 * Clamps current health on each change: with 80 current, SetMax(50) leaves 50, while SetMax(100)
 * leaves 80.
 */
#include "shell/overlays/health.h"

#include "engine/math/mathf.h"

REFLECT_DEFINE(Health)

void Health::SetMax(float max) {
    _max = max;
    _current = engine::Mathf::Clamp(_current, 0.0f, _max);
}

void Health::SetCurrent(float current) { _current = engine::Mathf::Clamp(current, 0.0f, _max); }
