/*
 * Turns collider outlines into the circles, edges and convex polygons that are later handed to
 * Box2D. AddCircle, AddConvex and AddEdge append at most one piece each. AddPolygon sends an
 * outline through Clean, then keeps it whole if it is convex with at most eight corners, or cuts
 * it up with Triangulate and joins the triangles again with Merge. Parts are lists of indices into
 * the cleaned outline and run counter-clockwise, which the sign tests in InTriangle and IsConvex
 * rely on. Outlines that cannot form a shape are dropped without an error.
 */
#include "engine/physics2d/detail/shapes2d.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

// Points closer than this are one point (Box2D welds them too).
constexpr float kWeld = 0.0025f;
// Compared with twice the area, so the smallest polygon kept has an area of half this value.
constexpr float kMinArea2 = 1e-6f;

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a, zero when the three are in line. With o (0,0), a (1,0) and b (0,1) it gives 1.
float Cross(const Vector2& o, const Vector2& a, const Vector2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

/// Drops repeated and collinear corners; makes the outline counter-clockwise.
std::vector<Vector2> Clean(std::span<const Vector2> outline) {
    std::vector<Vector2> points;
    for (const Vector2& p : outline) {
        // One NaN or infinite coordinate rejects the whole outline, since the distance and turn
        // tests below mean nothing with it.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
        if (points.empty() || (p - points.back()).SqrMagnitude() > kWeld * kWeld)
            points.push_back(p);
    }
    // An outline closed by repeating its first corner would otherwise keep a last side of no
    // length.
    while (points.size() > 1 && (points.front() - points.back()).SqrMagnitude() <= kWeld * kWeld)
        points.pop_back();
    // Removing a corner changes the turn at both its neighbours, so the scan starts over until a
    // full pass removes nothing.
    bool removed = true;
    while (removed && points.size() >= 3) {
        removed = false;
        for (size_t i = 0; i < points.size(); ++i) {
            const Vector2& prev = points[(i + points.size() - 1) % points.size()];
            const Vector2& next = points[(i + 1) % points.size()];
            const float scale =
                std::max((points[i] - prev).Magnitude() * (next - points[i]).Magnitude(), 1e-12f);
            // Dividing by both side lengths leaves the sine of the turn, so the limit does not
            // depend on the outline's size. For (0,0), (1,0), (2,0) the cross product is 0 and the
            // middle corner goes.
            if (std::fabs(Cross(prev, points[i], next)) / scale < 1e-5f) {
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                break;
            }
        }
    }
    if (points.size() < 3) return {};
    if (SignedArea2(points) < 0) std::reverse(points.begin(), points.end());
    return points;
}

// Expects a, b, c counter-clockwise. Points on a side count as inside, so a corner that only
// touches a candidate ear still blocks it in Triangulate.
bool InTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

/// Ear clipping of a counter-clockwise simple polygon into index triangles.
std::vector<std::array<int, 3>> Triangulate(const std::vector<Vector2>& points) {
    std::vector<std::array<int, 3>> triangles;
    // The corners not yet cut off, in outline order. Each clip removes one, so a simple polygon of
    // n corners ends as n - 2 triangles.
    std::vector<int> left(points.size());
    for (size_t i = 0; i < left.size(); ++i) left[i] = static_cast<int>(i);
    size_t guard = 0;
    while (left.size() > 3 && guard++ < points.size() * points.size()) {
        bool clipped = false;
        for (size_t i = 0; i < left.size(); ++i) {
            const int a = left[(i + left.size() - 1) % left.size()];
            const int b = left[i];
            const int c = left[(i + 1) % left.size()];
            if (Cross(points[a], points[b], points[c]) <= 0) continue;  // reflex corner
            bool empty = true;
            for (int k : left) {
                if (k == a || k == b || k == c) continue;
                if (InTriangle(points[k], points[a], points[b], points[c])) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            triangles.push_back({a, b, c});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: keep what was clipped
    }
    // The last three corners are the final triangle. If clipping stopped early more than three are
    // left, and these get no triangle.
    if (left.size() == 3) triangles.push_back({left[0], left[1], left[2]});
    return triangles;
}

// Tests only that no corner turns right; a straight corner passes.
bool IsConvex(const std::vector<int>& polygon, const std::vector<Vector2>& points) {
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        if (Cross(points[polygon[i]], points[polygon[(i + 1) % n]], points[polygon[(i + 2) % n]]) <
            0)
            return false;
    }
    return true;
}

/// Joins neighbouring parts across shared diagonals while the result stays convex and small.
std::vector<std::vector<int>> Merge(const std::vector<std::array<int, 3>>& triangles,
                                    const std::vector<Vector2>& points) {
    std::vector<std::vector<int>> parts;
    for (const auto& t : triangles) parts.push_back({t[0], t[1], t[2]});
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < parts.size() && !merged; ++i) {
            for (size_t j = i + 1; j < parts.size() && !merged; ++j) {
                const auto& p = parts[i];
                const auto& q = parts[j];
                // The two shared corners are counted once: parts of 5 and 5 corners give 8 and
                // fit, 5 and 6 give 9 and do not.
                if (p.size() + q.size() - 2 > static_cast<size_t>(kMaxPolygonVertices)) continue;
                for (size_t a = 0; a < p.size() && !merged; ++a) {
                    const int u = p[a], v = p[(a + 1) % p.size()];
                    const auto at = std::find(q.begin(), q.end(), v);
                    if (at == q.end() ||
                        q[(static_cast<size_t>(at - q.begin()) + 1) % q.size()] != u)
                        continue;
                    // p runs u -> v, q runs v -> u: splice q's other corners in after u.
                    std::vector<int> joined(p.begin(),
                                            p.begin() + static_cast<std::ptrdiff_t>(a) + 1);
                    // The triangles {3,0,1} and {1,2,3} share the side 1-3: u is 1, v is 3, and
                    // q's remaining corner 2 goes in after u, giving {3,0,1,2}.
                    const size_t start = static_cast<size_t>(at - q.begin());
                    for (size_t k = 2; k < q.size(); ++k)
                        joined.push_back(q[(start + k) % q.size()]);
                    joined.insert(joined.end(), p.begin() + static_cast<std::ptrdiff_t>(a) + 1,
                                  p.end());
                    if (!IsConvex(joined, points)) continue;
                    parts[i] = std::move(joined);
                    // The erase moves the later parts, so `merged` ends all three loops and the
                    // search begins again. As j is greater than i, the joined part keeps its
                    // place.
                    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
        }
    }
    return parts;
}

}  // namespace

// The unit square (0,0), (1,0), (1,1), (0,1) gives 2, and -2 in the reverse order.
float SignedArea2(std::span<const Vector2> points) {
    float area = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector2& a = points[i];
        const Vector2& b = points[(i + 1) % points.size()];
        area += a.x * b.y - a.y * b.x;
    }
    return area;
}

