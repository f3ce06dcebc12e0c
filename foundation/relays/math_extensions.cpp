/*
 * Stateless float helpers for smoothing and comparison.
 */
#include "foundation/relays/math_extensions.h"

#include <cmath>

#include "engine/math/mathf.h"

float MathExtensions::CalculateLerpAmount(float targetRateFor60Fps, float deltaTime) {
    // A rate of 0.5 at 30 frames per second has exponent 2: 1 - 0.25 = 0.75.
    return 1.0f - engine::Mathf::Pow(1.0f - targetRateFor60Fps, deltaTime * 60.0f);
}

bool MathExtensions::ApproximatelyClose(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return false;
    const float high = a > b ? a : b;
    const float low = a > b ? b : a;
    return high - 0.0001f < low;
}
