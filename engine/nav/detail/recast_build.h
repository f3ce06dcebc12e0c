// The baking pipeline over Recast: triangles with an area each, in the frame of the mesh, are
// voxelised tile by tile into Detour tile data. A baked mesh keeps its triangles, so that a
// tile can be built again later with holes cut where obstacles stand.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/vector.h"

namespace engine::detail {

/// Corner `i` (0 to 7, one bit per axis) of the box of half size `half` around the origin.
inline Vector3 BoxCorner(const Vector3& half, int i) {
    return {(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
}

/// Throws the range error for `name` unless `value` is finite and not negative.
void CheckAmount(float value, const char* name);

/// Recast's area of a walkable area type is the type plus one; 0 is no surface.
constexpr uint8_t RecastArea(int32_t area) { return static_cast<uint8_t>(area + 1); }
constexpr uint8_t kRecastNullArea = 0;
/// The area type that rasterises as solid but never walkable.
constexpr int32_t kNotWalkableArea = 1;
constexpr int32_t kMaxAreas = 32;

/// Voxel and agent sizes of one bake, in cells unless named otherwise.
struct BakeConfig {
    float cs = 0.0f, ch = 0.0f;  // cell size and cell height, metres
    float bmin[3] = {}, bmax[3] = {};
    int tileSize = 0;            // cells along a tile's side
    int borderSize = 0;          // cells around a tile that it rasterises but does not keep
    int cellsX = 0, cellsZ = 0;  // cells within the bounds
    int tilesX = 0, tilesZ = 0;
    int walkableHeight = 0, walkableClimb = 0, walkableRadius = 0;
    float walkableSlope = 0.0f;                  // degrees
    int minRegionArea = 0, mergeRegionArea = 0;  // cells
    int maxEdgeLength = 0;
    float maxSimplificationError = 0.0f;
    int polyBits = 0;  // Detour poly bits per tile of the mesh's tile grid
    float agentHeight = 0.0f, agentRadius = 0.0f, agentClimb = 0.0f;  // metres
};

/// A prism that gives the walkable surface inside it another area (or none): a convex
/// footprint in x and z, between two heights.
struct AreaPrism {
    std::vector<float> footprint;  // x, y, z per corner (y unused)
    float hmin = 0.0f, hmax = 0.0f;
    float xmin = 0.0f, xmax = 0.0f, zmin = 0.0f, zmax = 0.0f;
    uint8_t area = kRecastNullArea;  // a Recast area
};

/// A vertical cylinder cut out of the surface.
struct CylinderHole {
    float base[3] = {};
    float radius = 0.0f, height = 0.0f;
};

/// What an obstacle cuts out of one mesh, in the mesh's frame.
struct Carve {
    bool cylinder = false;
    AreaPrism prism;    // when not a cylinder (area none)
    CylinderHole hole;  // when a cylinder
    float xmin = 0.0f, xmax = 0.0f, zmin = 0.0f, zmax = 0.0f;
};

struct BakeGeometry {
    std::vector<float> vertices;  // x, y, z
    std::vector<int> triangles;   // three indices each
    std::vector<uint8_t> areas;   // a Recast area per triangle
    std::vector<AreaPrism> modifiers;
};

struct BakedMesh {
    BakeConfig config;
    BakeGeometry geometry;
    /// Per tile (z * tilesX + x): the triangles it rasterises and its Detour data (empty when
    /// the tile has no surface).
    std::vector<std::vector<int>> tileTriangles;
    std::vector<std::vector<uint8_t>> tiles;
    /// A bit per area type that the geometry walks on.
    uint32_t usedAreas = 0;
};

/// The prism of the convex hull of `corners` (x, y, z each) in x and z, from their lowest
/// point less `below` to their highest.
AreaPrism PrismAround(std::span<const float> corners, float below, uint8_t area);

/// The tile grid of `config`'s bounds: tilesX, tilesZ and polyBits. Throws
/// ArgumentException when the bounds need more tiles than one mesh can address.
void LayOutTiles(BakeConfig& config);

/// Bakes every tile of `config` from `geometry`. Throws InvalidOperationException when Recast
/// fails (out of memory, a tile with more polygons than the grid can address).
std::shared_ptr<const BakedMesh> Bake(const BakeConfig& config, BakeGeometry geometry);

/// Detour data of tile (x, z) of `mesh` with `carves` cut out (empty when nothing is left).
std::vector<uint8_t> BuildTile(const BakedMesh& mesh, int x, int z,
                               std::span<const Carve* const> carves);

/// The x and z extent of tile (x, z), its border included.
void TileRect(const BakeConfig& config, int x, int z, float& xmin, float& xmax, float& zmin,
              float& zmax);

}  // namespace engine::detail
