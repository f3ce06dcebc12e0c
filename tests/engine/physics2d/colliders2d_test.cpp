/*
 * Checks the geometry of 2D colliders: how outlines become convex shapes, which input is refused,
 * and how bounds, offsets, scale and parenting place the shape in the world. Most checks probe a
 * collider with points right after changing it, with no step between. Only the edge and child
 * collider tests let the simulation run.
 */
#include "engine/physics2d/contact_filter2d.h"
#include "physics2d_fixture.h"

namespace physics2d_test {
namespace {

using engine::ContactFilter2D;
using engine::Physics2D;

class Colliders2D : public Physics2DTest {};

TEST_F(Colliders2D, CapsulesAreABoxAndTwoCirclesAndPolygonsSplitIntoConvexParts) {
    auto capsule = Object("capsule", {0, 0})->AddComponent<engine::CapsuleCollider2D>();
    // Width 1 gives caps of radius 0.5 centred at y = 1 and -1, around a core box 2 high. The
    // first probe is 0.4 from the top centre, the second about 0.6.
    capsule->SetSize({1, 3});
    EXPECT_EQ(capsule->ShapeCount(), 3);
    EXPECT_TRUE(capsule->OverlapPoint({0, 1.4f})) << "inside the top cap";
    EXPECT_FALSE(capsule->OverlapPoint({0.45f, 1.4f})) << "outside the cap's rounding";
    capsule->SetSize({2, 1});
    EXPECT_EQ(capsule->ShapeCount(), 1) << "too short for a core: a circle";

    // An L of six corners, clockwise: it needs at least two convex parts.
    auto polygon = Object("polygon", {10, 0})->AddComponent<engine::PolygonCollider2D>();
    polygon->SetPoints({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}});
    EXPECT_GE(polygon->ShapeCount(), 2);
    // Probes are world points, so local coordinates are shifted by 10 in x. The third falls in the
    // notch of the L, which a plain convex hull would wrongly fill.
    const struct {
        Vector2 at;
        bool inside;
    } probes[] = {{{10.5f, 1.5f}, true},
                  {{11.5f, 0.5f}, true},
                  {{11.5f, 1.5f}, false},
                  {{10.5f, 0.5f}, true}};
    for (const auto& p : probes)
        EXPECT_EQ(polygon->OverlapPoint(p.at), p.inside) << p.at.ToString();

    // A twelve-cornered convex outline is cut into parts of at most eight corners.
    std::vector<Vector2> round;
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * engine::Mathf::PI / 6;
        round.emplace_back(std::cos(a), std::sin(a));
    }
    polygon->SetPath(0, round);
    EXPECT_GE(polygon->ShapeCount(), 2);
    EXPECT_TRUE(polygon->OverlapPoint({10, 0}));
    // The count has to grow first, because setting a path at an index beyond it throws.
    polygon->SetPathCount(2);
    polygon->SetPath(1, {{5, 5}, {6, 5}, {5, 6}});
    EXPECT_TRUE(polygon->OverlapPoint({15.2f, 5.2f}));
    // Twelve corners of the round path plus three of the triangle.
    EXPECT_EQ(polygon->GetTotalPointCount(), 15);
    // The probe lies right on the flat line, so even a sliver of a shape there would be noticed.
    polygon->SetPath(1, {{5, 5}, {6, 5}, {7, 5}});
    EXPECT_FALSE(polygon->OverlapPoint({16, 5})) << "a flat outline makes no part";
}

// Bad indices and counts throw, while too few edge points only return false. Either way the
// collider keeps its former state: no shapes for the polygon, the two initial points for the edge.
TEST_F(Colliders2D, BadPathsAndEdgesAreRefused) {
    auto polygon = Object("polygon", {0, 0})->AddComponent<engine::PolygonCollider2D>();
    EXPECT_THROW(polygon->SetPath(1, {}), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(polygon->GetPath(-1), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(polygon->SetPathCount(0), engine::ArgumentException);
    EXPECT_EQ(polygon->ShapeCount(), 0);
    auto edge = Object("edge", {0, 0})->AddComponent<engine::EdgeCollider2D>();
    EXPECT_FALSE(edge->SetPoints({{0, 0}}));
    EXPECT_EQ(edge->PointCount(), 2);
}

// One circle falls from above and one with reversed gravity rises from below, on different
// segments so they never meet. Each needs about 0.6 s for its 1.7 units and then rests one radius
// from the line.
TEST_F(Colliders2D, EdgesHoldThingsFromEitherSide) {
    auto edge = Object("edge", {0, 0})->AddComponent<engine::EdgeCollider2D>();
    ASSERT_TRUE(edge->SetPoints({{-5, 0}, {0, 0}, {5, 0}}));
    EXPECT_EQ(edge->EdgeCount(), 2);
    auto above = Object("above", {1, 2});
    Circle(above, 0.3f);
    auto fallingDown = Body(above);
    auto below = Object("below", {-1, -2});
    Circle(below, 0.3f);
    auto risingUp = Body(below);
    risingUp->SetGravityScale(-1);
    world.Step(80);
    EXPECT_NEAR(fallingDown->Position().y, 0.3f, 0.03f);
    EXPECT_NEAR(risingUp->Position().y, -0.3f, 0.03f);
}

// Scale applies to offset and size alike: the centre is 2 + 0.5 * 2 = 3 and the width 1 * 2 = 2,
// so the box spans x from 2 to 4. Depth comes from the transform as z = 5 with no thickness.
TEST_F(Colliders2D, BoundsAndClosestPointsFollowTheShapeAndScale) {
    auto go = Object("box", {2, 1});
    go->GetTransform()->SetPosition({2, 1, 5});
    go->GetTransform()->SetLocalScale({2, 1, 1});
    auto box = Box(go, {1, 1});
    box->SetOffset({0.5f, 0});
    const engine::Bounds b = box->Bounds();
    EXPECT_TRUE(b.center == Vector3(3, 1, 5)) << b.ToString();
    EXPECT_TRUE(b.Size() == Vector3(2, 1, 0)) << b.ToString();
    EXPECT_TRUE(box->ClosestPoint({10, 1}) == Vector2(4, 1));
    EXPECT_TRUE(box->ClosestPoint({3, 1}) == Vector2(3, 1)) << "inside";
    box->SetEnabled(false);
    // A disabled collider has no shape left to measure, so its size is zero.
    EXPECT_TRUE(box->Bounds().Size() == Vector3::Zero);
}

TEST_F(Colliders2D, ChildCollidersMoveWithTheirBody) {
    auto root = Object("root", {0, 5});
    auto body = Body(root);
    auto child = Object("child", {1, 5});
    child->GetTransform()->SetParent(root->GetTransform());
    auto part = Circle(child, 0.5f);
    EXPECT_EQ(part->AttachedRigidbody(), body);
    EXPECT_EQ(body->AttachedColliderCount(), 1);
    // Parenting keeps the child's world position, so in the body's space the circle sits at (1, 5)
    // - (0, 5) = (1, 0).
    EXPECT_TRUE(body->CenterOfMass() == Vector2(1, 0));
    world.Step(25);
    EXPECT_LT(root->GetTransform()->Position().y, 5.0f);
    // Gravity pulls at the centre of mass and causes no turn, so two objects that start level stay
    // level.
    EXPECT_NEAR(child->GetTransform()->Position().y, root->GetTransform()->Position().y, 1e-4f);
    EXPECT_TRUE(part->OverlapPoint(Vector2(child->GetTransform()->Position())));
}

}  // namespace
}  // namespace physics2d_test
