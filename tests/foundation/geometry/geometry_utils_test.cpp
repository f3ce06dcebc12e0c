/*
 * Checks the plane geometry helpers on cases with simple numbers: nearest points, line crossings,
 * a triangle test, a ray against a rectangle, and a range. Much of it concerns the edges, where a
 * result is clamped, counted as inside, or not a number. Callers have to handle those last results
 * themselves, since the line functions return them without an error.
 */
#include "foundation/geometry/geometry_utils.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Vector2;

TEST(GeometryUtils, NearestPointToLineClampsThePointButPassesTheRawFactor) {
    const struct {
        Vector2 point;
        Vector2 nearest;
        float factor;
        float distanceSqr;
    } cases[] = {
        {{15, 3}, {10, 0}, 1.5f, 34.0f},
        {{-5, 3}, {0, 0}, -0.5f, 34.0f},
        {{4, 3}, {4, 0}, 0.4f, 9.0f},
        {{10, 0}, {10, 0}, 1.0f, 0.0f},
    };
    // For the point (15, 3) the factor is 15 / 10 = 1.5, kept as it is, while the nearest point
    // stops at (10, 0). The squared distance is taken to that clamped point: 5 * 5 + 3 * 3 = 34.
    for (const auto& c : cases) {
        float factor = 0.0f;
        EXPECT_EQ(GeometryUtils::NearestPointToLine({0, 0}, {10, 0}, c.point, factor), c.nearest)
            << c.point.x;
        EXPECT_FLOAT_EQ(factor, c.factor);
        // Cleared so that the value checked next must come from the second function.
        factor = 0.0f;
        EXPECT_FLOAT_EQ(GeometryUtils::LineToPointDistanceSqr({0, 0}, {10, 0}, c.point, factor),
                        c.distanceSqr);
        EXPECT_FLOAT_EQ(factor, c.factor);
    }
    float factor = 0.0f;
    const Vector2 p = GeometryUtils::NearestPointToLine({1, 1}, {1, 1}, {4, 5}, factor);
    EXPECT_TRUE(std::isnan(factor) && std::isnan(p.x)) << "a zero-length segment is 0 / 0";
    EXPECT_TRUE(std::isnan(GeometryUtils::LineToPointDistanceSqr({1, 1}, {1, 1}, {4, 5}, factor)));
}

TEST(GeometryUtils, LineIntersectionRateAlongTheFirstLine) {
    EXPECT_FLOAT_EQ(GeometryUtils::LineIntersectionRate({0, 0}, {2, 0}, {1, -1}, {1, 1}), 0.5f);
    // Both inputs are treated as endless lines: x = 3 is met at 1.5 times the first line's length,
    // outside both given stretches.
    EXPECT_FLOAT_EQ(GeometryUtils::LineIntersectionRate({0, 0}, {2, 0}, {3, 5}, {3, 7}), 1.5f);
    EXPECT_FLOAT_EQ(GeometryUtils::LineIntersectionRate({0, 0}, {2, 2}, {0, 2}, {2, 0}), 0.5f);
    EXPECT_EQ(GeometryUtils::LineIntersectionPoint({0, 0}, {2, 2}, {0, 2}, {2, 0}), Vector2(1, 1));

    const float parallel = GeometryUtils::LineIntersectionRate({0, 0}, {2, 0}, {0, 1}, {2, 1});
    EXPECT_FALSE(std::isfinite(parallel));
    const float onLine = GeometryUtils::LineIntersectionRate({1, 0}, {2, 3}, {1, -1}, {1, 1});
    EXPECT_TRUE(std::isnan(onLine)) << "a first line starting on the second is 0 / 0";
}

TEST(GeometryUtils, IsInsideTriangleCountsTheBorderOfCounterClockwiseTrianglesOnly) {
    // These corners run counter-clockwise. Swapping b and c turns the triangle over, and then even
    // its inner points answer false. A NaN coordinate counts as outside.
    const Vector2 a{0, 0}, b{1, 0}, c{0, 1};
    const struct {
        Vector2 p;
        bool inside;
    } cases[] = {
        {{0.2f, 0.2f}, true},  {{0.5f, 0.0f}, true},   {{0.0f, 0.0f}, true}, {{0.5f, 0.5f}, true},
        {{0.6f, 0.6f}, false}, {{-0.1f, 0.2f}, false}, {{NAN, 0.2f}, false},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(GeometryUtils::IsInsideTriangle(a, b, c, t.p), t.inside) << t.p.x << "," << t.p.y;
        EXPECT_FALSE(GeometryUtils::IsInsideTriangle(a, c, b, t.p)) << "clockwise " << t.p.x;
    }
}

TEST(GeometryUtils, RayIntersectsRectFindsTheNearestBorderCrossing) {
    const engine::Rect rect = engine::Rect::MinMaxRect(1, -1, 3, 1);
    const struct {
        Vector2 origin;
        Vector2 direction;
        bool hit;
        Vector2 point;
    } cases[] = {
        {{0, 0}, {1, 0}, true, {1, 0}},   {{2, 0}, {1, 0}, true, {3, 0}},
        {{0, 5}, {1, 0}, false, {0, 0}},  {{2, 5}, {0, -1}, true, {2, 1}},
        {{2, -3}, {0, 1}, true, {2, -1}}, {{4, 0}, {1, 0}, false, {0, 0}},
        {{0, 2}, {1, -1}, true, {1, 1}},
    };
    // The rectangle spans x from 1 to 3 and y from -1 to 1. A ray that starts inside, at (2, 0),
    // reports where it leaves, (3, 0). Crossings behind the origin do not count, so the one from
    // (4, 0) misses.
    for (const auto& c : cases) {
        // The start value differs from every expected point, which shows that a miss writes (0, 0)
        // and does not leave the argument alone.
        Vector2 point{9, 9};
        EXPECT_EQ(
            GeometryUtils::RayIntersectsRect(engine::Ray2D(c.origin, c.direction), rect, point),
            c.hit)
            << c.origin.x << "," << c.origin.y;
        EXPECT_EQ(point, c.point) << c.origin.x << "," << c.origin.y;
    }

    // The helper remembers the nearest crossing it has accepted, so the order of these calls
    // matters and another ray needs a fresh helper. The second call meets x = 2 and is accepted;
    // repeating it gives an equal distance and is turned down.
    GeometryUtils::RayRectIntersectionHelper helper;
    Vector2 p;
    EXPECT_FALSE(helper.HandleSegment({0, 0}, {0, 1}, {-1, 1}, 2, p)) << "parallel side";
    EXPECT_TRUE(helper.HandleSegment({0, 0}, {1, 0}, {-1, 1}, 2, p));
    EXPECT_FALSE(helper.HandleSegment({0, 0}, {1, 0}, {-1, 1}, 2, p)) << "not strictly nearer";
    EXPECT_EQ(p, Vector2(2, 0)) << "the crossing is written out either way";
}

TEST(GeometryUtils, RangeIncludesBothEnds) {
    const GeometryUtils::Range range(-1, 2);
    EXPECT_TRUE(range.IsInside(-1) && range.IsInside(2) && range.IsInside(0));
    EXPECT_FALSE(range.IsInside(2.0001f) || range.IsInside(NAN));
}