void ShapeList2D::AddCircle(const Vector2& center, float radius) {
    ShapePiece2D piece;
    piece.kind = ShapePiece2D::Kind::Circle;
    piece.count = 1;
    piece.radius = radius;
    piece.points[0] = center;
    pieces.push_back(piece);
}

// Takes either winding, and relies on the caller for convexity, which is not tested here.
void ShapeList2D::AddConvex(std::span<const Vector2> points, float radius) {
    if (points.size() < 3 || points.size() > static_cast<size_t>(kMaxPolygonVertices)) return;
    if (std::fabs(SignedArea2(points)) < kMinArea2) return;
    ShapePiece2D piece;
    piece.kind = ShapePiece2D::Kind::Polygon;
    piece.count = static_cast<int32_t>(points.size());
    piece.radius = radius;
    std::copy(points.begin(), points.end(), piece.points.begin());
    pieces.push_back(piece);
}

void ShapeList2D::AddEdge(const Vector2& a, const Vector2& b, float radius) {
    // Ends that would weld into one point leave an edge without a direction, so it is left out.
    if ((a - b).SqrMagnitude() <= kWeld * kWeld) return;
    ShapePiece2D piece;
    piece.kind = ShapePiece2D::Kind::Edge;
    piece.count = 2;
    piece.radius = radius;
    piece.points[0] = a;
    piece.points[1] = b;
    pieces.push_back(piece);
}

void ShapeList2D::AddPolygon(std::span<const Vector2> outline) {
    const std::vector<Vector2> points = Clean(outline);
    if (points.empty()) return;
    std::vector<int> all(points.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    std::vector<std::vector<int>> parts;
    if (points.size() <= static_cast<size_t>(kMaxPolygonVertices) && IsConvex(all, points)) {
        parts.push_back(all);
    } else {
        parts = Merge(Triangulate(points), points);
    }
    // Eight places are enough: triangles have three corners and Merge does not join beyond the
    // limit.
    std::array<Vector2, kMaxPolygonVertices> corners;
    for (const auto& part : parts) {
        for (size_t i = 0; i < part.size(); ++i) corners[i] = points[static_cast<size_t>(part[i])];
        AddConvex(std::span(corners.data(), part.size()));
    }
}

}  // namespace engine::detail
