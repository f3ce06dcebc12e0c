/*
 * Checks rotations mainly by what they do to direction vectors, and Euler angles by converting
 * them to a quaternion and back. A quaternion and its negation are the same rotation but compare
 * unequal with ==, so SameRotation, which compares the turned axes, is used where the sign may
 * differ. Several tests also fix the results for degenerate input, such as zero vectors, opposite
 * directions and the poles at x = ±90.
 */
#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include "math_test_support.h"

using namespace engine;

TEST(Quaternion, EulerRotationsTurnTheAxesAsTheEngineDoes) {
    // The single-axis rows fix the sense of each turn and the last three fix the order. With (90,
    // 90, 0), x takes Forward to Down and y leaves Down alone; y first would give Right, which x
    // then leaves alone.
    const struct {
        Vector3 euler, point, expected;
    } cases[] = {
        {{0, 90, 0}, Vector3::Forward, Vector3::Right},
        {{90, 0, 0}, Vector3::Forward, Vector3::Down},
        {{0, 0, 90}, Vector3::Right, Vector3::Up},
        {{0, 90, 0}, Vector3::Right, Vector3::Back},
        {{90, 0, 0}, Vector3::Up, Vector3::Forward},
        // z first, then x, then y:
        {{90, 90, 0}, Vector3::Forward, Vector3::Down},
        {{0, 90, 90}, Vector3::Up, Vector3::Forward},
        {{90, 0, 90}, Vector3::Right, Vector3::Forward},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Quaternion::Euler(c.euler) * c.point, c.expected) << c.euler.ToString();
}

TEST(Quaternion, EulerIsYTimesXTimesZ) {
    const Vector3 e(30, 45, 60);
    // A product applies its right-hand factor first, so y * x * z means z, then x, then y.
    EXPECT_EQ(Quaternion::Euler(e), Quaternion::Euler(0, e.y, 0) * Quaternion::Euler(e.x, 0, 0) *
                                        Quaternion::Euler(0, 0, e.z));
    EXPECT_EQ(Quaternion::Euler(0, 45, 0), Quaternion::AngleAxis(45, Vector3::Up));
    EXPECT_EQ(Quaternion::Euler(20, 0, 0), Quaternion::AngleAxis(20, Vector3::Right));
}

TEST(Quaternion, EulerAnglesReadBackInZeroTo360) {
    // Inputs outside the reported range come back as an equal rotation: x = 120 reads as (60, 180,
    // 180). At x = ±90, y and z turn about the same line, so z reads 0 and y takes both: 30 - 20 =
    // 10 at 90, and 30 + 20 = 50 at -90.
    const struct {
        Vector3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},           {{30, 45, 60}, {30, 45, 60}},
        {{10, 200, 300}, {10, 200, 300}}, {{-30, 0, 0}, {330, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},       {{0, 0, -45}, {0, 0, 315}},
        {{120, 0, 0}, {60, 180, 180}},    {{45, 400, 0}, {45, 40, 0}},
        {{89, 10, 20}, {89, 10, 20}},     {{90, 0, 0}, {90, 0, 0}},
        {{90, 30, 20}, {90, 10, 0}},      {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const auto& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).EulerAngles();
        for (int i = 0; i < 3; ++i) {
            // The range is checked apart from the value because SameAngle would accept 360 in
            // place of 0. It is needed below because a reading just under 360 is also right for an
            // expected 0.
            EXPECT_GE(e[i], 0.0f) << c.in.ToString();
            EXPECT_LT(e[i], 360.0f) << c.in.ToString();
            EXPECT_TRUE(SameAngle(e[i], c.out[i], 0.001f))
                << c.in.ToString() << " gave " << e.ToString();
        }
    }
}

