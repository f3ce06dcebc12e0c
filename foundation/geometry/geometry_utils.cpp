/*
 * Measures points against segments and triangles, intersects lines, and finds where a ray first
 * meets a rectangle. The point queries build on one unclamped projection factor, which
 * NearestPointToLine hands out and then clamps to the segment. The rectangle query tests four
 * sides with a single helper object, whose best squared distance carries over from side to side.
 */
#include "foundation/geometry/geometry_utils.h"

#include <cmath>

using engine::Vector2;

namespace {

float Cross(const Vector2& u, const Vector2& v) { return u.x * v.y - u.y * v.x; }

}  // namespace

Vector2 GeometryUtils::NearestPointToLine(const Vector2& l1, const Vector2& l2,
                                          const Vector2& point, float& directionMultiplayer) {
    const float t = PointToLineProjection(l1, l2, point);
    directionMultiplayer = t;
    if (t <= 0.0f) return l1;
    if (t >= 1.0f) return l2;
    return l1 + (l2 - l1) * t;
}

float GeometryUtils::LineToPointDistanceSqr(const Vector2& l1, const Vector2& l2,
                                            const Vector2& point, float& directionMultiplayer) {
    return (point - NearestPointToLine(l1, l2, point, directionMultiplayer)).SqrMagnitude();
}

float GeometryUtils::PointToLineProjection(const Vector2& l1, const Vector2& l2,
                                           const Vector2& point) {
    const Vector2 d = l2 - l1;
    return Vector2::Dot(d, point - l1) / d.SqrMagnitude();
}

float GeometryUtils::LineIntersectionRate(const Vector2& l1s, const Vector2& l1e,
                                          const Vector2& l2s, const Vector2& l2e) {
    // Drops a perpendicular from l1s onto the second line; v is that perpendicular, and the
    // crossing is where the travel along v reaches the full length of v. For (0,0)-(4,4) against
    // (2,0)-(2,5), v is (2,0), so the rate is 4 / 8 = 0.5 and the crossing is (2,2).
    const Vector2 d = l2e - l2s;
    const Vector2 foot = l2s + d * (Vector2::Dot(d, l1s - l2s) / d.SqrMagnitude());
    const Vector2 v = foot - l1s;
    return v.SqrMagnitude() / Vector2::Dot(l1e - l1s, v);
}

Vector2 GeometryUtils::LineIntersectionPoint(const Vector2& l1s, const Vector2& l1e,
                                             const Vector2& l2s, const Vector2& l2e) {
    return l1s + (l1e - l1s) * LineIntersectionRate(l1s, l1e, l2s, l2e);
}

bool GeometryUtils::IsInsideTriangle(const Vector2& a, const Vector2& b, const Vector2& c,
                                     const Vector2& p) {
    // Each cross product is zero or more when p is on the left of that edge or on it, so a
    // clockwise triangle rejects its interior points.
    return Cross(c - b, p - b) >= 0.0f && Cross(a - c, p - c) >= 0.0f &&
           Cross(b - a, p - a) >= 0.0f;
}

bool GeometryUtils::RayRectIntersectionHelper::RayIntersectsRect(const engine::Ray2D& ray,
                                                                 const engine::Rect& rect,
                                                                 Vector2& intersectionPoint) {
    RayRectIntersectionHelper helper;
    intersectionPoint = Vector2::Zero;
    bool result = false;
    const Range xRange(rect.XMin(), rect.XMax());
    const Range yRange(rect.YMin(), rect.YMax());
    Vector2 p;
    for (float x : {rect.XMin(), rect.XMax()}) {
        // HandleSegment writes p even for a rejected side, so the result is copied only on
        // success.
        if (helper.HandleSegment(ray.origin, ray.direction, yRange, x, p)) {
            intersectionPoint = p;
            result = true;
        }
    }
    for (float y : {rect.YMin(), rect.YMax()}) {
        // Swapping x and y turns a horizontal side into a vertical one. Lengths survive the swap,
        // so distances stay comparable with the first two sides.
        if (helper.HandleSegment(Reverse(ray.origin), Reverse(ray.direction), xRange, y, p)) {
            intersectionPoint = Reverse(p);
            result = true;
        }
    }
    return result;
}

bool GeometryUtils::RayRectIntersectionHelper::HandleSegment(const Vector2& origin,
                                                             const Vector2& direction,
                                                             const Range& segmentY, float xValue,
                                                             Vector2& intersectionPoint) {
    const float t = (xValue - origin.x) / direction.x;
    intersectionPoint = origin + direction * t;
    // A ray parallel to the side divides by zero: the infinite t is rejected here, and the
    // not-a-number t of an origin on the side's line fails the span test below.
    if (t < 0.0f || std::isinf(t)) return false;
    if (!segmentY.IsInside(intersectionPoint.y)) return false;
    const float d = (intersectionPoint - origin).SqrMagnitude();
    if (!(d < _nearestSquare)) return false;
    _nearestSquare = d;
    return true;
}
