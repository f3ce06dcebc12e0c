// An axis-aligned 2D rectangle stored as its corner (x, y) and its size. The maximum edges are
// x + width and y + height; a negative size turns the rectangle inside out.
#pragma once
#include <string>

#include "engine/math/vector.h"

namespace engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    static const Rect Zero;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height)
        : x(x), y(y), width(width), height(height) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    /// The rectangle between the given minimum and maximum edges.
    static constexpr Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }
    void Set(float newX, float newY, float newWidth, float newHeight) {
        x = newX;
        y = newY;
        width = newWidth;
        height = newHeight;
    }

    constexpr Vector2 Position() const { return {x, y}; }
    void SetPosition(const Vector2& v) {
        x = v.x;
        y = v.y;
    }
    constexpr Vector2 Size() const { return {width, height}; }
    void SetSize(const Vector2& v) {
        width = v.x;
        height = v.y;
    }
    constexpr Vector2 Center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    /// Moves the rectangle so that its centre is `v`; the size stays.
    void SetCenter(const Vector2& v) {
        x = v.x - width / 2.0f;
        y = v.y - height / 2.0f;
    }
    constexpr float XMin() const { return x; }
    constexpr float YMin() const { return y; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    /// The edge setters move one edge and keep the opposite edge where it was.
    void SetXMin(float v) {
        const float oldMax = XMax();
        x = v;
        width = oldMax - x;
    }
    void SetYMin(float v) {
        const float oldMax = YMax();
        y = v;
        height = oldMax - y;
    }
    void SetXMax(float v) { width = v - x; }
    void SetYMax(float v) { height = v - y; }
    constexpr Vector2 Min() const { return {XMin(), YMin()}; }
    constexpr Vector2 Max() const { return {XMax(), YMax()}; }
    void SetMin(const Vector2& v) {
        SetXMin(v.x);
        SetYMin(v.y);
    }
    void SetMax(const Vector2& v) {
        SetXMax(v.x);
        SetYMax(v.y);
    }

    /// Whether `point` lies inside: minimum edges included, maximum edges excluded. With
    /// `allowInverse`, a rectangle of negative size counts as the same area the right way out.
    bool Contains(const Vector2& point, bool allowInverse = false) const;
    /// Whether the two rectangles share some area (touching edges do not count).
    bool Overlaps(const Rect& other, bool allowInverse = false) const;
    /// Exact comparison of the four fields.
    constexpr bool Equals(const Rect& o) const {
        return detail::SameFloat(x, o.x) && detail::SameFloat(y, o.y) &&
               detail::SameFloat(width, o.width) && detail::SameFloat(height, o.height);
    }
    /// "(x:0.00, y:0.00, width:0.00, height:0.00)".
    std::string ToString() const;

    /// Exact, as the fields compare.
    friend constexpr bool operator==(const Rect& a, const Rect& b) = default;
};

inline constexpr Rect Rect::Zero{};

}  // namespace engine
