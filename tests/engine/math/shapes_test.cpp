/*
 * Tests rectangles, boxes, planes, rays and poses with small figures that can be worked out by
 * hand. Their edge rules differ: a Rect leaves out its maximum edges, whereas a Bounds includes
 * all its faces and counts touching as intersecting. The edge-setting and growing tests change one
 * object step by step, so each expectation depends on the calls before it. Ray distances are in
 * world units because rays normalise their direction.
 */
#include <gtest/gtest.h>

#include "engine/math/bounds.h"
#include "engine/math/geometry.h"
#include "engine/math/rect.h"
#include "math_test_support.h"

using namespace engine;

TEST(Rect, ContainsIncludesTheMinimumEdgesOnly) {
    // Leaving out the maximum edges means that a point on the border between two adjoining
    // rectangles belongs to just one of them.
    const Rect r(0, 0, 10, 5);
    const struct {
        Vector2 point;
        bool inside;
    } cases[] = {
        {{0, 0}, true},  {{9.99f, 4.99f}, true}, {{10, 2}, false},
        {{5, 5}, false}, {{-0.01f, 2}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.ToString();

    // Negative sizes span the same area from the opposite corner, but a point counts as inside
    // only when the extra argument allows inversion.
    const Rect inverted(10, 5, -10, -5);
    EXPECT_FALSE(inverted.Contains(Vector2(5, 2)));
    EXPECT_TRUE(inverted.Contains(Vector2(5, 2), true));
}

TEST(Rect, OverlapsNeedsSharedArea) {
    const Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.Overlaps({9, 4, 5, 5}));
    EXPECT_FALSE(r.Overlaps({10, 0, 5, 5}));  // touching edge
    EXPECT_FALSE(r.Overlaps({2, 6, 1, 1}));
    EXPECT_FALSE(r.Overlaps({12, 3, -4, 1}));  // x from 8 to 12 only the right way out
    EXPECT_TRUE(r.Overlaps({12, 3, -4, 1}, true));
}

TEST(Rect, DerivedEdgesAndCentre) {
    // The arguments are edges, not a size: width is 5 - 1 = 4 and height 10 - 2 = 8.
    Rect r = Rect::MinMaxRect(1, 2, 5, 10);
    EXPECT_TRUE(r.Equals(Rect(1, 2, 4, 8)));
    EXPECT_EQ(r.Center(), Vector2(3, 6));
    r.SetXMin(0);  // the right edge stays
    EXPECT_EQ(r.XMax(), 5.0f);
    EXPECT_EQ(r.width, 5.0f);
    // The y minimum stays at 2, so the height shrinks to 4 - 2 = 2.
    r.SetYMax(4);
    EXPECT_EQ(r.height, 2.0f);
    // Moving the centre keeps the size of 5 by 2, which puts the corner at (-2.5, -1).
    r.SetCenter({0, 0});
    EXPECT_EQ(r, Rect(-2.5f, -1, 5, 2));
    EXPECT_EQ(r.ToString(), "(x:-2.50, y:-1.00, width:5.00, height:2.00)");
}

TEST(Bounds, ContainsAndEncapsulate) {
    // The second argument is the full size, so the box reaches 1 unit from its centre on each
    // axis.
    Bounds b(Vector3::Zero, {2, 2, 2});
    EXPECT_TRUE(b.Contains({1, 1, 1}));
    EXPECT_TRUE(b.Contains({0, -1, 0.5f}));
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));

    // Only the maximum x face moves, from 1 to 3, and the centre follows to x = 1.
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_EQ(b.Min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.Max(), Vector3(3, 1, 1));
    EXPECT_EQ(b.center, Vector3(1, 0, 0));
    b.Encapsulate(Vector3(0, 0, 0));  // inside: no change
    EXPECT_EQ(b.Size(), Vector3(4, 2, 2));
    // The added box spans y from 4 to 6, so only the maximum y grows.
    b.Encapsulate(Bounds({0, 5, 0}, {2, 2, 2}));
    EXPECT_EQ(b.Max(), Vector3(3, 6, 1));
    EXPECT_EQ(b.Min(), Vector3(-1, -1, -1));
    // Expand adds the amount to the full size, half on each side: (4, 7, 2) becomes (6, 9, 4).
    b.Expand(2);
    EXPECT_EQ(b.Size(), Vector3(6, 9, 4));
    // The maximum corner stays where it is and the size shrinks to match.
    b.SetMin({0, 0, 0});
    EXPECT_EQ(b.Max(), Vector3(4, 7, 2));
    EXPECT_EQ(b.Size(), Vector3(4, 7, 2));
}