TEST(Quaternion, EulerAnglesRoundTripEveryRotation) {
    // The x values crowd around ±90, where y and z merge and reading angles back is most
    // sensitive; 89.999 and 90.001 sit just either side of the pole.
    for (float x :
         {-180.0f, -135.0f, -90.0f, -89.999f, -45.0f, 0.0f, 30.0f, 89.999f, 90.0f, 90.001f, 150.0f})
        for (int y = -180; y <= 180; y += 30)
            for (int z = -180; z <= 180; z += 45) {
                const Quaternion q =
                    Quaternion::Euler(x, static_cast<float>(y), static_cast<float>(z));
                // Rotations are compared, not angles, since different angle triples can describe
                // the same rotation.
                EXPECT_TRUE(SameRotation(Quaternion::Euler(q.EulerAngles()), q))
                    << x << " " << y << " " << z;
            }
}

TEST(Quaternion, LookRotation) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Right), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Forward), Quaternion::Identity);
    // A half turn may come out with either sign, which == would tell apart.
    EXPECT_TRUE(
        SameRotation(Quaternion::LookRotation(Vector3::Back), Quaternion::Euler(0, 180, 0)));
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Down, Vector3::Forward),
              Quaternion::Euler(90, 0, 0));

    // The forward vector has length 5, so its length must not matter. The up hint alone sets the
    // roll, turning the local up axis to Right.
    const Quaternion tilted = Quaternion::LookRotation({0, 0, 5}, Vector3::Right);
    EXPECT_EQ(tilted * Vector3::Forward, Vector3::Forward);
    EXPECT_EQ(tilted * Vector3::Up, Vector3::Right);

    const Vector3 dir = Vector3(1, 2, 3).Normalized();
    const Quaternion q = Quaternion::LookRotation(dir * 4.0f, Vector3::Up);
    EXPECT_EQ(q * Vector3::Forward, dir);
    // With a world-up hint the local right axis stays horizontal, so its dot product with Up is
    // zero.
    EXPECT_NEAR(Vector3::Dot(q * Vector3::Right, Vector3::Up), 0.0f, 1e-6f);  // no roll

    // A zero direction has nothing to look along and gives the identity. When forward is parallel
    // to up, the roll is undefined, so only the forward axis is checked.
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::Zero).Equals(Quaternion::Identity));
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Up, Vector3::Up) * Vector3::Forward, Vector3::Up);
}

TEST(Quaternion, FromToRotationTurnsOneDirectionIntoTheOther) {
    // Lengths differ on purpose, as only directions count. For opposite vectors the cross product
    // is zero and any perpendicular axis will do, so the loop checks where the vector lands and
    // that the quaternion has unit length, not which axis was chosen.
    const struct {
        Vector3 from, to;
    } cases[] = {
        {Vector3::Forward, Vector3::Right},
        {Vector3::Up, {1, 1, 1}},
        {{2, 0, 0}, {0, 0, -3}},
        {Vector3::Up, Vector3::Down},
        {Vector3::Right, Vector3::Left},
        {{1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_EQ(q * c.from.Normalized(), c.to.Normalized())
            << c.from.ToString() << " " << c.to.ToString();
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    EXPECT_TRUE(
        Quaternion::FromToRotation(Vector3::Zero, Vector3::Up).Equals(Quaternion::Identity));
}

TEST(Quaternion, SlerpFollowsTheShorterArc) {
    const Quaternion a = Quaternion::Identity, b = Quaternion::Euler(0, 90, 0);
    // The same rotation as b with the opposite sign. Its dot product with a is negative, so a
    // blend that ignored the sign would take the long way round.
    const Quaternion minusB{-b.x, -b.y, -b.z, -b.w};
    // Out-of-range t is clamped to the ends. From 170 to -170 about z the short way is 20 degrees
    // through 180, not 340 through 0.
    const struct {
        Quaternion from, to;
        float t;
        Quaternion expected;
    } cases[] = {
        {a, b, 0.5f, Quaternion::Euler(0, 45, 0)},
        {a, b, 0.25f, Quaternion::Euler(0, 22.5f, 0)},
        {a, minusB, 0.5f, Quaternion::Euler(0, 45, 0)},
        {a, b, 2.0f, b},
        {a, b, -1.0f, a},
        {a, Quaternion::Euler(0, 10, 0), 0.5f, Quaternion::Euler(0, 5, 0)},
        {Quaternion::Euler(0, 0, 170), Quaternion::Euler(0, 0, -170), 0.5f,
         Quaternion::Euler(0, 0, 180)},
    };
    for (const auto& c : cases) {
        const Quaternion s = Quaternion::Slerp(c.from, c.to, c.t);
        EXPECT_TRUE(SameRotation(s, c.expected)) << c.t;
    }
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, minusB, 0.5f), Quaternion::Euler(0, 45, 0)));
    // Blending components at 0.25 and normalising turns about 21.6 degrees rather than 22.5. At
    // 0.5 symmetry makes Lerp and Slerp agree, which is why the checks above pass.
    EXPECT_FALSE(SameRotation(Quaternion::Lerp(a, b, 0.25f),
                              Quaternion::Euler(0, 22.5f, 0)));  // not uniform
}

