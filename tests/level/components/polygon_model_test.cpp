/*
 * Checks the geometry behind polygons: winding, turning a line into a strip with width, smoothing
 * an outline, and making colliders from the result. The first tests compare plain point lists. The
 * later ones attach colliders to objects in a test world and read back their paths, probe them
 * with points or let a ball fall on them. Small helpers build shapes with neutral settings and
 * compare paths within a tolerance.
 */
#include "level/components/polygon_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/test_world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"

namespace {

using engine::Vector2;

// Fixes everything except the corners and the fill flag. With `noFill` set, the collider tests
// below treat the corners as a line with width and not as a closed area.
Polygon Shape(std::initializer_list<Corner> corners, bool noFill = false) {
    return Polygon(engine::Array<Corner>(corners), 1.0f, false, false, noFill, 0.0f);
}

std::vector<Vector2> PathOf(const engine::Ref<engine::PolygonCollider2D>& collider) {
    const auto path = collider->GetPath(0);
    return {path.begin(), path.end()};
}

// The tolerance suits expected values written with four decimals. A size mismatch leaves only this
// helper, before the loop could index past the shorter list; the calling test carries on.
void ExpectNear(const std::vector<Vector2>& got, const std::vector<Vector2>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_LT(Vector2::Distance(got[i], want[i]), 1e-3f)
            << i << ": " << got[i].ToString() << " vs " << want[i].ToString();
}

TEST(Polygon, WindingCountsZeroAreaAndShortOutlinesAsClockwise) {
    // The second outline is the first walked backwards, so only the order of the corners differs.
    // Two corners, or three on one line, enclose no area and have to fall on the clockwise side.
    const struct {
        Polygon polygon;
        bool clockwise;
    } cases[] = {
        {Shape({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), true},
        {Shape({{1, 0}, {1, 1}, {0, 1}, {0, 0}}), false},
        {Shape({{0, 0}, {5, 5}}), true},
        {Shape({{0, 0}, {1, 1}, {2, 2}}), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Polygon::IsClockWise(cases[i].polygon), cases[i].clockwise) << i;
}

TEST(PolygonUtilities, StripsRunAlongTheLeftAndBackAlongTheRight) {
    engine::List<Vector2> out;
    // Width 1 means half a unit to each side. Heading along +x, left is +y, so the strip goes out
    // at y 0.5 and comes back at y -0.5.
    PolygonUtilities::LineToPolygon({{0, 0}, {2, 0}}, 1.0f, out);
    ExpectNear({out.begin(), out.end()}, {{0, 0.5f}, {2, 0.5f}, {2, -0.5f}, {0, -0.5f}});
    PolygonUtilities::LineToPolygon({{0, 0}, {1, 0}, {1, 1}}, 2.0f, out);
    ASSERT_EQ(out.Count(), 6);
    // At the bend the left normals (0, 1) and (-1, 0) average to (-0.7071, 0.7071). Half the width
    // is 1, so the point is (1 - 0.7071, 0.7071); the offset is not lengthened to a sharp mitre.
    ExpectNear({out[1], out[4]}, {{0.2929f, 0.7071f}, {1.7071f, -0.7071f}});
    // The two edge normals here are (0, 1) and (0, -1). They cancel, so their average has no
    // direction to offset along.
    PolygonUtilities::LineToPolygon({{0, 0}, {1, 0}, {0, 0}}, 2.0f, out);
    // A path turning back offsets its turning corner along its next edge's normal.
    ExpectNear({out[1], out[4]}, {{1, -1}, {1, 1}});

    engine::List<int32_t> list;
    for (int32_t v : {1, 2, 3}) list.Add(v);
    // Growing fills up with zeros behind the existing values, and shrinking cuts from the end.
    PolygonUtilities::SetCount(list, 5);
    EXPECT_EQ(list.ToArray(), (engine::Array<int32_t>{1, 2, 3, 0, 0}));
    PolygonUtilities::SetCount(list, 1);
    EXPECT_EQ(list.ToArray(), (engine::Array<int32_t>{1}));
}

TEST(PolygonUtilities, SubdivisionSamplesTheClosedPathFromAfterItsStartToItsEnd) {
    const engine::Array<Polygon> input{Shape({{0, 0}, {0, 4}, {4, 4}, {4, 0}})};
    // A count of 1 leaves the outline at its four corners, while 4 gives four samples for each of
    // the four edges, 16 in all. Sample 3 therefore ends the first edge at (0, 4), and sample 15
    // closes the path at (0, 0).
    const engine::Array<Polygon> same = PolygonUtilities::GetSubdividedPolygon(input, 1, 0.3f);
    EXPECT_EQ(same[0].corners.Length(), 4);
    const engine::Array<Polygon> smooth = PolygonUtilities::GetSubdividedPolygon(input, 4, 0.3f);
    ASSERT_EQ(smooth.Length(), 1);
    const engine::Array<Corner>& corners = smooth[0].corners;
    ASSERT_EQ(corners.Length(), 16);
    EXPECT_LT(Vector2::Distance(corners[15].position, {0, 0}), 1e-4f) << "ends on the first";
    EXPECT_LT(Vector2::Distance(corners[3].position, {0, 4}), 1e-4f);
    EXPECT_EQ(smooth[0].skinScale, 1.0f);
    // A smoothed curve may swing past the 0 to 4 square, but by less than one unit.
    for (const Corner& c : corners)
        EXPECT_TRUE(c.position.x > -1 && c.position.x < 5 && c.position.y > -1 && c.position.y < 5);
}

class PolygonColliders : public ::testing::Test {
protected:
    // The world is a member and so exists before this body runs; the destructor body likewise
    // resets the settings while the world is still alive.
    PolygonColliders() { engine::Physics2D::ResetSettings(); }
    ~PolygonColliders() override { engine::Physics2D::ResetSettings(); }
    engine::TestWorld world;
};

TEST_F(PolygonColliders, OutlinesAreClosedStripsAreThickAndEmptyShapesKeepTheDefault) {
    const auto target = engine::GameObject::Create("target");
    const auto square =
        PolygonUtilities::AddCollider(target, Shape({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 0);
    // The first corner is repeated at the end, so four corners give a path of five points.
    ExpectNear(PathOf(square), {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    const auto turned = PolygonUtilities::AddCollider(target, Shape({{1, 0}, {2, 0}, {2, 1}}),
                                                      engine::Quaternion::Euler(0, 0, 90), 0);
    // The quarter turn takes (x, y) to (-y, x), so (2, 1) becomes (-1, 2).
    ExpectNear(PathOf(turned), {{0, 1}, {0, 2}, {-1, 2}, {0, 1}});
    const auto line = PolygonUtilities::AddCollider(target, Shape({{0, 5}, {4, 5}}, true), 0.5f);
    // A width of 0.5 reaches 0.25 to each side of y 5, so 5.2 lies inside and 5.4 outside.
    EXPECT_TRUE(line->OverlapPoint({2, 5.2f}));
    EXPECT_FALSE(line->OverlapPoint({2, 5.4f}));
    // One point has no direction to build a strip along, so no path is set.
    const auto dot = PolygonUtilities::AddCollider(target, Shape({{3, 3}}, true), 1.0f);
    EXPECT_TRUE(PathOf(dot).empty()) << "the collider's own empty path stays";
}

TEST_F(PolygonColliders, ABallDroppedIntoTheNotchOfAConcaveOutlineRestsInside) {
    // A U: a floor at y 0.5 between two posts rising to y 2; too concave for one convex part.
    const auto ground = engine::GameObject::Create("ground");
    const auto u = PolygonUtilities::AddCollider(
        ground, Shape({{-2, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 0.5f}, {-1, 0.5f}, {-1, 2}, {-2, 2}}),
        0);
    EXPECT_GE(u->ShapeCount(), 2);
    const auto ball = engine::GameObject::Create("ball");
    ball->GetTransform()->SetPosition({0.3f, 3, 0});
    ball->AddComponent<engine::CircleCollider2D>()->SetRadius(0.25f);
    const auto body = ball->AddComponent<engine::Rigidbody2D>();
    // The sideways push sends the ball towards the right post, which tests the walls as well as
    // the floor.
    body->SetVelocity({1.5f, 0});
    world.Step(200);
    // The floor at 0.5 plus the radius 0.25 gives 0.75. On the convex hull the ball would rest at
    // about 2.25.
    EXPECT_NEAR(body->Position().y, 0.75f, 0.02f) << "on the notch's floor, not on the hull";
    // The posts' inner faces are at -1 and 1, so the ball's centre can reach 0.75 to either side;
    // 0.01 is left for contact slack.
    EXPECT_GT(body->Position().x, -0.76f);
    EXPECT_LT(body->Position().x, 0.76f) << "between the posts";
}

}  // namespace