TEST(Bounds, IntersectionsAndDistances) {
    const Bounds b(Vector3::Zero, {2, 2, 2});
    EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching
    EXPECT_FALSE(b.Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));

    // Direction (2, 0, 0) still gives 4, as the distance is measured after normalising. A ray
    // starting inside reports the face behind it as a negative distance, here -1, while a box
    // wholly behind the origin is a miss.
    const struct {
        Ray ray;
        bool hit;
        float distance;
    } rays[] = {
        {{{-5, 0, 0}, Vector3::Right}, true, 4},  {{{-5, 0.5f, 0.5f}, {2, 0, 0}}, true, 4},
        {{{-5, 2, 0}, Vector3::Right}, false, 0}, {{{5, 0, 0}, Vector3::Right}, false, 0},
        {{{0, 0, 0}, Vector3::Up}, true, -1},     {{{0, 5, 0}, {0, -1, 0}}, true, 4},
        {{{3, 5, 0}, {0, -1, 0}}, false, 0},      {{{-3, -3, 0}, {1, 1, 0}}, true, std::sqrt(8.0f)},
    };
    for (const auto& c : rays) {
        float distance = 0;
        EXPECT_EQ(b.IntersectRay(c.ray, distance), c.hit) << c.ray.ToString();
        // The distance is compared only after a hit; nothing is required of it on a miss.
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-5f) << c.ray.ToString();
        }
    }

    EXPECT_EQ(b.ClosestPoint({5, 0.5f, -3}), Vector3(1, 0.5f, -1));
    EXPECT_TRUE(b.ClosestPoint({0.2f, 0.3f, 0.4f}).Equals(Vector3(0.2f, 0.3f, 0.4f)));
    // The closest point is (1, 0.5, -1), so the squared distance is 4² + 0² + 2² = 20.
    EXPECT_FLOAT_EQ(b.SqrDistance({5, 0.5f, -3}), 20.0f);
    EXPECT_EQ(b.SqrDistance({0.5f, 0, 0}), 0.0f);
}

TEST(Plane, SidesDistancesAndRaycasts) {
    const Plane floor(Vector3::Up, Vector3(0, 2, 0));
    // Points on the plane satisfy dot(normal, point) + distance = 0, so a floor at height 2 has
    // distance -2.
    EXPECT_FLOAT_EQ(floor.distance, -2.0f);
    EXPECT_FLOAT_EQ(floor.GetDistanceToPoint({5, 5, 5}), 3.0f);
    EXPECT_TRUE(floor.GetSide({0, 3, 0}));
    EXPECT_FALSE(floor.GetSide({0, 1, 0}));
    EXPECT_TRUE(floor.SameSide({0, 0, 0}, {9, 1, 9}));
    EXPECT_EQ(floor.ClosestPointOnPlane({4, 9, -1}), Vector3(4, 2, -1));
    EXPECT_EQ(floor.Flipped().normal, Vector3::Down);

    float enter = 0;
    // The direction's length of 4 is normalised away, so enter is the 8 units from y = 10 to y =
    // 2.
    EXPECT_TRUE(floor.Raycast(Ray({0, 10, 0}, {0, -4, 0}), enter));
    EXPECT_FLOAT_EQ(enter, 8.0f);
    // The plane lies behind this ray: the call returns false yet still writes the signed distance.
    // The parallel ray below resets it to 0, so read enter as a hit distance only when the result
    // is true.
    EXPECT_FALSE(floor.Raycast(Ray({0, 10, 0}, Vector3::Up), enter));
    EXPECT_FLOAT_EQ(enter, -8.0f);
    EXPECT_FALSE(floor.Raycast(Ray({0, 10, 0}, Vector3::Right), enter));
    EXPECT_EQ(enter, 0.0f);

    const Plane tilted(Vector3::Zero, Vector3::Forward, Vector3::Right);
    EXPECT_EQ(tilted.normal, Vector3::Up);  // Cross(Forward, Right)
    // A normal of length 5 is normalised on construction.
    EXPECT_EQ(Plane(Vector3(0, 0, 5), 1.0f).normal, Vector3::Forward);
}

TEST(Ray, DirectionIsNormalised) {
    const Ray ray({0, 0, -10}, {0, 0.5f, 1});
    EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-6f);
    // The direction (0, 0.5, 1) has length sqrt(1.25), and sqrt(125) is ten times that, so the
    // point is the origin plus (0, 5, 10).
    EXPECT_EQ(ray.GetPoint(std::sqrt(125.0f)), Vector3(0, 5, 0));
    const Ray2D flat({1, 1}, {0, -3});
    EXPECT_EQ(flat.GetPoint(2), Vector2(1, -1));
    EXPECT_EQ(ray.ToString(), "Origin: (0.00, 0.00, -10.00), Dir: (0.00, 0.45, 0.89)");
}

TEST(Pose, TransformsIntoTheParentFrame) {
    const Pose parent({1, 0, 0}, Quaternion::Euler(0, 90, 0));
    const Pose local({0, 0, 2}, Quaternion::Euler(0, 90, 0));
    // The parent's 90 degree turn takes (0, 0, 2) to (2, 0, 0), its position then adds (1, 0, 0),
    // and the two turns add up to 180 degrees.
    const Pose world = local.GetTransformedBy(parent);
    EXPECT_EQ(world.position, Vector3(3, 0, 0));
    EXPECT_EQ(world.rotation, Quaternion::Euler(0, 180, 0));
    EXPECT_EQ(world.Forward(), Vector3::Back);
    EXPECT_EQ(parent.Right(), Vector3::Back);
    EXPECT_EQ(parent.Up(), Vector3::Up);
    EXPECT_EQ(local.GetTransformedBy(Pose::Identity), local);
    EXPECT_EQ(Pose::Identity.ToString(),
              "((0.00, 0.00, 0.00), (0.00000, 0.00000, 0.00000, 1.00000))");
}
