// Scalar math of the engine: constants, rounding, clamping, interpolation and smoothing.
// Every operation works in single precision; the transcendental functions go through double
// and round the result back to float.
#pragma once
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>

namespace engine {

struct Mathf {
    Mathf() = delete;

    static constexpr float PI = 3.14159274f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
    static constexpr float Rad2Deg = 1.0f / Deg2Rad;
    /// The smallest positive float (a denormal, 1.401298e-45).
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

    static float Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
    static float Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
    static float Tan(float f) { return static_cast<float>(std::tan(static_cast<double>(f))); }
    static float Asin(float f) { return static_cast<float>(std::asin(static_cast<double>(f))); }
    static float Acos(float f) { return static_cast<float>(std::acos(static_cast<double>(f))); }
    static float Atan(float f) { return static_cast<float>(std::atan(static_cast<double>(f))); }
    static float Atan2(float y, float x) {
        return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Abs(float f) { return std::fabs(f); }
    /// The magnitude of `value`; throws OverflowException for the smallest int.
    static int32_t Abs(int32_t value);
    static float Pow(float f, float p) {
        return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p)));
    }
    static float Exp(float power) {
        return static_cast<float>(std::exp(static_cast<double>(power)));
    }
    static float Log(float f) { return static_cast<float>(std::log(static_cast<double>(f))); }
    /// The logarithm of `f` in base `p`.
    static float Log(float f, float p) {
        return static_cast<float>(std::log(static_cast<double>(f)) /
                                  std::log(static_cast<double>(p)));
    }
    static float Log10(float f) { return static_cast<float>(std::log10(static_cast<double>(f))); }

    /// The smaller value; `b` when they are unordered (NaN).
    static float Min(float a, float b) { return a < b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    /// The smallest of the values; 0 for none.
    static float Min(std::span<const float> values);
    static float Min(std::initializer_list<float> values) {
        return Min(std::span(values.begin(), values.size()));
    }
    static int32_t Min(std::span<const int32_t> values);
    static int32_t Min(std::initializer_list<int32_t> values) {
        return Min(std::span(values.begin(), values.size()));
    }
    /// The larger value; `b` when they are unordered (NaN).
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    /// The largest of the values; 0 for none.
    static float Max(std::span<const float> values);
    static float Max(std::initializer_list<float> values) {
        return Max(std::span(values.begin(), values.size()));
    }
    static int32_t Max(std::span<const int32_t> values);
    static int32_t Max(std::initializer_list<int32_t> values) {
        return Max(std::span(values.begin(), values.size()));
    }

    static float Ceil(float f) { return std::ceil(f); }
    static float Floor(float f) { return std::floor(f); }
    /// The nearest whole number; halves go to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
    static float Round(float f);
    /// The int forms saturate at the int range; NaN gives 0.
    static int32_t CeilToInt(float f) { return ToInt(std::ceil(f)); }
    static int32_t FloorToInt(float f) { return ToInt(std::floor(f)); }
    static int32_t RoundToInt(float f) { return ToInt(Round(f)); }
    /// The whole part, cut toward zero (2.9 -> 2, -2.9 -> -2).
    static int32_t TruncToInt(float f) { return ToInt(std::trunc(f)); }
    /// a + b and a x b, held at the int range instead of wrapping.
    static int32_t AddSaturated(int32_t a, int32_t b) {
        return ClampToInt(static_cast<int64_t>(a) + static_cast<int64_t>(b));
    }
    static int32_t MultiplySaturated(int32_t a, int32_t b) {
        return ClampToInt(static_cast<int64_t>(a) * static_cast<int64_t>(b));
    }
    /// `value` held at the int range.
    static int32_t ClampToInt(int64_t value) {
        if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
        if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(value);
    }

    /// 1 for zero and positive values, -1 for negative ones.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    /// `value` limited to [min, max] (min wins when min > max).
    static float Clamp(float value, float min, float max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    /// a + (b - a) * t with t clamped to [0, 1].
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    /// Lerp along the shorter way round the circle, in degrees.
    static float LerpAngle(float a, float b, float t);
    /// Where `value` lies between a and b, clamped to [0, 1]; 0 when a == b.
    static float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }

    /// `current` moved toward `target` by at most `maxDelta`, never past it.
    static float MoveTowards(float current, float target, float maxDelta) {
        if (Abs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    /// MoveTowards for degrees, along the shorter way round.
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    /// Hermite interpolation from `from` to `to`, t clamped to [0, 1].
    static float SmoothStep(float from, float to, float t);

    /// Moves `current` toward `target` like a critically damped spring that reaches it in
    /// about `smoothTime` seconds (at least 0.0001), with speed at most `maxSpeed` (pass
    /// Infinity for no limit), over one step of `deltaTime` (callers pass
    /// engine::Time::DeltaTime() for the frame). Updates `currentVelocity`; never overshoots.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    /// SmoothDamp for degrees, along the shorter way round.
    static float SmoothDampAngle(float current, float target, float& currentVelocity,
                                 float smoothTime, float maxSpeed, float deltaTime);

    /// Whether a and b are equal within a relative 1e-6 (or 8 Epsilon near zero).
    static bool Approximately(float a, float b) {
        return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }

    /// `t` wrapped into [0, length].
    static float Repeat(float t, float length) {
        return Clamp(t - Floor(t / length) * length, 0.0f, length);
    }
    /// `t` bouncing between 0 and `length`.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - Abs(t - length);
    }
    /// The shortest signed difference from `current` to `target`, in degrees within (-180, 180].
    static float DeltaAngle(float current, float target) {
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }

    /// Whether `value` is a positive power of two.
    static bool IsPowerOfTwo(int32_t value) { return value > 0 && (value & (value - 1)) == 0; }
    /// The smallest power of two >= value (0 for values <= 0; wraps to the smallest int above
    /// 2^30).
    static int32_t NextPowerOfTwo(int32_t value);
    /// The power of two nearest to `value`; ties go up.
    static int32_t ClosestPowerOfTwo(int32_t value);

private:
    static int32_t ToInt(float whole);
};

}  // namespace engine
