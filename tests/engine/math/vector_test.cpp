/*
 * Tests the float and integer vectors together, along with the index checks of the quaternion and
 * colour types. Float vectors compare approximately with == and exactly with Equals, so the choice
 * between EXPECT_EQ and Equals states how precise a result has to be. Zero-length input gets a
 * defined result throughout the direction tests instead of NaN. The integer tests concentrate on
 * the limits of int, where operations wrap, saturate or throw.
 */
#include "engine/math/vector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_set>

#include "engine/base/errors.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector_int.h"
#include "math_test_support.h"

using namespace engine;

TEST(Vector, IndexersReachTheFieldsAndRejectOtherIndices) {
    Vector3 v(1, 2, 3);
    v[2] = 7;
    EXPECT_EQ(v.z, 7.0f);
    EXPECT_EQ(Vector4(1, 2, 3, 4)[3], 4.0f);
    EXPECT_EQ(Vector2Int(5, 6)[1], 6);

    // Each read is held in a lambda so that it throws inside the try block below. The wording
    // belongs to each type, and some messages include the index.
    const struct {
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {[] { (void)Vector2()[2]; }, "Invalid Vector2 index!"},
        {[] { (void)Vector3()[3]; }, "Invalid Vector3 index!"},
        {[] { (void)Vector3()[-1]; }, "Invalid Vector3 index!"},
        {[] {
             // Covers assignment: the check has to fire when the indexer is called, before there
             // is a reference to write through.
             Vector4 w;
             w[4] = 1;
         },
         "Invalid Vector4 index!"},
        {[] { (void)Quaternion()[4]; }, "Invalid Quaternion index!"},
        {[] { (void)Vector2Int()[2]; }, "Invalid Vector2Int index addressed: 2!"},
        {[] { (void)Vector3Int()[-1]; }, "Invalid Vector3Int index addressed: -1!"},
        {[] { (void)Color()[4]; }, "Invalid Color index(4)!"},
        {[] { (void)Color32()[5]; }, "Invalid Color32 index(5)!"},
    };
    for (const auto& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const IndexOutOfRangeException& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(Vector, EqualityIsApproximateAndEqualsIsExact) {
    const Vector3 a(1, 2, 3);
    // A gap of about 1e-6 is within the tolerance of == and one of 1e-4 is not, while Equals
    // rejects even the small one.
    EXPECT_EQ(a, Vector3(1, 2, 3.000001f));
    EXPECT_FALSE(a.Equals(Vector3(1, 2, 3.000001f)));
    EXPECT_NE(a, Vector3(1, 2, 3.0001f));
    EXPECT_EQ(Vector2(1, 2), Vector2(1.000003f, 2));
    EXPECT_NE(Vector4(0, 0, 0, 1), Vector4(0, 0, 0, 1.0001f));
    // NaN is unequal to itself under ==, as for plain floats, but Equals treats the two as the
    // same value.
    const Vector3 nan(NAN, 0, 0);
    EXPECT_NE(nan, nan);
    EXPECT_TRUE(nan.Equals(nan));
}

TEST(Vector, NormalizeGivesUnitLengthOrZero) {
    EXPECT_EQ(Vector3(3, 4, 0).Normalized(), Vector3(0.6f, 0.8f, 0));
    // A vector this short becomes exactly zero, because scaling it up to unit length would mostly
    // magnify rounding error.
    EXPECT_TRUE(Vector3(1e-6f, 0, 0).Normalized().Equals(Vector3::Zero));
    EXPECT_EQ(Vector2(0, 5).Normalized(), Vector2::Up);
    EXPECT_TRUE(Vector4(0, 0, 1e-6f, 0).Normalized().Equals(Vector4::Zero));
    Vector3 v(0, -2, 0);
    v.Normalize();
    EXPECT_EQ(v, Vector3::Down);
    EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).Magnitude(), 2.0f);
}

