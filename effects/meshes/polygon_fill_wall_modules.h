// The fill and the wall sections of a polygon skin. The fill covers the polygon's interior with
// a tiled, turned texture at depth 0; the wall is a closed band along the outline from depth 0
// to the polygon's height, textured along its length. Both append to a mesh builder's current
// sub-mesh. The fill uses the process-wide triangulator: main thread only.
#pragma once
#include <cstdint>

#include "engine/math/vector.h"
#include "foundation/geometry/mesh_builder.h"
#include "level/components/polygon_model.h"

class PolygonVisualizer;

class PolygonCalculatorInnerDrawerModule {
public:
    /// Appends the corners of `polygon` at depth 0 with their uvs, and the triangles of its
    /// interior. A polygon without corners adds nothing.
    static void DrawInnerPolygon(const Polygon& polygon, const PolygonVisualizer& visualizer,
                                 MeshBuilder& meshBuilder);
    /// Appends the uv of the fill vertex at `pos`: turned by the angle of `cos` and `sin`,
    /// divided by `innerTextureScale` and by `globalScale` (when at least 0.0001), the texture
    /// spanning its pixel size / 100 world units.
    static void MapInnerPolygonUV(MeshBuilder& meshBuilder, const engine::Vector2& pos, float cos,
                                  float sin, int32_t mainTextureWidth, int32_t mainTextureHeight,
                                  float innerTextureScale, float globalScale);
};

class PolygonCalculatorWallDrawerModule {
public:
    /// Appends a band of two vertices per corner, at depth 0 and at the polygon's height, closed
    /// around the outline; u runs along the outline, v from 0 to 1. A polygon without corners
    /// adds nothing; a height of 0 has no band to draw, and is logged.
    static void DrawWalls(const Polygon& polygon, const PolygonVisualizer& visualizer,
                          MeshBuilder& meshBuilder);
};
