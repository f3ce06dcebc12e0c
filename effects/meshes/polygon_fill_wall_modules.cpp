/*
 * Builds the fill and the wall geometry of a polygon in the mesh builder's current sub-mesh. The
 * fill hands the outline to the shared triangulator and turns and scales each position into a
 * texture coordinate, while the wall makes its triangles straight from the corner order. Both take
 * their texture size from the section's material. Each call starts from the current vertex count,
 * so its indices stay right behind vertices that are already there.
 */
#include "effects/meshes/polygon_fill_wall_modules.h"

#include <string>

#include "effects/meshes/polygon_skin_visualizer.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/render/texture.h"
#include "foundation/geometry/triangulator.h"

using engine::Vector2;

namespace {

constexpr float kFillMinimumScale = 0.0001f;
constexpr float kFillRadiansPerDegree = 0.017453292f;

/// The main texture's size in pixels, (1, 1) without a material or texture.
Vector2 MainTextureSize(const engine::Ref<engine::Material>& material) {
    const engine::Ref<engine::Texture> texture =
        material ? material->MainTexture() : engine::Ref<engine::Texture>();
    // The fill divides by this size, so the fallback must not be zero.
    if (!texture) return {1.0f, 1.0f};
    return {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
}

}  // namespace

void PolygonCalculatorInnerDrawerModule::DrawInnerPolygon(const Polygon& polygon,
                                                          const PolygonVisualizer& visualizer,
                                                          MeshBuilder& meshBuilder) {
    const int32_t n = polygon.corners.LengthOrZero();
    if (n == 0) return;
    const float angle = visualizer.innerTextureUVAngle * kFillRadiansPerDegree;
    const float c = engine::Mathf::Cos(angle);
    const float s = engine::Mathf::Sin(angle);
    const Vector2 size = MainTextureSize(visualizer.fillMaterial);
    Triangulator& triangulator = Triangulator::Instance();
    ExposedList<Vector2>& points = triangulator.Points();
    const int32_t base = meshBuilder.vertices.Count();
    // Points and vertices are added in the same order, so the triangulator's index i means vertex
    // base + i: with base 12, index 3 becomes 15.
    for (const Corner& corner : polygon.corners) {
        const Vector2& p = corner.position;
        points.Add(p);
        meshBuilder.vertices.Add({p.x, p.y, 0.0f});
        MapInnerPolygonUV(meshBuilder, p, c, s, static_cast<int32_t>(size.x),
                          static_cast<int32_t>(size.y), visualizer.innerTextureScale,
                          visualizer.globalScale);
    }
    const ExposedList<int32_t>& indices = triangulator.Triangulate(Triangulator::Mode::Simple);
    engine::List<int32_t>& triangles = meshBuilder.triangles();
    for (int32_t i = 0; i < indices.Count(); ++i) triangles.Add(base + indices.array[i]);
}

void PolygonCalculatorInnerDrawerModule::MapInnerPolygonUV(
    MeshBuilder& meshBuilder, const Vector2& pos, float cos, float sin, int32_t mainTextureWidth,
    int32_t mainTextureHeight, float innerTextureScale, float globalScale) {
    float a = (pos.x * cos - pos.y * sin) / innerTextureScale;
    float b = (pos.y * cos + pos.x * sin) / innerTextureScale;
    // A smaller scale, zero included, is left out of the division, so it cannot blow up the
    // coordinates.
    if (globalScale >= kFillMinimumScale) {
        a /= globalScale;
        b /= globalScale;
    }
    // At 100 pixels per unit, a texture 256 pixels wide spans 2.56 units: with no turn, inner
    // scale 2 and global scale 1, x = 5.12 gives a = 2.56 and u = 1.
    meshBuilder.uvs.Add({a / (static_cast<float>(mainTextureWidth) * 0.01f),
                         b / (static_cast<float>(mainTextureHeight) * 0.01f)});
}

void PolygonCalculatorWallDrawerModule::DrawWalls(const Polygon& polygon,
                                                  const PolygonVisualizer& visualizer,
                                                  MeshBuilder& meshBuilder) {
    const int32_t n = polygon.corners.LengthOrZero();
    if (n < 1) return;
    if (polygon.height == 0.0f) {
        engine::Debug::LogWarning("A polygon of " + std::to_string(n) +
                                  " corners has a height of 0: it gets no walls.");
        return;
    }
    const Vector2 size = MainTextureSize(visualizer.wallMaterial);
    // Keeps the texture's proportions while v spans the full height: a 200 by 100 texture on a
    // height of 2 gives k = 0.25, one repeat per 4 units. The texture is checked again because the
    // fallback size would give 1 / height instead of 1.
    const float k = visualizer.wallMaterial && visualizer.wallMaterial->MainTexture()
                        ? size.y / (polygon.height * size.x)
                        : 1.0f;
    const int32_t base = meshBuilder.vertices.Count();
    float along = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const Vector2& p = polygon.corners[i].position;
        if (i > 0) along += Vector2::Distance(polygon.corners[i - 1].position, p);
        meshBuilder.vertices.Add({p.x, p.y, 0.0f});
        meshBuilder.vertices.Add({p.x, p.y, polygon.height});
        meshBuilder.uvs.Add({k * along, 0.0f});
        meshBuilder.uvs.Add({k * along, 1.0f});
        // Corner 0 joins back to the last corner, whose vertices are added only later in the loop.
        // With 4 corners and base 0, that quad uses vertices 6, 7, 0 and 1.
        const int32_t b = base + 2 * (i == 0 ? n - 1 : i - 1);
        const int32_t d = base + 2 * i;
        meshBuilder.AddTriangle(b, b + 1, d);
        meshBuilder.AddTriangle(b + 1, d + 1, d);
    }
}