TEST(Vector, CrossFollowsTheLeftHandedAxes) {
    // Swapping the operands flips the sign, so each line fixes both the order and the direction of
    // the result.
    EXPECT_EQ(Vector3::Cross(Vector3::Up, Vector3::Forward), Vector3::Right);
    EXPECT_EQ(Vector3::Cross(Vector3::Right, Vector3::Up), Vector3::Forward);
    EXPECT_EQ(Vector3::Cross(Vector3::Forward, Vector3::Right), Vector3::Up);
}

TEST(Vector, AnglesInDegrees) {
    // Length does not matter, so (2, 0, 0) and (5, 0, 0) are 0 degrees apart. Zero or nearly zero
    // vectors have no direction and give 0, not the NaN of a division by zero.
    const struct {
        Vector3 from, to;
        float angle;
    } cases[] = {
        {Vector3::Right, Vector3::Up, 90}, {Vector3::Right, Vector3::Left, 180},
        {Vector3::Right, {1, 1, 0}, 45},   {Vector3::Zero, Vector3::Up, 0},
        {{2, 0, 0}, {5, 0, 0}, 0},         {{1e-16f, 0, 0}, Vector3::Up, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-3f) << c.from.ToString();

    // The axis decides the sign: the same pair of vectors gives 90 seen from Up and -90 from Down.
    // In 2D, counterclockwise is positive and a half turn is +180.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward, Vector3::Right, Vector3::Up), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward, Vector3::Right, Vector3::Down), -90.0f,
                1e-3f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Right, Vector2::Up), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Up, Vector2::Right), -90.0f, 1e-3f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Right, Vector2::Left), 180.0f, 1e-3f);
    EXPECT_EQ(Vector2::Angle(Vector2::Zero, Vector2::Up), 0.0f);
}

TEST(Vector, ProjectionsAndReflection) {
    // The target's length cancels out: dot 2 over squared length 4, times (2, 0, 0), is (1, 0, 0).
    EXPECT_EQ(Vector3::Project({1, 1, 0}, {2, 0, 0}), Vector3(1, 0, 0));
    EXPECT_TRUE(Vector3::Project({1, 1, 0}, Vector3::Zero).Equals(Vector3::Zero));
    EXPECT_EQ(Vector3::ProjectOnPlane({1, 1, 0}, {0, 3, 0}), Vector3(1, 0, 0));
    // Without a normal there is nothing to remove, so the vector comes back unchanged, whereas
    // Project onto zero gives zero.
    EXPECT_TRUE(Vector3::ProjectOnPlane({1, 1, 0}, Vector3::Zero).Equals(Vector3(1, 1, 0)));
    // Reflection subtracts twice the part along the normal: (1, -1, 0) - 2 * (-1) * (0, 1, 0) =
    // (1, 1, 0).
    EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::Up), Vector3(1, 1, 0));
    EXPECT_EQ(Vector2::Reflect({1, -1}, Vector2::Up), Vector2(1, 1));
    EXPECT_EQ(Vector4::Project({1, 2, 3, 4}, {0, 0, 0, 2}), Vector4(0, 0, 0, 4));
    EXPECT_TRUE(Vector4::Project({1, 2, 3, 4}, Vector4::Zero).Equals(Vector4::Zero));
    EXPECT_EQ(Vector2::Perpendicular(Vector2::Right), Vector2::Up);
}

