// The fill and wall sections of polygon skins: the fill's turned and scaled uvs and its
// triangles, the wall band's uvs along the outline and its closing quad.
#include <gtest/gtest.h>

#include <vector>

#include "effects/meshes/polygon_fill_wall_modules.h"
#include "effects/meshes/polygon_skin_visualizer.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/render/texture2d.h"

using engine::Ref;
using engine::Vector2;

namespace {

// Corners run from the origin along x, then up: the tests below read vertex 1 as (side, 0) and
// vertex 2 as (side, side). The default height of 0 suits the fill; walls need a real one.
Polygon Square(float side, float height = 0.0f) {
    Polygon polygon;
    polygon.corners = engine::Array<Corner>{{0, 0}, {side, 0}, {side, side}, {0, side}};
    polygon.height = height;
    return polygon;
}

Ref<engine::Material> Textured(int32_t width, int32_t height) {
    auto material = engine::Object::Create<engine::Material>();
    material->SetMainTexture(engine::Object::Create<engine::Texture2D>(width, height));
    return material;
}

// A turn by 90 degrees through float sine and cosine leaves tiny remainders instead of exact
// zeros, hence the tolerance.
bool Near(const Vector2& a, const Vector2& b) { return Vector2::Distance(a, b) < 1e-5f; }

class FillAndWalls : public ::testing::Test {
protected:
    engine::TestWorld world;
    Ref<PolygonVisualizer> visualizer = engine::Object::Create<PolygonVisualizer>();
    MeshBuilder builder;
};

}  // namespace

TEST_F(FillAndWalls, FillUVsTurnAndScaleWithTheTextureSpanningItsPixelsOverAHundred) {
    // The uv is the corner turned about the origin, over the texture's size in units and both
    // scales. A 200 pixel width spans 2 units, so x = 1 gives u 0.5; a texture scale of 0.5 gives
    // 1 / 0.5 = 2. Without a material one pixel spans 0.01 units, hence 100.
    const struct {
        int32_t width, height;  // of the fill texture; 0 for no material
        float angle, textureScale, globalScale;
        Vector2 uvOfOneZero;  // the uv of corner (1, 0)
        Vector2 uvOfOneOne;
    } cases[] = {
        {100, 100, 0, 1, 1, {1, 0}, {1, 1}},
        {100, 100, 90, 1, 1, {0, 1}, {-1, 1}},
        {200, 100, 0, 1, 1, {0.5f, 0}, {0.5f, 1}},
        {100, 100, 0, 0.5f, 1, {2, 0}, {2, 2}},
        {100, 100, 0, 1, 4, {0.25f, 0}, {0.25f, 0.25f}},
        {100, 100, 0, 1, 0, {1, 0}, {1, 1}},    // a global scale below 0.0001 is left out
        {0, 0, 0, 1, 1, {100, 0}, {100, 100}},  // no material: a texture of 1 x 1
    };
    for (const auto& c : cases) {
        visualizer->fillMaterial = c.width > 0 ? Textured(c.width, c.height) : nullptr;
        visualizer->innerTextureUVAngle = c.angle;
        visualizer->innerTextureScale = c.textureScale;
        visualizer->globalScale = c.globalScale;
        // Drawing appends, so without this the second case would find eight vertices.
        builder.Clear();
        PolygonCalculatorInnerDrawerModule::DrawInnerPolygon(Square(1), *visualizer, builder);
        ASSERT_EQ(builder.vertices.Count(), 4);
        ASSERT_EQ(builder.uvs.Count(), 4);
        EXPECT_TRUE(Near(builder.uvs[0], {0, 0}));
        EXPECT_TRUE(Near(builder.uvs[1], c.uvOfOneZero))
            << c.angle << " " << builder.uvs[1].ToString();
        EXPECT_TRUE(Near(builder.uvs[2], c.uvOfOneOne))
            << c.angle << " " << builder.uvs[2].ToString();
        EXPECT_EQ(builder.vertices[2].z, 0.0f);
    }
}

