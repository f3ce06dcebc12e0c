// Integer vectors of two and three components: grid cells and sizes. Arithmetic wraps on
// overflow; equality is exact.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/errors.h"
#include "engine/math/vector.h"

namespace engine {

namespace detail {
// Signed overflow is undefined behaviour, while unsigned arithmetic is modulo 2^32, so the sum is
// formed in uint32_t and converted back. For example, 2147483647 + 1 gives -2147483648.
constexpr int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// The low 32 bits of a product are the same for signed and unsigned operands, so negative factors
// work too: -3 * 2 gives -6, while 65536 * 65536 wraps to 0.
constexpr int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
/// a / b truncated; throws ArgumentException for b == 0 and OverflowException for min / -1.
int32_t CheckedDiv(int32_t a, int32_t b);
// The [[noreturn]] mark lets the index operators end their default case with this call and no
// return value.
[[noreturn]] void ThrowVectorIntIndex(const char* type, int index);
}  // namespace detail

// Declared ahead because Vector2Int has a constructor taking a Vector3Int, whose body can only
// follow once both types are complete.
struct Vector3Int;

// A pair of int32_t components whose sums, differences and products go through the wrapping
// helpers, while integer division goes through CheckedDiv and can throw. It converts implicitly to
// Vector2; the way back is explicit, through the ToInt functions.
struct Vector2Int {
    int32_t x = 0;
    int32_t y = 0;

    // Only declared here, since a class cannot hold constexpr members of its own, still incomplete
    // type; the values are given below the structs.
    static const Vector2Int Zero, One, Up, Down, Left, Right;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int32_t x, int32_t y) : x(x), y(y) {}
    /// Drops z.
    explicit constexpr Vector2Int(const Vector3Int& v);

    /// Component 0 or 1; any other index throws IndexOutOfRangeException.
    int32_t& operator[](int index) {
        switch (index) {
            case 0:
                return x;
            case 1:
                return y;
            default:
                detail::ThrowVectorIntIndex("Vector2Int", index);
        }
    }
    // Reuses the switch and range check of the non-const overload. Casting const away is sound
    // because the component is only read and returned by value.
    int32_t operator[](int index) const { return const_cast<Vector2Int&>(*this)[index]; }
    // Implicit, so an integer vector can be passed where a Vector2 is expected. A float holds
    // every integer only up to 16777216 in size; larger components may be rounded, as 16777217 is
    // to 16777216.
    constexpr operator Vector2() const {  // NOLINT(google-explicit-constructor)
        return {static_cast<float>(x), static_cast<float>(y)};
    }

    void Set(int32_t newX, int32_t newY) {
        x = newX;
        y = newY;
    }
    float Magnitude() const {
        // The root is taken in double, which represents every int32_t exactly, and only the result
        // is rounded to float.
        return static_cast<float>(std::sqrt(static_cast<double>(SqrMagnitude())));
    }
    // Stays in int32_t, so the result is the true squared length only while the sum is at most
    // 2147483647. With y = 0, that allows x up to 46340 in size.
    constexpr int32_t SqrMagnitude() const {
        return detail::WrapAdd(detail::WrapMul(x, x), detail::WrapMul(y, y));
    }
    /// Each component limited to the range of the same component of `min` and `max`.
    void Clamp(const Vector2Int& min, const Vector2Int& max) {
        // The upper bound is applied last, so it wins if the bounds are crossed: x = 4 with min 5
        // and max 3 becomes 5, then 3.
        x = Mathf::Min(Mathf::Max(min.x, x), max.x);
        y = Mathf::Min(Mathf::Max(min.y, y), max.y);
    }
    /// "(x, y)".
    std::string ToString() const;