TEST(Vector, StepsAndClampsNeverPassTheirLimits) {
    EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero, {10, 0, 0}, 3), Vector3(3, 0, 0));
    // The target is sqrt(1 + 4 + 4) = 3 away, less than the step, so the target itself is returned
    // exactly.
    EXPECT_TRUE(Vector3::MoveTowards(Vector3::Zero, {1, 2, 2}, 3.5f).Equals(Vector3(1, 2, 2)));
    EXPECT_EQ(Vector2::MoveTowards(Vector2::Zero, {0, 10}, 4), Vector2(0, 4));
    EXPECT_EQ(Vector4::MoveTowards(Vector4::Zero, {0, 0, 0, 10}, 4), Vector4(0, 0, 0, 4));
    // A length of 5 is cut to 2.5 by halving each component, which keeps the direction. The next
    // line shows that a vector within the limit is left untouched.
    EXPECT_EQ(Vector3::ClampMagnitude({3, 4, 0}, 2.5f), Vector3(1.5f, 2, 0));
    EXPECT_TRUE(Vector3::ClampMagnitude({3, 4, 0}, 6).Equals(Vector3(3, 4, 0)));
    EXPECT_EQ(Vector2::ClampMagnitude({0, -8}, 2), Vector2(0, -2));
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 2), Vector3(2, 4, 6));
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 0.5f), Vector3(1, 2, 3));
    EXPECT_EQ(Vector3::LerpUnclamped({0, 0, 0}, {2, 4, 6}, -1), Vector3(-2, -4, -6));
}

TEST(Vector, SmoothDampConvergesWithoutPassingTheTarget) {
    const Vector3 start(0, 0, 0), target(10, -5, 2);
    Vector3 value = start, velocity;
    float lastDistance = Vector3::Distance(value, target);
    for (int step = 0; step < 600; ++step) {
        value = Vector3::SmoothDamp(value, target, velocity, 0.3f, Mathf::Infinity, 1.0f / 60);
        const float distance = Vector3::Distance(value, target);
        // The distance may not grow from one step to the next, which rules out swinging around the
        // target.
        ASSERT_LE(distance, lastDistance) << step;
        // The dot product turns positive once the value crosses the plane through the target at
        // right angles to the path, so this catches overshoot in any direction of travel.
        ASSERT_LE(Vector3::Dot(target - start, value - target), 0.0f) << step;
        lastDistance = distance;
    }
    EXPECT_EQ(value, target);

    Vector2 flat, flatVelocity;
    // At no more than 2 units per second the 5 units to the target need at least 2.5 s; the loop
    // simulates 10 s.
    for (int step = 0; step < 200; ++step)
        flat = Vector2::SmoothDamp(flat, {3, 4}, flatVelocity, 0.1f, 2.0f, 0.05f);
    EXPECT_EQ(flat, Vector2(3, 4));
    velocity = {1, 1, 1};  // a zero time step changes nothing
    EXPECT_TRUE(
        Vector3::SmoothDamp(target, target, velocity, 0.3f, Mathf::Infinity, 0).Equals(target));
    EXPECT_TRUE(velocity.Equals(Vector3(1, 1, 1)));
}

TEST(Vector, ConversionsKeepOrFillComponents) {
    EXPECT_TRUE(Vector3(Vector2(1, 2)).Equals(Vector3(1, 2, 0)));
    EXPECT_TRUE(Vector2(Vector3(1, 2, 3)).Equals(Vector2(1, 2)));
    // The added w is 0, so a converted point has to be given w = 1 explicitly before a matrix can
    // translate it.
    EXPECT_TRUE(Vector4(Vector3(1, 2, 3)).Equals(Vector4(1, 2, 3, 0)));
    EXPECT_TRUE(Vector3(Vector4(1, 2, 3, 4)).Equals(Vector3(1, 2, 3)));
    EXPECT_TRUE(Vector2(Vector4(1, 2, 3, 4)).Equals(Vector2(1, 2)));
    // Written with = so that it compiles only while the integer vectors convert implicitly; the
    // conversions above use constructor syntax, which does not prove that.
    const Vector2 fromInt = Vector2Int(1, 2);
    const Vector3 fromInt3 = Vector3Int(1, 2, 3);
    EXPECT_TRUE(fromInt.Equals(Vector2(1, 2)));
    EXPECT_TRUE(fromInt3.Equals(Vector3(1, 2, 3)));
    // Scaling an integer vector by a float yields a float vector, so the halves survive.
    EXPECT_TRUE((Vector2Int(3, 4) * 0.5f).Equals(Vector2(1.5f, 2)));
}

