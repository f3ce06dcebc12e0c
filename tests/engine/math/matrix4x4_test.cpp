/*
 * Checks 4x4 transforms against the quaternion and vector operations they have to agree with.
 * Three tests build matrices from one shared table of position, Euler angles and scale, then
 * compare the inverse, the mapping of points and the decomposition. The others fix the storage
 * order, the index errors, the projection ranges and the text form. EXPECT_EQ on vectors goes
 * through their approximate ==, so Equals is used where the result has to be exact.
 */
#include "engine/math/matrix4x4.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/base/errors.h"
#include "math_test_support.h"

using namespace engine;

namespace {

struct TrsCase {
    Vector3 position, euler, scale;
};

// The last row mirrors x, which makes the determinant -1 * 2 * 1 = -2. A mirror can be split
// between rotation and scale in more than one way, so the decomposition test treats that row
// separately.
const TrsCase kTrsCases[] = {
    {{1, 2, 3}, {30, 45, 60}, {1, 1, 1}},
    {{-5, 0, 2}, {0, 90, 0}, {2, 3, 4}},
    {{0, 0, 0}, {10, 200, 300}, {0.5f, 0.25f, 8}},
    {{7, -1, 0.5f}, {-20, 5, 170}, {-1, 2, 1}},
};

}  // namespace

TEST(Matrix4x4, TrsTimesItsInverseIsIdentity) {
    for (const auto& c : kTrsCases) {
        const Matrix4x4 m = Matrix4x4::TRS(c.position, Quaternion::Euler(c.euler), c.scale);
        EXPECT_EQ(m * m.Inverse(), Matrix4x4::Identity) << c.euler.ToString();
        EXPECT_EQ(m.Inverse() * m, Matrix4x4::Identity) << c.euler.ToString();
        // A rotation has determinant 1 and a translation adds nothing, so only the scales remain:
        // the second row gives 2 * 3 * 4 = 24.
        EXPECT_NEAR(m.Determinant(), c.scale.x * c.scale.y * c.scale.z, 1e-4f);
    }
    // A scale of 0 flattens y and cannot be undone; the inverse is then the zero matrix, not an
    // exception or infinities.
    EXPECT_TRUE(Matrix4x4::Scale({1, 0, 1}).Inverse().Equals(Matrix4x4::Zero));
    EXPECT_TRUE(Matrix4x4::Identity.Inverse().IsIdentity());
}

TEST(Matrix4x4, MultiplyPointMatchesScaleRotateTranslate) {
    const Vector3 p(1, -2, 0.5f);
    for (const auto& c : kTrsCases) {
        const Quaternion q = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.position, q, c.scale);
        // This spells out the order that TRS stands for: scale first, then rotate, then translate.
        const Vector3 expected = q * Vector3::Scale(c.scale, p) + c.position;
        EXPECT_EQ(m.MultiplyPoint(p), expected);
        EXPECT_EQ(m.MultiplyPoint3x4(p), expected);
        // MultiplyVector leaves the translation out, since it is meant for directions. In the line
        // below, w = 1 is what brings the translation in.
        EXPECT_EQ(m.MultiplyVector(p), q * Vector3::Scale(c.scale, p));
        EXPECT_EQ(Vector3(m * Vector4(p.x, p.y, p.z, 1)), expected);
        EXPECT_EQ(Matrix4x4::Rotate(q).MultiplyPoint(p), q * p);
    }
    // The right-hand factor acts first: (1, 1, 1) is scaled to (2, 2, 2) and then moved to (3, 4,
    // 5).
    const Matrix4x4 composed = Matrix4x4::Translate({1, 2, 3}) * Matrix4x4::Scale({2, 2, 2});
    EXPECT_EQ(composed.MultiplyPoint({1, 1, 1}), Vector3(3, 4, 5));  // scale first
}