TEST(Quaternion, AngleAndRotateTowards) {
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity, b), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 0, 30), Quaternion::Euler(0, 0, -30)), 60.0f,
                1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity, Quaternion::Euler(0, 180, 0)), 180.0f,
                1e-3f);
    // Both signs are the same rotation, so the angle must be exactly 0 and not a small leftover
    // from rounding.
    EXPECT_EQ(Quaternion::Angle(b, Quaternion{-b.x, -b.y, -b.z, -b.w}), 0.0f);
    EXPECT_EQ(Quaternion::Angle(b, b), 0.0f);

    EXPECT_EQ(Quaternion::RotateTowards(Quaternion::Identity, b, 30), Quaternion::Euler(0, 30, 0));
    // The allowed 120 degrees exceed the remaining 90, so the turn stops at b. With nothing left
    // to turn, the next line expects b back unchanged instead of a division by a zero angle.
    EXPECT_EQ(Quaternion::RotateTowards(Quaternion::Identity, b, 120), b);
    EXPECT_TRUE(Quaternion::RotateTowards(b, b, 5).Equals(b));
}

TEST(Quaternion, AngleAxisRoundTrip) {
    // The axis is normalised first, so its length of 2 does not affect the turn; a zero axis gives
    // the identity.
    EXPECT_EQ(Quaternion::AngleAxis(90, {0, 2, 0}), Quaternion::Euler(0, 90, 0));
    EXPECT_TRUE(Quaternion::AngleAxis(30, Vector3::Zero).Equals(Quaternion::Identity));

    float angle = 0;
    Vector3 axis;
    Quaternion::AngleAxis(75, Vector3(1, 1, 0)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 75.0f, 1e-3f);
    EXPECT_EQ(axis, Vector3(1, 1, 0).Normalized());
    // No turn has no axis of its own, so Right stands in with an angle of 0.
    Quaternion::Identity.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(axis.Equals(Vector3::Right));
}

TEST(Quaternion, CompositionInverseAndEquality) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const Vector3 p(1, -2, 3);
    EXPECT_EQ((Quaternion::Euler(0, 90, 0) * Quaternion::Euler(90, 0, 0)) * Vector3::Forward,
              Vector3::Down);
    EXPECT_EQ(Quaternion::Inverse(q) * q, Quaternion::Identity);
    EXPECT_EQ(Quaternion::Inverse(q) * (q * p), p);
    // Turning a point by z, x and y one after the other must match the single combined quaternion.
    EXPECT_EQ(q * p, Quaternion::Euler(0, 20, 0) *
                         (Quaternion::Euler(10, 0, 0) * (Quaternion::Euler(0, 0, 30) * p)));

    EXPECT_NE(q, Quaternion(-q.x, -q.y, -q.z, -q.w));  // same rotation, other sign
    EXPECT_EQ(Quaternion(), Quaternion());             // identical values compare equal
    EXPECT_TRUE(Quaternion::Normalize(Quaternion()).Equals(Quaternion::Identity));
    // Dividing by the length of 2 leaves w = 1, the identity.
    EXPECT_EQ(Quaternion(0, 0, 0, 2).Normalized(), Quaternion::Identity);
    EXPECT_EQ(Quaternion::Identity.ToString(), "(0.00000, 0.00000, 0.00000, 1.00000)");
}
