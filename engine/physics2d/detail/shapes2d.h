// Internal to engine/physics2d: the parts a 2D collider is made of, in its transform's space,
// before they become Box2D shapes; and the split of a simple polygon into convex parts.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/vector.h"

namespace engine::detail {

/// Box2D's limit of vertices per convex part.
inline constexpr int kMaxPolygonVertices = 8;

struct ShapePiece2D {
    enum class Kind : uint8_t { Circle, Polygon, Edge };
    Kind kind = Kind::Circle;
    int32_t count = 0;    // vertices: 1 for a circle (its centre), 2 for an edge
    float radius = 0.0f;  // a circle's radius; the rounding of a polygon or an edge
    std::array<Vector2, kMaxPolygonVertices> points{};
};

struct ShapeList2D {
    std::vector<ShapePiece2D> pieces;

    void Clear() { pieces.clear(); }
    void AddCircle(const Vector2& center, float radius);
    /// A convex polygon of 3 to 8 vertices; degenerate ones (no area) are left out.
    void AddConvex(std::span<const Vector2> points, float radius = 0.0f);
    void AddEdge(const Vector2& a, const Vector2& b, float radius);
    /// A simple polygon of any winding and size, split into convex parts; degenerate outlines
    /// (fewer than three distinct corners, no area) add nothing.
    void AddPolygon(std::span<const Vector2> outline);
};

/// Twice the signed area of a polygon: positive when counter-clockwise.
float SignedArea2(std::span<const Vector2> points);

}  // namespace engine::detail
