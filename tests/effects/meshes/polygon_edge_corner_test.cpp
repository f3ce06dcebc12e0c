// The edge section of polygon skins: corner and edge typing, the sprite pick, the stretch of an
// edge run, dummy and merged corners, the uvs of corner quads, and the step budget.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/meshes/polygon_edge_corner_module.h"
#include "effects/meshes/polygon_skin_visualizer.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/render/texture2d.h"

using engine::Ref;
using engine::Vector2;
using Type = PolygonCalculatorEdgeCornerModule::CornerEdgeType;

namespace {

Polygon Outline(std::initializer_list<Corner> corners) {
    Polygon polygon;
    polygon.corners = engine::Array<Corner>(corners);
    polygon.skinScale = 1.0f;
    return polygon;
}

/// The point of the module's last draw at `at`.
const PolygonCalculatorEdgeCornerModule::CalculationCachePoint* PointAt(
    const PolygonCalculatorEdgeCornerModule& module, const Vector2& at) {
    for (int32_t i = 0; i < module.Points().Count(); ++i)
        if (Vector2::Distance(module.Points().array[i].position, at) < 1e-5f)
            return &module.Points().array[i];
    return nullptr;
}

bool AllFinite(const MeshBuilder& builder) {
    for (const engine::Vector3& v : builder.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    return true;
}

class EdgeSkin : public ::testing::Test {
protected:
    // The texture is ten columns of 100 pixels, so column n covers u from n/10 to (n+1)/10. The
    // corner sets take columns 0 to 7, and the tests below give edge sprites column 9. The edge
    // sets stay unset here, so a test draws corners only until it fills one.
    EdgeSkin() {
        texture = engine::Object::Create<engine::Texture2D>(1000, 100);
        visualizer = engine::Object::Create<PolygonVisualizer>();
        // Each set has a 1 x 1 sprite of its own column of the texture, so that a uv tells
        // which set a quad came from.
        int32_t column = 0;
        // The order of this list fixes the columns: topInnerRightCornerSprites is sixth, takes
        // column 5 and so u 0.5 to 0.6, which the L-shape test expects. Moving an entry changes
        // those uvs.
        for (PolygonVisualizer::Sprites* set :
             {&visualizer->topLeftCornerSprites, &visualizer->topRightCornerSprites,
              &visualizer->bottomLeftCornerSprites, &visualizer->bottomRightCornerSprites,
              &visualizer->topInnerLeftCornerSprites, &visualizer->topInnerRightCornerSprites,
              &visualizer->bottomInnerLeftCornerSprites,
              &visualizer->bottomInnerRightCornerSprites})
            *set = {Square(column++)};
    }
    Ref<engine::Sprite> Square(int32_t column, float width = 100.0f) const {
        return engine::Sprite::Create({column * 100.0f, 0, width, 100}, {0.5f, 0.5f}, 100.0f,
                                      texture);
    }
    // The builder is cleared because drawing appends to it. The module is kept from one draw to
    // the next, so tests that draw in a loop also check that its points and segments start afresh
    // for each polygon.
    void Draw(const Polygon& polygon) {
        builder.Clear();
        module.DrawEdgesAndCorners(polygon, *visualizer, builder);
    }

    engine::TestWorld world;
    Ref<engine::Texture2D> texture;
    Ref<PolygonVisualizer> visualizer;
    PolygonCalculatorEdgeCornerModule module = PolygonCalculatorEdgeCornerModule::New();
    MeshBuilder builder;
};

}  // namespace

TEST_F(EdgeSkin, ASquareHasFourOuterCornersAndFourEdgesTypedByTheirPlaceEitherWinding) {
    // With y up this ring runs clockwise and the next one the other way. The expectations are the
    // same for both: the segment starting at (0, 4) is the top edge, so the module has to walk
    // either outline clockwise.
    const Polygon clockwise = Outline({{0, 4}, {4, 4}, {4, 0}, {0, 0}});
    const Polygon counter = Outline({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    for (const Polygon* polygon : {&clockwise, &counter}) {
        Draw(*polygon);
        const struct {
            Vector2 at;
            Type corner;
            Type edgeAfter;
        } expected[] = {{{0, 4}, Type::TopLeftCorner, Type::TopEdge},
                        {{4, 4}, Type::TopRightCorner, Type::RightEdge},
                        {{4, 0}, Type::BottomRightCorner, Type::BottomEdge},
                        {{0, 0}, Type::BottomLeftCorner, Type::LeftEdge}};
        ASSERT_EQ(module.Segments().Count(), 4);
        for (const auto& e : expected) {
            const auto* point = PointAt(module, e.at);
            ASSERT_TRUE(point) << e.at.ToString();
            EXPECT_EQ(point->cornerEdgeType, e.corner) << e.at.ToString();
            EXPECT_TRUE(point->isCorner && point->isOuterCorner && !point->isDummyCorner);
            int32_t found = 0;
            for (int32_t i = 0; i < module.Segments().Count(); ++i) {
                const auto& segment = module.Segments().array[i];
                // Compared by address: a segment must refer to the very point in Points(), not to
                // an equal copy. Each corner has to start exactly one segment, which the count
                // after the loop checks.
                if (&segment.StartPoint() != point) continue;
                ++found;
                EXPECT_EQ(segment.edgeCornerEdgeType, e.edgeAfter) << e.at.ToString();
                EXPECT_NEAR(segment.length, 4.0f, 1e-5f);
                EXPECT_NEAR(segment.DrawLength(), 3.0f, 1e-5f) << "half a corner at each end";
            }
            EXPECT_EQ(found, 1) << e.at.ToString();
        }
        EXPECT_EQ(builder.vertices.Count(), 16) << "four corner quads, no edge sprites";
        EXPECT_EQ(builder.triangles().Count(), 24);
    }
}

TEST_F(EdgeSkin, TheConcaveCornerOfAnLShapeTakesTheInnerSetAndItsQuadSitsOnTheCorner) {
    // The notch of the L is the part beyond x = 2 and y = 2, so of the six corners only (2, 2)
    // turns inwards and the other five count as outer.
    Draw(Outline({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}));
    const auto* inner = PointAt(module, {2, 2});
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->isCorner && !inner->isOuterCorner);
    EXPECT_EQ(inner->cornerEdgeType, Type::TopRightCorner);
    EXPECT_EQ(inner->cornerSprite, visualizer->topInnerRightCornerSprites[0]);
    // The quad is one unit square and centred on (2, 2), so its diagonal runs from (1.5, 1.5) to
    // (2.5, 2.5). At this concave corner the inner vertex is the one in the open notch, and the
    // outer one lies inside the polygon.
    EXPECT_TRUE(Vector2::Distance(inner->innerIntersectVertex, {2.5f, 2.5f}) < 1e-5f);
    EXPECT_TRUE(Vector2::Distance(inner->outerIntersectVertex, {1.5f, 1.5f}) < 1e-5f);
    int32_t outer = 0;
    for (int32_t i = 0; i < module.Points().Count(); ++i)
        outer += module.Points().array[i].isOuterCorner ? 1 : 0;
    EXPECT_EQ(outer, 5);

    // The inner top-right quad maps outer, next, previous, inner to BL, BR, TL, TR of its
    // sprite, the sixth column of the texture. Corners are drawn after the edges, in ring order;
    // the ring starts at (0, 4) and the inner corner is its third point.
    const int32_t a = builder.vertices.Count() - 4 * 4;
    const std::vector<Vector2> uvs{{0.5f, 0}, {0.6f, 0}, {0.5f, 1}, {0.6f, 1}};
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_TRUE(Vector2::Distance(builder.uvs[a + k], uvs[static_cast<size_t>(k)]) < 1e-5f)
            << k << ": " << builder.uvs[a + k].ToString();
}

TEST_F(EdgeSkin, SpritesArePickedByTenthsOfThePosition) {
    const engine::Array<Ref<engine::Sprite>> three{Square(0), Square(1), Square(2)};
    // The indices agree with adding the whole tenths of x and y, dropping the sign and taking the
    // remainder by 3: (0.25, 1.37) gives 2 + 13 = 15 and index 0, (-0.45, 0) gives 4 and index 1.
    // At 1e30 the tenths no longer fit an int32_t, and the pick must still be a valid index.
    const struct {
        Vector2 at;
        int32_t index;
    } cases[] = {{{0.25f, 1.37f}, 0}, {{-0.25f, -1.37f}, 0}, {{0.15f, 0.1f}, 2},
                 {{0.45f, 0.0f}, 1},  {{-0.45f, 0.0f}, 1},   {{1e30f, 1e30f}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PolygonCalculatorEdgeCornerModule::GetRandomFromArray(three, c.at),
                  three[c.index])
            << c.at.ToString();
    EXPECT_FALSE(PolygonCalculatorEdgeCornerModule::GetRandomFromArray({}, {0, 0}));
    EXPECT_FALSE(PolygonCalculatorEdgeCornerModule::GetRandomFromArray(nullptr, {0, 0}));
}

TEST_F(EdgeSkin, AnEdgeRunIsCoveredBySpritesStretchedToItsLengthWithinTheMinimum) {
    // No corner sprites: every corner is a dummy and the runs are the whole sides, 3 long.
    visualizer->topLeftCornerSprites = visualizer->topRightCornerSprites = nullptr;
    visualizer->bottomLeftCornerSprites = visualizer->bottomRightCornerSprites = nullptr;
    // The stretch is the run divided by the natural length of the picked sprites: three of 1.2
    // units make 3.6, so 3 / 3.6, and one of 4 units gives 3 / 4. For 10 units it would be 0.3,
    // which is raised to 0.5.
    const struct {
        float width;  // of the edge sprite, world units
        int32_t picked;
        float stretch;
    } cases[] = {
        {1.0f, 3, 1.0f},  {1.2f, 3, 3.0f / 3.6f},
        {4.0f, 1, 0.75f}, {10.0f, 1, 0.5f},  // the minimum stretch
        {0.0f, 0, 0.0f},                     // no width: skipped, nothing drawn
    };
    for (const auto& c : cases) {
        visualizer->topEdgeSprites = {Square(9, c.width * 100.0f)};
        Draw(Outline({{0, 3}, {3, 3}, {3, 0}, {0, 0}}));
        int32_t top = -1;
        for (int32_t i = 0; i < module.Segments().Count(); ++i)
            if (module.Segments().array[i].edgeCornerEdgeType == Type::TopEdge) top = i;
        ASSERT_GE(top, 0);
        const auto& segment = module.Segments().array[top];
        EXPECT_EQ(segment.DrawStartOffset(), 0.0f) << "a dummy corner keeps no room";
        EXPECT_NEAR(module.PickEdgeSpritesToDraw(segment), c.stretch, 1e-5f) << c.width;
        EXPECT_EQ(module.EdgeSpritesToDraw().Count(), c.picked) << c.width;
        // Drawn: a pair at each sprite's start and after each step along the straight side.
        EXPECT_EQ(builder.vertices.Count(), c.picked * 4) << c.width;
        EXPECT_EQ(builder.triangles().Count(), c.picked * 6) << c.width;
        EXPECT_TRUE(AllFinite(builder)) << c.width;
    }
}

TEST_F(EdgeSkin, ACornerOutsideTheAngleRangeCutsTheRunsButDrawsNoQuad) {
    // The corner sprites stay set, so the angle alone makes these corners dummies. All four
    // segments must remain, as a dummy still ends one run and starts the next.
    visualizer->minimumCornerAngle = 100.0f;  // the square's corners are 90 degrees
    visualizer->topEdgeSprites = {Square(9)};
    Draw(Outline({{0, 3}, {3, 3}, {3, 0}, {0, 0}}));
    ASSERT_EQ(module.Segments().Count(), 4);
    for (int32_t i = 0; i < module.Points().Count(); ++i) {
        const auto& point = module.Points().array[i];
        EXPECT_TRUE(point.isDummyCorner && point.cornerEdgeType == Type::Unassigned);
        EXPECT_FALSE(point.cornerSprite);
    }
    EXPECT_EQ(builder.vertices.Count(), 3 * 4) << "the top strip from corner point to corner point";
    float left = 10, right = -10;  // of the strip's centre line, on the outline
    // Vertices come in pairs across the strip, so a pair's midpoint lies on the outline and its
    // distance is the sprite's height of one unit. The start values 10 and -10 lie beyond the
    // strip's 0 to 3, so the first pair replaces both.
    for (int32_t k = 0; k + 1 < builder.vertices.Count(); k += 2) {
        const engine::Vector3 centre = (builder.vertices[k] + builder.vertices[k + 1]) * 0.5f;
        EXPECT_NEAR(centre.y, 3.0f, 1e-5f) << k;
        EXPECT_NEAR(engine::Vector3::Distance(builder.vertices[k], builder.vertices[k + 1]), 1.0f,
                    1e-5f);
        left = std::min(left, centre.x);
        right = std::max(right, centre.x);
    }
    // Each sprite runs its texture column from start to end: u 0.9 to 1, v 0 below, 1 above.
    EXPECT_TRUE(builder.uvs[0] == Vector2(0.9f, 0) && builder.uvs[1] == Vector2(0.9f, 1));
    EXPECT_TRUE(builder.uvs[2] == Vector2(1, 0) && builder.uvs[3] == Vector2(1, 1));
    EXPECT_NEAR(left, 0.0f, 1e-5f);
    EXPECT_NEAR(right, 3.0f, 1e-5f);
}

TEST_F(EdgeSkin, CornersCloserThanTheirSpritesReachAreMergedAndShareTheirFacingSide) {
    // 0.8 wide: the top run's draw length is 0.8 - 0.5 - 0.5, below the minimum of 0.
    Draw(Outline({{0, 4}, {0.8f, 4}, {0.8f, 0}, {0, 0}}));
    EXPECT_EQ(module.Segments().Count(), 2) << "the top and the bottom run are gone";
    const auto* left = PointAt(module, {0, 4});
    const auto* right = PointAt(module, {0.8f, 4});
    ASSERT_TRUE(left && right);
    // Half a sprite from each corner would put the facing sides at x 0.5 and 0.3, crossing each
    // other. Merging puts both at the middle, 0.4, and at y 4 + 0.5.
    EXPECT_TRUE(Vector2::Distance(left->nextVertex, right->prevVertex) < 1e-5f);
    EXPECT_TRUE(Vector2::Distance(left->innerIntersectVertex, right->innerIntersectVertex) < 1e-5f);
    EXPECT_TRUE(Vector2::Distance(left->nextVertex, {0.4f, 4.5f}) < 1e-5f);
    EXPECT_TRUE(AllFinite(builder));
}

TEST_F(EdgeSkin, AnOutlineFoldingBackOnItselfGetsNoQuadWhereItFolds) {
    // The two sides lie on the same line, so their offset lines are parallel and have no single
    // crossing point. The finite check catches a division by zero at the ends.
    Draw(Outline({{0, 0}, {3, 0}}));  // out and back: the ends fold over
    EXPECT_TRUE(AllFinite(builder));
    for (int32_t i = 0; i < module.Points().Count(); ++i)
        EXPECT_TRUE(module.Points().array[i].isDummyCorner);
}

TEST_F(EdgeSkin, ARunLongerThanTheStepBudgetIsCutWithOneWarning) {
    const engine::LogCapture log;
    // The run is 100 - 0.5 - 0.5 = 99 long and would need about 9900 sprites of 0.01, well over
    // the 5000 steps allowed.
    visualizer->topEdgeSprites = {Square(9, 1.0f)};  // 0.01 wide
    Draw(Outline({{0, 100}, {100, 100}, {100, 0}, {0, 0}}));
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
    EXPECT_TRUE(log.Contains("5000 steps"));
    EXPECT_LE(builder.vertices.Count(), 16 + 4 * 5001);
    EXPECT_TRUE(AllFinite(builder));

    const engine::LogCapture quiet;
    visualizer->topEdgeSprites = {Square(9)};
    Draw(Outline({{0, 100}, {100, 100}, {100, 0}, {0, 0}}));
    EXPECT_EQ(quiet.Count(engine::LogType::Warning), 0u) << "a hundred sprites fit";
}