TEST_F(FillAndWalls, TheFillTrianglesIndexPastWhatTheBuilderAlreadyHolds) {
    // One vertex and one uv stand for something drawn earlier. The new corners take places 1 to 4,
    // and an index of 0 would tie the fill to the foreign vertex.
    builder.vertices.Add({9, 9, 9});
    builder.uvs.Add({0, 0});
    PolygonCalculatorInnerDrawerModule::DrawInnerPolygon(Square(2), *visualizer, builder);
    EXPECT_EQ(builder.vertices.Count(), 5);
    const engine::List<int32_t>& triangles = builder.triangles();
    ASSERT_EQ(triangles.Count(), 6);
    for (const int32_t index : triangles) EXPECT_TRUE(index >= 1 && index <= 4) << index;

    Polygon empty;
    PolygonCalculatorInnerDrawerModule::DrawInnerPolygon(empty, *visualizer, builder);
    PolygonCalculatorWallDrawerModule::DrawWalls(empty, *visualizer, builder);
    EXPECT_EQ(builder.vertices.Count(), 5) << "no corners, nothing drawn";
}

TEST_F(FillAndWalls, WallsRunTheTextureAlongTheOutlineAndCloseTheBand) {
    // Each u is the distance along the outline times k = texture height / (wall height x texture
    // width). With sides of 2 the corners lie at 0, 2, 4 and 6, so a k of 0.5 gives 0, 1, 2, 3;
    // doubling the wall height halves k to 0.25.
    const struct {
        int32_t width, height;  // of the wall texture; 0 for no material
        float wallHeight;
        std::vector<float> us;
    } cases[] = {
        {256, 128, 1.0f, {0, 1, 2, 3}},  // k = 128 / (1 x 256) = 0.5
        {256, 128, 2.0f, {0, 0.5f, 1, 1.5f}},
        {0, 0, 1.0f, {0, 2, 4, 6}},  // no texture: k = 1
    };
    for (const auto& c : cases) {
        visualizer->wallMaterial = c.width > 0 ? Textured(c.width, c.height) : nullptr;
        builder.Clear();
        PolygonCalculatorWallDrawerModule::DrawWalls(Square(2, c.wallHeight), *visualizer, builder);
        ASSERT_EQ(builder.vertices.Count(), 8);
        // Every corner adds a pair: the even vertex at the foot with v 0, the odd one at the top
        // with v 1.
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(Near(builder.uvs[2 * i], {c.us[static_cast<size_t>(i)], 0})) << i;
            EXPECT_TRUE(Near(builder.uvs[2 * i + 1], {c.us[static_cast<size_t>(i)], 1})) << i;
            EXPECT_EQ(builder.vertices[2 * i].z, 0.0f);
            EXPECT_EQ(builder.vertices[2 * i + 1].z, c.wallHeight);
        }
        // The closing quad joins the last corner's pair, 6 and 7, back to the first pair, 0 and 1,
        // without new vertices, so four sides need only eight vertices and 24 indices.
        const std::vector<int32_t> closing{6, 7, 0, 7, 1, 0};
        const engine::List<int32_t>& triangles = builder.triangles();
        ASSERT_EQ(triangles.Count(), 24);
        for (size_t k = 0; k < closing.size(); ++k)
            EXPECT_EQ(triangles[static_cast<int32_t>(k)], closing[k]) << "the closing quad first";
        EXPECT_EQ(triangles[6], 0);
        EXPECT_EQ(triangles[8], 2);
    }
}

TEST_F(FillAndWalls, AWallOfNoHeightIsSkippedWithAWarning) {
    // With a height of 0 the texture factor k would divide by zero, so the band is left out before
    // anything reaches the builder.
    const engine::LogCapture log;
    visualizer->wallMaterial = Textured(256, 128);
    PolygonCalculatorWallDrawerModule::DrawWalls(Square(2, 0.0f), *visualizer, builder);
    EXPECT_EQ(builder.vertices.Count(), 0);
    EXPECT_EQ(builder.triangles().Count(), 0);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
    EXPECT_TRUE(log.Contains("height of 0"));
}