    // The subtraction wraps before the length is taken, so both the difference and its squared
    // length must fit in int32_t.
    static float Distance(const Vector2Int& a, const Vector2Int& b) { return (a - b).Magnitude(); }
    // Chosen per component, so the result may equal neither input: Min of (1, 5) and (3, 2) is (1,
    // 2). With Max it gives the corners of the box around two points.
    static constexpr Vector2Int Min(const Vector2Int& a, const Vector2Int& b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
    }
    static constexpr Vector2Int Max(const Vector2Int& a, const Vector2Int& b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
    }
    static constexpr Vector2Int Scale(const Vector2Int& a, const Vector2Int& b) { return a * b; }
    /// Component-wise floor, ceiling and half-to-even rounding of a float vector.
    static Vector2Int FloorToInt(const Vector2& v) {
        // Flooring goes toward negative infinity where a cast would go toward zero: (-0.5, 1.5)
        // gives (-1, 1), so cells keep equal width across the origin.
        return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)};
    }
    static Vector2Int CeilToInt(const Vector2& v) {
        return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)};
    }
    // Ties go to the even neighbour: (0.5, 1.5) gives (0, 2).
    static Vector2Int RoundToInt(const Vector2& v) {
        return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)};
    }

    friend constexpr Vector2Int operator+(const Vector2Int& a, const Vector2Int& b) {
        return {detail::WrapAdd(a.x, b.x), detail::WrapAdd(a.y, b.y)};
    }
    friend constexpr Vector2Int operator-(const Vector2Int& a, const Vector2Int& b) {
        return {detail::WrapSub(a.x, b.x), detail::WrapSub(a.y, b.y)};
    }
    friend constexpr Vector2Int operator*(const Vector2Int& a, const Vector2Int& b) {
        return {detail::WrapMul(a.x, b.x), detail::WrapMul(a.y, b.y)};
    }
    // Subtracting from Zero uses the wrapping path, so negating -2147483648 yields the same value
    // instead of undefined behaviour.
    friend constexpr Vector2Int operator-(const Vector2Int& a) { return Zero - a; }
    friend constexpr Vector2Int operator*(const Vector2Int& a, int32_t d) {
        // Spreads d over both components, so scaling shares the wrapping component-wise product.
        return a * Vector2Int(d, d);
    }
    friend constexpr Vector2Int operator*(int32_t d, const Vector2Int& a) {
        return a * Vector2Int(d, d);
    }
    /// Truncating division; a zero divisor throws ArgumentException.
    friend Vector2Int operator/(const Vector2Int& a, int32_t d) {
        // Truncation is toward zero, so (-7, 7) / 2 gives (-3, 3). Unlike the other integer
        // operators this one does not wrap: a component of -2147483648 divided by -1 throws
        // OverflowException.
        return {detail::CheckedDiv(a.x, d), detail::CheckedDiv(a.y, d)};
    }
    /// A float factor gives a float vector.
    friend constexpr Vector2 operator*(const Vector2Int& a, float d) { return Vector2(a) * d; }
    friend constexpr Vector2 operator*(float d, const Vector2Int& a) { return Vector2(a) * d; }
    // The divisor's type picks the overload: (3, 4) / 2 gives the integers (1, 2), while (3, 4) /
    // 2.0f gives (1.5, 2). No zero check is made here.
    friend constexpr Vector2 operator/(const Vector2Int& a, float d) { return Vector2(a) / d; }
    Vector2Int& operator+=(const Vector2Int& b) { return *this = *this + b; }
    Vector2Int& operator-=(const Vector2Int& b) { return *this = *this - b; }
    // The factor is an int32_t, so a float argument loses its fraction before the product: 1.5f
    // multiplies by 1.
    Vector2Int& operator*=(int32_t d) { return *this = *this * d; }
    // Compares the components exactly, as the hash below requires; a comparison with a Vector2
    // converts this side and uses the approximate float equality instead.
    friend constexpr bool operator==(const Vector2Int& a, const Vector2Int& b) = default;
};

// The three-component counterpart, with the same wrapping, checked division and implicit float
// conversion. It has no vector-by-vector operator*; Scale does that product.
struct Vector3Int {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    static const Vector3Int Zero, One, Up, Down, Left, Right, Forward, Back;

