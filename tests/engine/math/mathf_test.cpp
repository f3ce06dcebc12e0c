/*
 * Pins down the scalar helpers of Mathf, mostly with local tables of inputs and expected results
 * that a loop walks, streaming the input so a failure names its row. Rounding, saturation and
 * power-of-two results are compared exactly, while results of float arithmetic get the few-ulp
 * tolerance of EXPECT_FLOAT_EQ. The smooth-damp tests instead run a simulation: each returned
 * value and the velocity updated by reference feed the next call, so the two have to be carried
 * along together.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/base/errors.h"

using engine::Mathf;

TEST(Mathf, RoundsHalvesToEven) {
    // 2.4999998f and 2.5000002f are the floats next to 2.5f, so only an exact tie may go to the
    // even side. 8388609 is 2^23 + 1, where floats have no fraction left: adding 0.5 and flooring
    // would give 8388610.
    const struct {
        float in, out;
    } cases[] = {
        {2.5f, 2.0f},       {3.5f, 4.0f},
        {-2.5f, -2.0f},     {-3.5f, -4.0f},
        {0.5f, 0.0f},       {1.5f, 2.0f},
        {2.4999998f, 2.0f}, {2.5000002f, 3.0f},
        {-0.4f, -0.0f},     {8388609.0f, 8388609.0f},
        {-1.7f, -2.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::Round(c.in), c.out) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), static_cast<int>(c.out)) << c.in;
    }
    // EXPECT_EQ treats -0.0f and 0.0f as equal, so the -0.4f row above cannot notice a lost sign;
    // signbit can.
    EXPECT_TRUE(std::signbit(Mathf::Round(-0.4f)));
}

TEST(Mathf, IntConversionsFloorCeilAndSaturate) {
    // The four conversions differ most on negative halves: -1.5 floors to -2, ceils to -1, rounds
    // to the even -2 and truncates to -1. A plain cast of 1e10f or NaN to int is undefined in C++,
    // so these rows require saturation at the int limits and 0 for NaN.
    const struct {
        float in;
        int floor, ceil, round, trunc;
    } cases[] = {
        {-0.5f, -1, 0, 0, 0},
        {1.5f, 1, 2, 2, 1},
        {-1.5f, -2, -1, -2, -1},
        {2.9f, 2, 3, 3, 2},
        {-2.9f, -3, -2, -3, -2},
        {1e10f, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {-1e10f, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {NAN, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::FloorToInt(c.in), c.floor) << c.in;
        EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceil) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.round) << c.in;
        EXPECT_EQ(Mathf::TruncToInt(c.in), c.trunc) << c.in;
    }
}

TEST(Mathf, ConstantsAndSign) {
    // This is the smallest positive denormal float, so the comparison with zero also fails if
    // denormals are treated as zero.
    EXPECT_EQ(Mathf::Epsilon, 1.401298e-45f);
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    EXPECT_FLOAT_EQ(180.0f * Mathf::Deg2Rad, Mathf::PI);
    EXPECT_FLOAT_EQ(Mathf::PI * Mathf::Rad2Deg, 180.0f);
    // Both zeros count as positive: Sign returns 1 or -1 here and not 0.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
}

TEST(Mathf, RepeatPingPongAndAngles) {
    // Repeat wraps into the range from 0 up to but excluding the length, also for negative input:
    // -10 becomes 350, and 720 becomes 0 rather than 360.
    EXPECT_FLOAT_EQ(Mathf::Repeat(370.0f, 360.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-10.0f, 360.0f), 350.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(720.0f, 360.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(3.0f, 2.5f), 0.5f);

    // With length 2 the value rises to 2 and falls back over a period of 4, so 3 gives 1 and 4
    // gives 0. Negative input mirrors, so -1 gives 1.
    const struct {
        float t, pingPong;
    } bounce[] = {{1, 1}, {2, 2}, {3, 1}, {4, 0}, {5, 1}, {-1, 1}};
    for (const auto& c : bounce) EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, 2.0f), c.pingPong) << c.t;

    // The result is the shorter signed turn, above -180 and up to 180. A half turn is reported as
    // +180 from either side, while 181 becomes -179.
    const struct {
        float from, to, delta;
    } deltas[] = {
        {10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, 181, -179}, {0, -180, 180}, {720, 0, 0},
    };
    for (const auto& c : deltas)
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.from, c.to), c.delta) << c.from << " " << c.to;

    // LerpAngle adds a part of the 20 degree turn to the start and does not wrap, hence 360 and,
    // with t clamped to 1, 370.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 2.0f), 370.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // The step of 30 covers the remaining 20 degrees, so the target comes back as it was passed
    // in, 10 and not 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
}

TEST(Mathf, InterpolationClampsAndInverts) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    // A reversed range works as well: (2.5 - 10) / (0 - 10) is 0.75. An empty range, where a
    // equals b, gives 0 instead of a division by zero.
    const struct {
        float a, b, value, t;
    } inverse[] = {
        {0, 10, 5, 0.5f},     {0, 10, 20, 1}, {0, 10, -5, 0},
        {10, 0, 2.5f, 0.75f}, {5, 5, 3, 0},   {5, 5, 5, 0},
    };
    for (const auto& c : inverse)
        EXPECT_FLOAT_EQ(Mathf::InverseLerp(c.a, c.b, c.value), c.t) << c.a << " " << c.b;
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    // The curve is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625, times 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 3.0f), 10.0f);
}

TEST(Mathf, MoveTowardsStopsAtTheTarget) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 20.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, -3.0f), -3.0f);  // a negative step moves away
}

TEST(Mathf, SmoothDampConvergesWithoutOvershoot) {
    const struct {
        // The third row takes time steps five times longer than the smoothing time, and the last
        // has no smoothing time at all; both must still settle without overshoot.
        float from, to, smoothTime, deltaTime;
    } cases[] = {
        {0, 10, 0.3f, 1.0f / 60},
        {10, 0, 0.3f, 1.0f / 60},
        {0, 10, 0.1f, 0.5f},
        {-3, 4, 0.0f, 0.02f},
    };
    for (const auto& c : cases) {
        float value = c.from, velocity = 0.0f;
        // Multiplying by the direction lets the same two checks serve rising and falling cases.
        // ASSERT ends the test at the first bad step instead of reporting up to 600 of them.
        const float direction = c.to > c.from ? 1.0f : -1.0f;
        for (int step = 0; step < 600; ++step) {
            const float next = Mathf::SmoothDamp(value, c.to, velocity, c.smoothTime,
                                                 Mathf::Infinity, c.deltaTime);
            ASSERT_GE((next - value) * direction, 0.0f) << "moved back at step " << step;
            ASSERT_LE((next - c.to) * direction, 0.0f) << "overshot at step " << step;
            value = next;
        }
        EXPECT_NEAR(value, c.to, 1e-3f) << c.from << " -> " << c.to;
    }
}

TEST(Mathf, SmoothDampHonoursTheSpeedLimitAndZeroTime) {
    float value = 0.0f, velocity = 0.0f;
    for (int step = 0; step < 60; ++step) {
        const float next = Mathf::SmoothDamp(value, 100.0f, velocity, 0.5f, 5.0f, 0.1f);
        // The limit of 5 units per second allows 0.5 per step of 0.1 s; the factor 1.0001 leaves
        // room for rounding in the subtraction.
        EXPECT_LE(next - value, 5.0f * 0.1f * 1.0001f) << step;
        value = next;
    }
    // Sixty steps at full speed cover 30 units, so passing 20 shows that the value really travels
    // near the limit.
    EXPECT_GT(value, 20.0f);

    // No time passes, so the value must stay put, whether at rest or moving, and a resting
    // velocity must remain 0 rather than turn into NaN through a division by the time step.
    velocity = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(4.0f, 4.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 4.0f);
    EXPECT_EQ(velocity, 0.0f);
    velocity = 2.0f;
    EXPECT_EQ(Mathf::SmoothDamp(1.0f, 4.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 1.0f);
}

TEST(Mathf, SmoothDampAngleTakesTheShortWay) {
    float angle = 350.0f, velocity = 0.0f;
    for (int step = 0; step < 300; ++step)
        angle = Mathf::SmoothDampAngle(angle, 10.0f, velocity, 0.2f, Mathf::Infinity, 1.0f / 60);
    // The angle goes 20 degrees forward through 360 and is not wrapped back, so it ends near 370
    // instead of 10.
    EXPECT_NEAR(angle, 370.0f, 1e-2f);
}

TEST(Mathf, ApproximatelyIsRelativeWithADenormalFloor) {
    // The rows bracket the tolerance. At 1e6 a gap of 0.5 passes and 2 fails, so it is near one
    // part in a million; against zero, 1e-45 passes but 1e-40 does not.
    const struct {
        float a, b;
        bool same;
    } cases[] = {
        {1.0f, 1.0000001f, true}, {1.0f, 1.00001f, false},   {0.0f, 1e-45f, true},
        {0.0f, 1e-40f, false},    {1e6f, 1e6f + 0.5f, true}, {1e6f, 1e6f + 2.0f, false},
        {-1.0f, 1.0f, false},     {0.0f, -0.0f, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(Mathf, PowersOfTwo) {
    // Six lies midway between 4 and 8, and the tie goes up. Five is nearer to 4, although its next
    // power is 8. Zero and negative values give 0 and are not powers.
    const struct {
        int value;
        bool isPower;
        int next, closest;
    } cases[] = {
        {0, false, 0, 0}, {1, true, 1, 1},    {3, false, 4, 4},     {5, false, 8, 4},
        {6, false, 8, 8}, {64, true, 64, 64}, {65, false, 128, 64}, {-8, false, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::IsPowerOfTwo(c.value), c.isPower) << c.value;
        EXPECT_EQ(Mathf::NextPowerOfTwo(c.value), c.next) << c.value;
        EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.value), c.closest) << c.value;
    }
}

TEST(Mathf, MinMaxOfListsAndIntAbs) {
    EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
    EXPECT_EQ(Mathf::Max({3, -1, 7}), 7);
    // An empty list yields 0 instead of reading a first element that does not exist.
    EXPECT_EQ(Mathf::Min(std::span<const float>()), 0.0f);
    EXPECT_EQ(Mathf::Max(std::span<const int32_t>()), 0);
    EXPECT_EQ(Mathf::Abs(-5), 5);
    // The absolute value of INT_MIN is 2147483648, one more than an int can hold, so it throws
    // rather than returning a negative number.
    EXPECT_THROW(Mathf::Abs(INT_MIN), engine::OverflowException);
}
