/*
 * Implements a 4x4 float matrix that multiplies column vectors and numbers its elements column by
 * column. Row and column access goes through the flat index, and the column getters feed the
 * rotation, scale and comparison code. The builders that start from a default matrix set only some
 * fields, so they rely on the others starting at zero. TRS, Translate and Scale keep the bottom
 * row at (0, 0, 0, 1); Perspective does not, and its points need the divide in MultiplyPoint.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>
#include <utility>

#include "engine/math/format.h"

namespace engine {

namespace {

// Being noreturn, this lets the default case of operator[] end without a value to return.
[[noreturn]] void ThrowMatrixIndex() { throw IndexOutOfRangeException("Invalid matrix index!"); }

Vector3 Column3(const Matrix4x4& m, int index) { return Vector3(m.GetColumn(index)); }

}  // namespace

// The index is row + column * 4, and a field's digits are its row, then its column: index 6 is row
// 2 of column 1, m21.
float& Matrix4x4::operator[](int index) {
    switch (index) {
        case 0:
            return m00;
        case 1:
            return m10;
        case 2:
            return m20;
        case 3:
            return m30;
        case 4:
            return m01;
        case 5:
            return m11;
        case 6:
            return m21;
        case 7:
            return m31;
        case 8:
            return m02;
        case 9:
            return m12;
        case 10:
            return m22;
        case 11:
            return m32;
        case 12:
            return m03;
        case 13:
            return m13;
        case 14:
            return m23;
        case 15:
            return m33;
        default:
            ThrowMatrixIndex();
    }
}

float& Matrix4x4::operator()(int row, int column) {
    // Both parts are checked before they are combined, since row 5 of column 0 would otherwise
    // pass as index 5, which is m11.
    if (row < 0 || row > 3 || column < 0 || column > 3) ThrowMatrixIndex();
    return (*this)[row + column * 4];
}

Vector4 Matrix4x4::GetColumn(int index) const {
    switch (index) {
        case 0:
            return {m00, m10, m20, m30};
        case 1:
            return {m01, m11, m21, m31};
        case 2:
            return {m02, m12, m22, m32};
        case 3:
            return {m03, m13, m23, m33};
        default:
            throw IndexOutOfRangeException("Invalid column index!");
    }
}

Vector4 Matrix4x4::GetRow(int index) const {
    switch (index) {
        case 0:
            return {m00, m01, m02, m03};
        case 1:
            return {m10, m11, m12, m13};
        case 2:
            return {m20, m21, m22, m23};
        case 3:
            return {m30, m31, m32, m33};
        default:
            throw IndexOutOfRangeException("Invalid row index!");
    }
}

void Matrix4x4::SetColumn(int index, const Vector4& column) {
    // Checked here so that the error names the column; operator() would report a matrix index.
    if (index < 0 || index > 3) throw IndexOutOfRangeException("Invalid column index!");
    for (int row = 0; row < 4; ++row) (*this)(row, index) = column[row];
}

void Matrix4x4::SetRow(int index, const Vector4& row) {
    if (index < 0 || index > 3) throw IndexOutOfRangeException("Invalid row index!");
    for (int column = 0; column < 4; ++column) (*this)(index, column) = row[column];
}

// Divides the three axis columns by their lengths to remove the scale, then builds the quaternion
// from the resulting directions.
Quaternion Matrix4x4::Rotation() const {
    Vector3 right = Column3(*this, 0);
    const Vector3 up = Column3(*this, 1);
    const Vector3 forward = Column3(*this, 2);
    const float sx = right.Magnitude(), sy = up.Magnitude(), sz = forward.Magnitude();
    // A column of length zero has no direction, and dividing by its length would give NaN.
    if (sx == 0.0f || sy == 0.0f || sz == 0.0f) return Quaternion::Identity;
    // A negative triple product means the axes are mirrored, which no rotation can express.
    // Flipping right matches LossyScale, which puts the minus sign on x; change both together.
    if (Vector3::Dot(right, Vector3::Cross(up, forward)) < 0.0f) right = -right;
    return detail::QuaternionFromBasis(right / sx, up / sy, forward / sz);
}

// Column lengths cannot tell which axis was negated, so a mirror is always reported on x. A matrix
// scaled by (2, -3, 4) reads as (-2, 3, 4), and Rotation makes up the difference with a half turn
// about z.
Vector3 Matrix4x4::LossyScale() const {
    const Vector3 right = Column3(*this, 0);
    const Vector3 up = Column3(*this, 1);
    const Vector3 forward = Column3(*this, 2);
    const float sx = right.Magnitude();
    const bool mirrors = Vector3::Dot(right, Vector3::Cross(up, forward)) < 0.0f;
    return {mirrors ? -sx : sx, up.Magnitude(), forward.Magnitude()};
}

Matrix4x4 Matrix4x4::Inverse() const {
    // Gauss-Jordan elimination with partial pivoting on [this | identity].
    float a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = (*this)(r, c);
            a[r][c + 4] = r == c ? 1.0f : 0.0f;
        }
    for (int c = 0; c < 4; ++c) {
        // Taking the largest entry left in the column limits rounding error and copes with a zero
        // on the diagonal.
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        // With no usable pivot the matrix is singular, and the zero matrix stands for "no
        // inverse". The test is exact, so a nearly singular matrix still goes through.
        if (a[pivot][c] == 0.0f) return Zero;
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
        const float scale = 1.0f / a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] *= scale;
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0.0f) continue;
            // Copied before the loop, which overwrites a[r][c] when k reaches c.
            const float factor = a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= factor * a[c][k];
        }
    }
    Matrix4x4 result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) result(r, c) = a[r][c + 4];
    return result;
}

Matrix4x4 Matrix4x4::Transpose() const { return {GetRow(0), GetRow(1), GetRow(2), GetRow(3)}; }

// Expands along pairs of rows: each s is a 2x2 determinant from the top two rows, multiplied by
// the c from the bottom two rows over the other two columns. For the diagonal (2, 3, 4, 1) only s0
// * c5 = 6 * 4 = 24 remains.
float Matrix4x4::Determinant() const {
    const float s0 = m00 * m11 - m10 * m01;
    const float s1 = m00 * m12 - m10 * m02;
    const float s2 = m00 * m13 - m10 * m03;
    const float s3 = m01 * m12 - m11 * m02;
    const float s4 = m01 * m13 - m11 * m03;
    const float s5 = m02 * m13 - m12 * m03;
    const float c5 = m22 * m33 - m32 * m23;
    const float c4 = m21 * m33 - m31 * m23;
    const float c3 = m21 * m32 - m31 * m22;
    const float c2 = m20 * m33 - m30 * m23;
    const float c1 = m20 * m32 - m30 * m22;
    const float c0 = m20 * m31 - m30 * m21;
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& point) const {
    const Vector3 p = MultiplyPoint3x4(point);
    // Divides by the fourth coordinate of the transformed point. With a bottom row of (0, 0, 0, 1)
    // this is 1 and changes nothing.
    const float w = 1.0f / (m30 * point.x + m31 * point.y + m32 * point.z + m33);
    return {p.x * w, p.y * w, p.z * w};
}

// Equality here is that of Vector4::Equals, whereas operator== relies on Vector4's own comparison
// operator.
bool Matrix4x4::Equals(const Matrix4x4& o) const {
    for (int i = 0; i < 4; ++i)
        if (!GetColumn(i).Equals(o.GetColumn(i))) return false;
    return true;
}

std::string Matrix4x4::ToString() const {
    std::string text;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            text += FormatFixed((*this)(r, c), 5);
            text += c < 3 ? '\t' : '\n';
        }
    return text;
}

// Scale applies first, then rotation, then translation, because each rotation column is multiplied
// by its own scale factor. The formula needs a unit quaternion. For 90 degrees about z, zz and wz
// are both 1, so the first column is (0, 1, 0) * scale.x: x turns into y.
Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& q, const Vector3& scale) {
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Matrix4x4 m;
    m.m00 = (1.0f - (yy + zz)) * scale.x;
    m.m10 = (xy + wz) * scale.x;
    m.m20 = (xz - wy) * scale.x;
    m.m01 = (xy - wz) * scale.y;
    m.m11 = (1.0f - (xx + zz)) * scale.y;
    m.m21 = (yz + wx) * scale.y;
    m.m02 = (xz + wy) * scale.z;
    m.m12 = (yz - wx) * scale.z;
    m.m22 = (1.0f - (xx + yy)) * scale.z;
    m.m03 = position.x;
    m.m13 = position.y;
    m.m23 = position.z;
    m.m33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& offset) {
    Matrix4x4 m = Identity;
    m.m03 = offset.x;
    m.m13 = offset.y;
    m.m23 = offset.z;
    return m;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& scale) {
    Matrix4x4 m;
    m.m00 = scale.x;
    m.m11 = scale.y;
    m.m22 = scale.z;
    m.m33 = 1.0f;
    return m;
}

// `fov` is the full vertical angle in degrees. The view looks along -z, and depth maps to [-1, 1]:
// with zNear 1 and zFar 3, m22 is -2 and m23 is -3, so z = -1 gives -1 / 1 = -1 and z = -3 gives 3
// / 3 = 1.
Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
    const float cotangent = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
    const float deltaZ = zNear - zFar;
    Matrix4x4 m;
    m.m00 = cotangent / aspect;
    m.m11 = cotangent;
    m.m22 = (zFar + zNear) / deltaZ;
    m.m23 = 2.0f * zNear * zFar / deltaZ;
    // Puts -z into the fourth coordinate, so the later divide shrinks things with distance.
    m.m32 = -1.0f;
    return m;
}

// Maps each range linearly to [-1, 1], with z = -zNear going to -1. For left 0 and right 10, m00
// is 0.2 and m03 is -1, so x = 10 lands on 1. Each pair of bounds must differ, as their difference
// is a divisor.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
    Matrix4x4 m;
    m.m00 = 2.0f / (right - left);
    m.m11 = 2.0f / (top - bottom);
    m.m22 = -2.0f / (zFar - zNear);
    m.m03 = -(right + left) / (right - left);
    m.m13 = -(top + bottom) / (top - bottom);
    m.m23 = -(zFar + zNear) / (zFar - zNear);
    m.m33 = 1.0f;
    return m;
}

// The product applies `b` first and then `a`. It is built in a separate matrix, so both operands
// may be the same object.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
    return m;
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 4; ++i)
        if (a.GetColumn(i) != b.GetColumn(i)) return false;
    return true;
}

}  // namespace engine