    constexpr Vector3Int() = default;
    constexpr Vector3Int(int32_t x, int32_t y, int32_t z) : x(x), y(y), z(z) {}
    /// z = 0.
    constexpr Vector3Int(int32_t x, int32_t y) : x(x), y(y) {}
    /// z = 0.
    explicit constexpr Vector3Int(const Vector2Int& v) : x(v.x), y(v.y) {}

    /// Component 0, 1 or 2; any other index throws IndexOutOfRangeException.
    int32_t& operator[](int index) {
        switch (index) {
            case 0:
                return x;
            case 1:
                return y;
            case 2:
                return z;
            default:
                detail::ThrowVectorIntIndex("Vector3Int", index);
        }
    }
    // Shares the checked switch above and returns a copy, so a const vector cannot be changed
    // through it.
    int32_t operator[](int index) const { return const_cast<Vector3Int&>(*this)[index]; }
    constexpr operator Vector3() const {  // NOLINT(google-explicit-constructor)
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    void Set(int32_t newX, int32_t newY, int32_t newZ) {
        x = newX;
        y = newY;
        z = newZ;
    }
    float Magnitude() const {
        return static_cast<float>(std::sqrt(static_cast<double>(SqrMagnitude())));
    }
    constexpr int32_t SqrMagnitude() const {
        // Each step wraps modulo 2^32, so the order of the additions does not affect the result;
        // it is the true squared length only while the full sum fits in int32_t.
        return detail::WrapAdd(detail::WrapAdd(detail::WrapMul(x, x), detail::WrapMul(y, y)),
                               detail::WrapMul(z, z));
    }
    /// Each component limited to the range of the same component of `min` and `max`.
    void Clamp(const Vector3Int& min, const Vector3Int& max) {
        // As in Vector2Int, the maximum is applied last and prevails over a larger minimum.
        x = Mathf::Min(Mathf::Max(min.x, x), max.x);
        y = Mathf::Min(Mathf::Max(min.y, y), max.y);
        z = Mathf::Min(Mathf::Max(min.z, z), max.z);
    }
    /// "(x, y, z)".
    std::string ToString() const;

    static float Distance(const Vector3Int& a, const Vector3Int& b) { return (a - b).Magnitude(); }
    static constexpr Vector3Int Min(const Vector3Int& a, const Vector3Int& b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vector3Int Max(const Vector3Int& a, const Vector3Int& b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    static constexpr Vector3Int Scale(const Vector3Int& a, const Vector3Int& b) {
        return {detail::WrapMul(a.x, b.x), detail::WrapMul(a.y, b.y), detail::WrapMul(a.z, b.z)};
    }
    /// Component-wise floor, ceiling and half-to-even rounding of a float vector.
    static Vector3Int FloorToInt(const Vector3& v) {
        return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
    }
    static Vector3Int CeilToInt(const Vector3& v) {
        return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
    }
    static Vector3Int RoundToInt(const Vector3& v) {
        return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
    }

    friend constexpr Vector3Int operator+(const Vector3Int& a, const Vector3Int& b) {
        return {detail::WrapAdd(a.x, b.x), detail::WrapAdd(a.y, b.y), detail::WrapAdd(a.z, b.z)};
    }
    friend constexpr Vector3Int operator-(const Vector3Int& a, const Vector3Int& b) {
        return {detail::WrapSub(a.x, b.x), detail::WrapSub(a.y, b.y), detail::WrapSub(a.z, b.z)};
    }
    friend constexpr Vector3Int operator-(const Vector3Int& a) { return Zero - a; }
    friend constexpr Vector3Int operator*(const Vector3Int& a, int32_t d) {
        // The braces build a Vector3Int with d in each component, which leaves the wrapping to
        // Scale.
        return Scale(a, {d, d, d});
    }
    friend constexpr Vector3Int operator*(int32_t d, const Vector3Int& a) {
        return Scale(a, {d, d, d});
    }
    /// Truncating division; a zero divisor throws ArgumentException.
    friend Vector3Int operator/(const Vector3Int& a, int32_t d) {
        // CheckedDiv runs per component, and a throw from any of them leaves no partial result;
        // `a` itself is not modified.
        return {detail::CheckedDiv(a.x, d), detail::CheckedDiv(a.y, d), detail::CheckedDiv(a.z, d)};
    }
    /// A float factor gives a float vector.
    friend constexpr Vector3 operator*(const Vector3Int& a, float d) { return Vector3(a) * d; }
    friend constexpr Vector3 operator*(float d, const Vector3Int& a) { return Vector3(a) * d; }
    friend constexpr Vector3 operator/(const Vector3Int& a, float d) { return Vector3(a) / d; }
    Vector3Int& operator+=(const Vector3Int& b) { return *this = *this + b; }
    Vector3Int& operator-=(const Vector3Int& b) { return *this = *this - b; }
    Vector3Int& operator*=(int32_t d) { return *this = *this * d; }
    friend constexpr bool operator==(const Vector3Int& a, const Vector3Int& b) = default;
};

// Placed after both structs because it reads the members of Vector3Int.
constexpr Vector2Int::Vector2Int(const Vector3Int& v) : x(v.x), y(v.y) {}

// Defined once the type is complete, so the constants can be constexpr; inline lets several source
// files include this header without duplicate definitions.
inline constexpr Vector2Int Vector2Int::Zero{0, 0};
inline constexpr Vector2Int Vector2Int::One{1, 1};
inline constexpr Vector2Int Vector2Int::Up{0, 1};
inline constexpr Vector2Int Vector2Int::Down{0, -1};
inline constexpr Vector2Int Vector2Int::Left{-1, 0};
inline constexpr Vector2Int Vector2Int::Right{1, 0};

inline constexpr Vector3Int Vector3Int::Zero{0, 0, 0};
inline constexpr Vector3Int Vector3Int::One{1, 1, 1};
inline constexpr Vector3Int Vector3Int::Up{0, 1, 0};
inline constexpr Vector3Int Vector3Int::Down{0, -1, 0};
inline constexpr Vector3Int Vector3Int::Left{-1, 0, 0};
inline constexpr Vector3Int Vector3Int::Right{1, 0, 0};
// Forward is +z, matching the float Vector3 constants.
inline constexpr Vector3Int Vector3Int::Forward{0, 0, 1};
inline constexpr Vector3Int Vector3Int::Back{0, 0, -1};

}  // namespace engine

// Lets Vector2Int serve as a key in the standard unordered containers, together with its exact
// equality.
template <>
struct std::hash<engine::Vector2Int> {
    size_t operator()(const engine::Vector2Int& v) const noexcept {
        // Packs x into the high and y into the low 32 bits, so different vectors give different
        // 64-bit keys. The casts to uint32_t stop sign extension: without one, y = -1 would
        // overwrite x's half with ones. (1, -1) packs to 0x00000001FFFFFFFF.
        return std::hash<uint64_t>{}((static_cast<uint64_t>(static_cast<uint32_t>(v.x)) << 32) |
                                     static_cast<uint32_t>(v.y));
    }
};

template <>
struct std::hash<engine::Vector3Int> {
    size_t operator()(const engine::Vector3Int& v) const noexcept {
        // Hashes x and y as a Vector2Int, then mixes in z below. Equal vectors hash alike, but
        // three 32-bit components do not fit in a 64-bit result, so different vectors can collide
        // and equality has to decide.
        size_t h = std::hash<engine::Vector2Int>{}({v.x, v.y});
        // The shifted copies of h make the mix depend on the x and y hash in more than one bit
        // position, rather than being a plain XOR of the two hashes.
        return h ^ (std::hash<int32_t>{}(v.z) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
};
