// Frame-rate independent smoothing and a tolerant float comparison.
#pragma once

class MathExtensions {
public:
    /// 1 - (1 - targetRateFor60Fps)^(deltaTime x 60): the factor that, applied each frame,
    /// converges as fast as `targetRateFor60Fps` applied at 60 frames per second.
    static float CalculateLerpAmount(float targetRateFor60Fps, float deltaTime);
    /// True when `a` and `b` differ by less than 0.0001; false when either is not a number.
    static bool ApproximatelyClose(float a, float b);
};
