// 4x4 float matrices for transforms, stored column by column; field m<row><col>. Points are
// column vectors: M * v, and A * B applies B first.
#pragma once
#include <string>

#include "engine/base/errors.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

struct Matrix4x4 {
    float m00 = 0.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
    float m01 = 0.0f, m11 = 0.0f, m21 = 0.0f, m31 = 0.0f;
    float m02 = 0.0f, m12 = 0.0f, m22 = 0.0f, m32 = 0.0f;
    float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 0.0f;

    static const Matrix4x4 Zero, Identity;

    constexpr Matrix4x4() = default;
    /// The matrix of the four columns.
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : m00(c0.x),
          m10(c0.y),
          m20(c0.z),
          m30(c0.w),
          m01(c1.x),
          m11(c1.y),
          m21(c1.z),
          m31(c1.w),
          m02(c2.x),
          m12(c2.y),
          m22(c2.z),
          m32(c2.w),
          m03(c3.x),
          m13(c3.y),
          m23(c3.z),
          m33(c3.w) {}

    /// Element `index` in storage order (row + 4 * column); outside [0, 16) throws
    /// IndexOutOfRangeException.
    float& operator[](int index);
    float operator[](int index) const { return const_cast<Matrix4x4&>(*this)[index]; }
    /// The element at (row, column); either outside [0, 4) throws IndexOutOfRangeException.
    float& operator()(int row, int column);
    float operator()(int row, int column) const {
        return const_cast<Matrix4x4&>(*this)(row, column);
    }

    /// Column or row `index` (0 to 3); other indices throw IndexOutOfRangeException.
    Vector4 GetColumn(int index) const;
    Vector4 GetRow(int index) const;
    void SetColumn(int index, const Vector4& column);
    void SetRow(int index, const Vector4& row);

    /// The translation part, (m03, m13, m23).
    constexpr Vector3 GetPosition() const { return {m03, m13, m23}; }
    /// The rotation of a translate-rotate-scale matrix (its columns normalised; a mirroring
    /// matrix gives the rotation that goes with a negative x scale). Identity when a column is
    /// zero.
    Quaternion Rotation() const;
    /// The scale of a translate-rotate-scale matrix: its column lengths, x negative when the
    /// matrix mirrors.
    Vector3 LossyScale() const;
    /// The inverse; Zero for a singular matrix.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;
    float Determinant() const;
    bool IsIdentity() const { return Equals(Identity); }

    /// `point` transformed with the projective divide by w.
    Vector3 MultiplyPoint(const Vector3& point) const;
    /// `point` transformed by the upper 3x4 part (rotation, scale, translation); faster.
    constexpr Vector3 MultiplyPoint3x4(const Vector3& point) const {
        return {m00 * point.x + m01 * point.y + m02 * point.z + m03,
                m10 * point.x + m11 * point.y + m12 * point.z + m13,
                m20 * point.x + m21 * point.y + m22 * point.z + m23};
    }
    /// `vector` transformed by the upper 3x3 part (no translation).
    constexpr Vector3 MultiplyVector(const Vector3& vector) const {
        return {m00 * vector.x + m01 * vector.y + m02 * vector.z,
                m10 * vector.x + m11 * vector.y + m12 * vector.z,
                m20 * vector.x + m21 * vector.y + m22 * vector.z};
    }
    /// Exact comparison of the elements.
    bool Equals(const Matrix4x4& o) const;
    /// Four tab-separated rows of five-decimal elements, each row ending in a newline.
    std::string ToString() const;

    /// Scale first, then rotation, then translation.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& offset);
    static Matrix4x4 Rotate(const Quaternion& rotation) {
        return TRS(Vector3::Zero, rotation, Vector3::One);
    }
    static Matrix4x4 Scale(const Vector3& scale);
    /// A perspective projection (vertical field of view in degrees) mapping depth to [-1, 1].
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    /// An orthographic projection of the box onto [-1, 1] on every axis.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar);

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend constexpr Vector4 operator*(const Matrix4x4& m, const Vector4& v) {
        return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
                m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
                m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
                m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
    }
    /// Column by column approximately equal (as Vector4 `==`).
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
};

inline constexpr Matrix4x4 Matrix4x4::Zero{};
inline constexpr Matrix4x4 Matrix4x4::Identity{
    {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

}  // namespace engine
