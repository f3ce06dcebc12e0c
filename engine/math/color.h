// Colours: Color with float channels (nominally 0 to 1) and Color32 with byte channels.
// Color `==` is approximate as Vector4's; Color32 `==` is exact.
#pragma once
#include <cstdint>
#include <string>

#include "engine/math/mathf.h"
#include "engine/math/vector.h"

namespace engine {

struct Color32;

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    static const Color White, Black, Red, Green, Blue, Yellow, Cyan, Magenta, Gray, Grey, Clear;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
    /// Opaque (a = 1).
    constexpr Color(float r, float g, float b) : r(r), g(g), b(b), a(1.0f) {}
    /// Each channel / 255.
    constexpr Color(const Color32& c);  // NOLINT(google-explicit-constructor)
    explicit constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    explicit constexpr operator Vector4() const { return {r, g, b, a}; }

    /// Channel 0 to 3 (r, g, b, a); any other index throws IndexOutOfRangeException.
    float& operator[](int index);
    float operator[](int index) const { return const_cast<Color&>(*this)[index]; }

    /// The perceived brightness, 0.299 r + 0.587 g + 0.114 b.
    constexpr float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    /// The largest of r, g and b.
    float MaxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
    /// Exact comparison of the channels.
    constexpr bool Equals(const Color& o) const {
        return detail::SameFloat(r, o.r) && detail::SameFloat(g, o.g) &&
               detail::SameFloat(b, o.b) && detail::SameFloat(a, o.a);
    }
    /// "RGBA(r, g, b, a)" with three decimals.
    std::string ToString() const;

    /// a + (b - a) * t on every channel, t clamped to [0, 1].
    static Color Lerp(const Color& from, const Color& to, float t) {
        return LerpUnclamped(from, to, Mathf::Clamp01(t));
    }
    static constexpr Color LerpUnclamped(const Color& from, const Color& to, float t) {
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
    }

    friend constexpr Color operator+(const Color& x, const Color& y) {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    friend constexpr Color operator-(const Color& x, const Color& y) {
        return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
    }
    friend constexpr Color operator*(const Color& x, const Color& y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    friend constexpr Color operator*(const Color& x, float d) {
        return {x.r * d, x.g * d, x.b * d, x.a * d};
    }
    friend constexpr Color operator*(float d, const Color& x) {
        return {x.r * d, x.g * d, x.b * d, x.a * d};
    }
    friend constexpr Color operator/(const Color& x, float d) {
        return {x.r / d, x.g / d, x.b / d, x.a / d};
    }
    friend constexpr bool operator==(const Color& x, const Color& y) {
        return Vector4(x) == Vector4(y);
    }
};

struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : r(r), g(g), b(b), a(a) {}
    /// Each channel clamped to [0, 1], times 255, rounded half to even.
    Color32(const Color& c);  // NOLINT(google-explicit-constructor)

    /// Channel 0 to 3 (r, g, b, a); any other index throws IndexOutOfRangeException.
    uint8_t& operator[](int index);
    uint8_t operator[](int index) const { return const_cast<Color32&>(*this)[index]; }
    /// "RGBA(r, g, b, a)".
    std::string ToString() const;

    /// a + (b - a) * t on every channel, truncated; t clamped to [0, 1].
    static Color32 Lerp(const Color32& from, const Color32& to, float t) {
        return LerpUnclamped(from, to, Mathf::Clamp01(t));
    }
    /// As Lerp with any t; results outside [0, 255] wrap to a byte.
    static Color32 LerpUnclamped(const Color32& from, const Color32& to, float t);

    friend constexpr bool operator==(const Color32& x, const Color32& y) = default;
};

constexpr Color::Color(const Color32& c)
    : r(static_cast<float>(c.r) / 255.0f),
      g(static_cast<float>(c.g) / 255.0f),
      b(static_cast<float>(c.b) / 255.0f),
      a(static_cast<float>(c.a) / 255.0f) {}

inline constexpr Color Color::White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::Yellow{1.0f, 0.921568632f, 0.0156862754f, 1.0f};
inline constexpr Color Color::Cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::Magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::Gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::Grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::Clear{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace engine