TEST(Matrix4x4, DecomposesTranslateRotateScale) {
    for (const auto& c : kTrsCases) {
        const Quaternion q = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.position, q, c.scale);
        EXPECT_EQ(m.GetPosition(), c.position);
        // The three parts must rebuild the matrix for each row, the mirrored one included, even
        // where they differ from the parts that went in.
        EXPECT_EQ(Matrix4x4::TRS(m.GetPosition(), m.Rotation(), m.LossyScale()), m)
            << c.euler.ToString();
        if (c.scale.x > 0) {
            EXPECT_TRUE(SameRotation(m.Rotation(), q));
            EXPECT_EQ(m.LossyScale(), c.scale);
        }
    }
    // A zero matrix has no axes to read a rotation from, so the identity is returned.
    EXPECT_TRUE(Matrix4x4::Zero.Rotation().Equals(Quaternion::Identity));
}

TEST(Matrix4x4, StorageIsColumnMajorWithCheckedAccess) {
    Matrix4x4 m;
    // Each element holds its own flat index, which is row + 4 * column: m10 is 1, m01 is 4 and m23
    // is 2 + 12 = 14.
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i);
    EXPECT_EQ(m.m10, 1.0f);
    EXPECT_EQ(m.m01, 4.0f);
    EXPECT_EQ(m.m23, 14.0f);
    EXPECT_EQ(m(2, 3), 14.0f);
    EXPECT_TRUE(m.GetColumn(1).Equals(Vector4(4, 5, 6, 7)));
    EXPECT_TRUE(m.GetRow(1).Equals(Vector4(1, 5, 9, 13)));
    EXPECT_TRUE(m.Transpose().GetColumn(1).Equals(m.GetRow(1)));
    // The order matters: both calls write element (0, 3), and the later column wins with 7, while
    // (0, 0) keeps the 9 from the row.
    m.SetRow(0, {9, 9, 9, 9});
    m.SetColumn(3, {7, 7, 7, 7});
    EXPECT_EQ(m(0, 0), 9.0f);
    EXPECT_EQ(m(0, 3), 7.0f);

    // Each access is wrapped in a lambda so that it throws inside the try block below. For (4, 0)
    // and (5, 0) the flat index would be 4 or 5, which is within the storage, so row and column
    // have to be checked separately.
    const struct {
        std::function<void()> access;
        const char* message;
    } cases[] = {
        {[&] { (void)m[16]; }, "Invalid matrix index!"},
        {[&] { (void)m(4, 0); }, "Invalid matrix index!"},
        {[&] { (void)m(1, -1); }, "Invalid matrix index!"},
        {[&] { (void)m(5, 0); }, "Invalid matrix index!"},
        {[&] { (void)m.GetColumn(4); }, "Invalid column index!"},
        {[&] { m.SetColumn(-1, {}); }, "Invalid column index!"},
        {[&] { (void)m.GetRow(-1); }, "Invalid row index!"},
        {[&] { m.SetRow(4, {}); }, "Invalid row index!"},
    };
    for (const auto& c : cases) {
        try {
            c.access();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const IndexOutOfRangeException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(Matrix4x4, ProjectionsMapTheViewVolumeToTheUnitCube) {
    // The camera looks along -z: the near plane at -1 maps to depth -1 and the far plane at -100
    // to 1.
    const Matrix4x4 p = Matrix4x4::Perspective(60, 2, 1, 100);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -1}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -100}).z, 1.0f, 1e-4f);
    // Half of the 60 degree vertical angle gives the top edge at depth 1, about 0.577; the aspect
    // ratio of 2 doubles that for x.
    const float halfHeight = std::tan(30.0f * Mathf::Deg2Rad);
    EXPECT_EQ(p.MultiplyPoint({2 * halfHeight, halfHeight, -1}), Vector3(1, 1, -1));
    const Matrix4x4 o = Matrix4x4::Ortho(-2, 2, -1, 1, 0, 10);
    EXPECT_EQ(o.MultiplyPoint({2, -1, -10}), Vector3(1, -1, 1));
}

TEST(Matrix4x4, TextHasFiveDecimalRows) {
    // Text runs row by row although storage runs by column, so the translation shows at the end of
    // the first three lines. The last line ends in a newline too.
    EXPECT_EQ(Matrix4x4::Translate({1, 2, 3}).ToString(),
              "1.00000\t0.00000\t0.00000\t1.00000\n"
              "0.00000\t1.00000\t0.00000\t2.00000\n"
              "0.00000\t0.00000\t1.00000\t3.00000\n"
              "0.00000\t0.00000\t0.00000\t1.00000\n");
}