TEST(Vector, TextHasTwoDecimals) {
    // 0.125 is an exact tie and rounds away from zero, but 2.675f is stored slightly below 2.675
    // and gives 2.67. A small negative keeps its sign as -0.00, and 1e20f prints the exact value
    // of the nearest float.
    const struct {
        std::string text, expected;
    } cases[] = {
        {Vector3(1, 2, 3).ToString(), "(1.00, 2.00, 3.00)"},
        {Vector3(0.125f, -0.125f, 2.675f).ToString(), "(0.13, -0.13, 2.67)"},
        {Vector2(-0.001f, 1234.5678f).ToString(), "(-0.00, 1234.57)"},
        {Vector4(NAN, INFINITY, -INFINITY, 1e20f).ToString(),
         "(NaN, Infinity, -Infinity, 100000002004087734272.00)"},
        {Vector2Int(-3, 4).ToString(), "(-3, 4)"},
        {Vector3Int(1, 2, 3).ToString(), "(1, 2, 3)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(VectorInt, RoundingFromFloatVectors) {
    // Halves round to even, so 1.5 and 2.5 both become 2, while -1.5 becomes -2.
    const Vector3 v(1.5f, -1.5f, 2.5f);
    EXPECT_EQ(Vector3Int::FloorToInt(v), Vector3Int(1, -2, 2));
    EXPECT_EQ(Vector3Int::CeilToInt(v), Vector3Int(2, -1, 3));
    EXPECT_EQ(Vector3Int::RoundToInt(v), Vector3Int(2, -2, 2));
    EXPECT_EQ(Vector2Int::RoundToInt({0.5f, 3.5f}), Vector2Int(0, 4));
    // 1e10 does not fit an int and saturates at INT_MAX, as the scalar conversions do.
    EXPECT_EQ(Vector2Int::FloorToInt({-0.1f, 1e10f}), Vector2Int(-1, INT_MAX));
}

TEST(VectorInt, ArithmeticWrapsAndDivisionIsChecked) {
    // Overflow of signed integers is undefined in C++, so the operators must wrap by other means
    // than a plain addition or negation. Negating INT_MIN wraps back to INT_MIN.
    EXPECT_EQ(Vector2Int(INT_MAX, 0) + Vector2Int::One, Vector2Int(INT_MIN, 1));
    EXPECT_EQ(-Vector3Int(INT_MIN, 1, 0), Vector3Int(INT_MIN, -1, 0));
    EXPECT_EQ(Vector3Int(1, 2, 3) * 2, Vector3Int(2, 4, 6));
    // Division truncates toward zero, so -7 / 2 is -3 and not -4.
    EXPECT_EQ(Vector2Int(7, -7) / 2, Vector2Int(3, -3));
    EXPECT_THROW((void)(Vector2Int(1, 1) / 0), ArgumentException);
    // The quotient would be 2147483648, which does not fit an int; this is the one division that
    // can overflow.
    EXPECT_THROW((void)(Vector3Int(INT_MIN, 0, 0) / -1), OverflowException);
    EXPECT_FLOAT_EQ(Vector2Int(3, 4).Magnitude(), 5.0f);
    EXPECT_FLOAT_EQ(Vector3Int::Distance({1, 1, 1}, {3, 3, 2}), 3.0f);
    Vector2Int cell(5, -5);
    // Clamp changes the vector in place, one component at a time: 5 drops to 3 and -5 rises to 0.
    cell.Clamp({0, 0}, {3, 3});
    EXPECT_EQ(cell, Vector2Int(3, 0));
}

TEST(VectorInt, WorksAsAHashKey) {
    // The repeated cell is dropped, which needs equal vectors to hash alike. Cells with swapped
    // components, (1, 0) and (0, 1), must stay separate entries even if their hashes should
    // collide.
    std::unordered_set<Vector2Int> cells{{0, 0}, {1, 0}, {0, 1}, {1, 0}};
    EXPECT_EQ(cells.size(), 3u);
    std::unordered_set<Vector3Int> voxels{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    EXPECT_EQ(voxels.size(), 3u);
}
