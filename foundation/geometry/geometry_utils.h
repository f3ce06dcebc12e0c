// Planar geometry primitives on 2D vectors (x, y), in single precision. They guard against
// nothing: degenerate input (a zero-length segment, parallel lines) gives infinities or
// not-a-number values, which the callers' range comparisons then reject.
#pragma once
#include "engine/math/geometry.h"
#include "engine/math/mathf.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

class GeometryUtils {
public:
    /// A closed interval of floats.
    struct Range {
        float min = 0.0f;
        float max = 0.0f;

        Range(float min, float max) : min(min), max(max) {}
        /// min <= value <= max, both ends included.
        bool IsInside(float value) const { return min <= value && value <= max; }
    };

    /// Finds the nearest crossing of a 2D ray with the border of a rectangle, side by side.
    class RayRectIntersectionHelper {
    public:
        /// The body of GeometryUtils::RayIntersectsRect.
        static bool RayIntersectsRect(const engine::Ray2D& ray, const engine::Rect& rect,
                                      engine::Vector2& intersectionPoint);
        /// Tries the side x = `xValue` spanning `segmentY`: writes the ray's crossing with that
        /// line into `intersectionPoint` in every case, and accepts it (true) when it lies ahead
        /// of the origin, within the span and strictly nearer than the best so far.
        bool HandleSegment(const engine::Vector2& origin, const engine::Vector2& direction,
                           const Range& segmentY, float xValue, engine::Vector2& intersectionPoint);

    private:
        static engine::Vector2 Reverse(const engine::Vector2& v) { return {v.y, v.x}; }

        float _nearestSquare = engine::Mathf::Infinity;
    };

    /// The point of the segment l1-l2 nearest to `point`; `directionMultiplayer` receives the
    /// projection factor before clamping.
    static engine::Vector2 NearestPointToLine(const engine::Vector2& l1, const engine::Vector2& l2,
                                              const engine::Vector2& point,
                                              float& directionMultiplayer);
    /// Squared distance from `point` to NearestPointToLine, passing its factor out.
    static float LineToPointDistanceSqr(const engine::Vector2& l1, const engine::Vector2& l2,
                                        const engine::Vector2& point, float& directionMultiplayer);
    /// dot(l2 - l1, point - l1) / |l2 - l1|^2: 0 at l1, 1 at l2, unclamped.
    static float PointToLineProjection(const engine::Vector2& l1, const engine::Vector2& l2,
                                       const engine::Vector2& point);
    /// The nearest crossing of the ray with the rectangle's border, tried in the order xMin,
    /// xMax, yMin, yMax (of equally near crossings the earlier side wins). False, with (0, 0),
    /// when there is none.
    static bool RayIntersectsRect(const engine::Ray2D& ray, const engine::Rect& rect,
                                  engine::Vector2& intersectionPoint) {
        return RayRectIntersectionHelper::RayIntersectsRect(ray, rect, intersectionPoint);
    }
    /// The parameter s at which the line l1s + s (l1e - l1s) meets the line through l2s, l2e.
    static float LineIntersectionRate(const engine::Vector2& l1s, const engine::Vector2& l1e,
                                      const engine::Vector2& l2s, const engine::Vector2& l2e);
    /// l1s + (l1e - l1s) x LineIntersectionRate of the same lines.
    static engine::Vector2 LineIntersectionPoint(const engine::Vector2& l1s,
                                                 const engine::Vector2& l1e,
                                                 const engine::Vector2& l2s,
                                                 const engine::Vector2& l2e);
    /// Whether p lies inside or on the border of the counter-clockwise triangle a, b, c; false
    /// for a not-a-number input.
    static bool IsInsideTriangle(const engine::Vector2& a, const engine::Vector2& b,
                                 const engine::Vector2& c, const engine::Vector2& p);
};
