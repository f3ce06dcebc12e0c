/*
 * Holds the longer scalar functions: extremes over spans, rounding, conversion to int, angle
 * steps, smoothing and power-of-two searches. The angle functions reduce a difference to the
 * shorter way round and then treat it as a plain number. The header's float-to-int forms all end
 * in ToInt, which handles NaN and values outside the int range.
 */
#include "engine/math/mathf.h"

#include "engine/base/errors.h"

namespace engine {

int32_t Mathf::Abs(int32_t value) {
    if (value == std::numeric_limits<int32_t>::min())
        throw OverflowException(
            "Negating the minimum value of a twos complement number is invalid.");
    return value < 0 ? -value : value;
}

float Mathf::Min(std::span<const float> values) {
    if (values.empty()) return 0.0f;
    float m = values[0];
    // Comparisons with NaN are false, so a NaN after the first element is skipped, but one in
    // first place stays.
    for (float v : values.subspan(1))
        if (v < m) m = v;
    return m;
}

int32_t Mathf::Min(std::span<const int32_t> values) {
    if (values.empty()) return 0;
    int32_t m = values[0];
    for (int32_t v : values.subspan(1))
        if (v < m) m = v;
    return m;
}

float Mathf::Max(std::span<const float> values) {
    if (values.empty()) return 0.0f;
    float m = values[0];
    for (float v : values.subspan(1))
        if (v > m) m = v;
    return m;
}

int32_t Mathf::Max(std::span<const int32_t> values) {
    if (values.empty()) return 0;
    int32_t m = values[0];
    for (int32_t v : values.subspan(1))
        if (v > m) m = v;
    return m;
}

float Mathf::Round(float f) {
    float r = std::floor(f);
    // Exact for every finite float: f and its floor lie within a factor of two of each other
    // (or the floor is 0 or -1, where the difference cannot land on a false half).
    const float frac = f - r;
    // For -2.5 the floor is -3 and frac is 0.5; -3 is odd, so the result steps up to -2.
    if (frac > 0.5f || (frac == 0.5f && std::fmod(r, 2.0f) != 0.0f)) r += 1.0f;
    // Keeps the sign of a zero result: -0.3 rounds to -0.
    return r == 0.0f ? std::copysign(0.0f, f) : r;
}

int32_t Mathf::ToInt(float whole) {
    if (std::isnan(whole)) return 0;
    // The bound is 2^31 because the largest int has no exact float. Casting a float outside the
    // int range is undefined, so both ends are caught first.
    if (whole >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (whole < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(whole);
}

float Mathf::LerpAngle(float a, float b, float t) {
    // From 350 to 10 the difference -340 wraps to 20, so t = 0.5 gives 360; the result is not
    // wrapped back.
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * Clamp01(t);
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    // Returns the target as the caller wrote it, since current + delta may differ from it by whole
    // turns.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of e^-x, the decay of the spring over this step.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTo = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    // Limiting the distance limits the speed. The spring then aims at this nearer target, while
    // originalTo keeps the real one for the landing test.
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Landing on or past the target stops there, at rest.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

int32_t Mathf::NextPowerOfTwo(int32_t value) {
    // Subtracting 1 first lets a power of two map to itself. The shifts then fill every bit below
    // the highest set one: 5 becomes 4 (100), then 7 (111), and adding 1 gives 8.
    uint32_t v = static_cast<uint32_t>(value) - 1u;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return static_cast<int32_t>(v + 1u);
}

int32_t Mathf::ClosestPowerOfTwo(int32_t value) {
    const int32_t next = NextPowerOfTwo(value);
    const int32_t prev = next >> 1;
    // For 6 the neighbours 4 and 8 are both 2 away, and the strict comparison picks 8. The 64-bit
    // differences cannot overflow, even when next is the smallest int.
    if (static_cast<int64_t>(value) - prev < static_cast<int64_t>(next) - value) return prev;
    return next;
}

}  // namespace engine
