/*
 * Turns triangle soup and area prisms into one block of Detour data per grid tile, by running
 * Recast's voxel steps for each tile on its own. The grid has to be laid out before baking, since
 * the tile counts and polygon bits set there size the per-tile lists and limit each tile. Baking
 * sorts the triangles into the tiles they touch, then builds the tiles one after another with no
 * holes. Later rebuilds go through the same tile builder with carves, reading the kept geometry
 * and triangle lists without changing them. Any failing step throws, and the owning pointers
 * release the Recast objects on the way out.
 */
#include "engine/nav/detail/recast_build.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/base/errors.h"

namespace engine::detail {

namespace {

// Recast objects come from Recast's own allocator, so they have to go back through the matching
// free function rather than delete. The deleters below do the same for the later stages.
struct FreeHeightfield {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompact {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct FreeDetail {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

[[noreturn]] void Fail(const char* step) {
    throw InvalidOperationException(std::string("Navigation mesh bake failed: ") + step + ".");
}

// Touching edges count as overlapping, so a prism that ends exactly on a tile's border is still
// handed to Recast.
bool Overlaps(float axmin, float axmax, float azmin, float azmax, float bxmin, float bxmax,
              float bzmin, float bzmax) {
    return axmin <= bxmax && axmax >= bxmin && azmin <= bzmax && azmax >= bzmin;
}

// Recast skips cells that already have the null area, so a prism can retype or remove surface but
// never bring removed surface back.
void MarkPrism(rcContext& ctx, const AreaPrism& prism, uint8_t area, rcCompactHeightfield& chf) {
    rcMarkConvexPolyArea(&ctx, prism.footprint.data(), static_cast<int>(prism.footprint.size() / 3),
                         prism.hmin, prism.hmax, area, chf);
}

/// Spans of the tile that a surface can stand on, with holes and area changes applied.
std::unique_ptr<rcCompactHeightfield, FreeCompact> Voxelise(rcContext& ctx, const BakedMesh& mesh,
                                                            int tx, int tz,
                                                            std::span<const Carve* const> carves) {
    const BakeConfig& c = mesh.config;
    const std::vector<int>& list = mesh.tileTriangles[static_cast<size_t>(tz * c.tilesX + tx)];
    // The last tiles of a row stop at the bounds, so that nothing outside them is walkable.
    const int width = std::min(c.tileSize, c.cellsX - tx * c.tileSize) + 2 * c.borderSize;
    // With 100 cells along an axis, tiles of 64 and a border of 4, the second tile is min(64, 36)
    // + 8 = 44 cells deep.
    const int depth = std::min(c.tileSize, c.cellsZ - tz * c.tileSize) + 2 * c.borderSize;
    float bmin[3], bmax[3];
    TileRect(c, tx, tz, bmin[0], bmax[0], bmin[2], bmax[2]);
    bmin[1] = c.bmin[1];
    // TileRect answers for a full tile; the maximum is set again from the cell count, because the
    // last tile of a row may be shorter and the heightfield's bounds have to match its size.
    bmax[0] = bmin[0] + static_cast<float>(width) * c.cs;
    bmax[1] = c.bmax[1];
    bmax[2] = bmin[2] + static_cast<float>(depth) * c.cs;

    std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, width, depth, bmin, bmax, c.cs, c.ch))
        Fail("heightfield");
    // Only the index triples and areas of this tile's triangles are gathered. The indices still
    // point into the whole mesh's vertices, which are passed as they are.
    std::vector<int> triangles(list.size() * 3);
    std::vector<uint8_t> areas(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const size_t t = static_cast<size_t>(list[i]);
        std::copy_n(mesh.geometry.triangles.begin() + static_cast<std::ptrdiff_t>(t * 3), 3,
                    triangles.begin() + static_cast<std::ptrdiff_t>(i * 3));
        areas[i] = mesh.geometry.areas[t];
    }
    if (!rcRasterizeTriangles(&ctx, mesh.geometry.vertices.data(),
                              static_cast<int>(mesh.geometry.vertices.size() / 3), triangles.data(),
                              areas.data(), static_cast<int>(list.size()), *solid, c.walkableClimb))
        Fail("rasterisation");
    // The order matters: the first filter can make low steps walkable again, so it runs before the
    // two that remove ledges and spots with too little headroom. All three need the solid spans,
    // which the compact heightfield no longer has.
    rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, FreeCompact> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *chf))
        Fail("compact heightfield");
    // The compact heightfield stands alone from here on, so the solid voxels are freed before the
    // memory needs of the later stages.
    solid.reset();

    // Holes first, so that the erosion by the agent's radius keeps agents clear of them too.
    for (const AreaPrism& m : mesh.geometry.modifiers)
        if (m.area == kRecastNullArea &&
            Overlaps(m.xmin, m.xmax, m.zmin, m.zmax, bmin[0], bmax[0], bmin[2], bmax[2]))
            MarkPrism(ctx, m, kRecastNullArea, *chf);
    // The tile's rectangle includes its border, so a carve standing in a neighbour but near the
    // edge is also cut here, and the erosion comes out alike on both sides of the seam.
    for (const Carve* carve : carves) {
        if (!Overlaps(carve->xmin, carve->xmax, carve->zmin, carve->zmax, bmin[0], bmax[0], bmin[2],
                      bmax[2]))
            continue;
        if (carve->cylinder) {
            rcMarkCylinderArea(&ctx, carve->hole.base, carve->hole.radius, carve->hole.height,
                               kRecastNullArea, *chf);
        } else {
            MarkPrism(ctx, carve->prism, kRecastNullArea, *chf);
        }
    }
    if (!rcErodeWalkableArea(&ctx, c.walkableRadius, *chf)) Fail("erosion");
    // Changes to another walkable area need no clearance, so they apply to what the erosion left.
    // Where such prisms overlap, the later one in the list wins.
    for (const AreaPrism& m : mesh.geometry.modifiers)
        if (m.area != kRecastNullArea &&
            Overlaps(m.xmin, m.xmax, m.zmin, m.zmax, bmin[0], bmax[0], bmin[2], bmax[2]))
            MarkPrism(ctx, m, m.area, *chf);
    return chf;
}

// Changes the areas and flags of `pmesh` in place, so the polygon mesh must not be used as Recast
// output afterwards.
std::vector<uint8_t> CreateTileData(const BakedMesh& mesh, int tx, int tz, rcPolyMesh& pmesh,
                                    const rcPolyMeshDetail& dmesh) {
    const BakeConfig& c = mesh.config;
    // Vertex indices are 16 bits wide, with 0xffff kept as the mark for no vertex.
    if (pmesh.nverts >= 0xffff) Fail("a tile has too many vertices");
    // A polygon's index has to fit into the bits the tile grid left over: a full grid of 2^14
    // tiles leaves 8 bits, so 256 polygons per tile.
    if (pmesh.npolys > (1 << c.polyBits))
        Fail("a tile has more polygons than the tile grid can address");
    // Detour areas are the area types themselves; flags are given when the tile is placed.
    for (int i = 0; i < pmesh.npolys; ++i) {
        // Undoes RecastArea's plus one. Null cells never become polygons, so the subtraction
        // cannot wrap below zero.
        pmesh.areas[i] = static_cast<unsigned char>(pmesh.areas[i] - 1);
        pmesh.flags[i] = 0;
    }
    dtNavMeshCreateParams params;
    // Zeroing leaves every field not set below at none, off-mesh connections among them.
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh.verts;
    params.vertCount = pmesh.nverts;
    params.polys = pmesh.polys;
    params.polyAreas = pmesh.areas;
    params.polyFlags = pmesh.flags;
    params.polyCount = pmesh.npolys;
    params.nvp = pmesh.nvp;
    params.detailMeshes = dmesh.meshes;
    params.detailVerts = dmesh.verts;
    params.detailVertsCount = dmesh.nverts;
    params.detailTris = dmesh.tris;
    params.detailTriCount = dmesh.ntris;
    // Detour wants these in metres, unlike the voxel steps, which use the counterparts in cells.
    params.walkableHeight = c.agentHeight;
    params.walkableRadius = c.agentRadius;
    params.walkableClimb = c.agentClimb;
    params.tileX = tx;
    // Detour's second tile axis is called y but runs along the world's z.
    params.tileY = tz;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh.bmin);
    rcVcopy(params.bmax, pmesh.bmax);
    params.cs = c.cs;
    params.ch = c.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) Fail("tile data");
    // Detour allocated the block, so it is copied into a vector and returned with dtFree.
    std::vector<uint8_t> out(data, data + size);
    dtFree(data);
    return out;
}

}  // namespace

void CheckAmount(float value, const char* name) {
    // Written as a negation so that NaN, which fails every comparison, is refused as well;
    // isfinite then catches infinity.
    if (!(value >= 0.0f) || !std::isfinite(value)) ThrowArgumentOutOfRange(name);
}

// Rectangles of neighbours overlap by two borders. With 64 cells of 0.25, a border of 4 cells and
// bounds starting at 0, tile 1 reaches from 16 - 1 = 15 to 32 + 1 = 33.
void TileRect(const BakeConfig& config, int x, int z, float& xmin, float& xmax, float& zmin,
              float& zmax) {
    const float width = static_cast<float>(config.tileSize) * config.cs;
    const float border = static_cast<float>(config.borderSize) * config.cs;
    xmin = config.bmin[0] + static_cast<float>(x) * width - border;
    zmin = config.bmin[2] + static_cast<float>(z) * width - border;
    xmax = config.bmin[0] + static_cast<float>(x + 1) * width + border;
    zmax = config.bmin[2] + static_cast<float>(z + 1) * width + border;
}

// Heights are taken from all corners, while the footprint keeps only the hull's. With no corners
// the footprint stays empty and hmin lies above hmax, so the prism covers nothing.
AreaPrism PrismAround(std::span<const float> corners, float below, uint8_t area) {
    struct Point {
        float x, z;
    };
    std::vector<Point> points;
    AreaPrism prism;
    prism.area = area;
    prism.hmin = std::numeric_limits<float>::max();
    prism.hmax = std::numeric_limits<float>::lowest();
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        points.push_back({corners[i], corners[i + 2]});
        prism.hmin = std::min(prism.hmin, corners[i + 1]);
        prism.hmax = std::max(prism.hmax, corners[i + 1]);
    }
    prism.hmin -= below;
    if (points.empty()) return prism;
    // The chain needs the points from left to right, with ties in x settled by z.
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.z < b.z; });
    // Andrew's monotone chain: the lower hull, then the upper one.
    const auto cross = [](const Point& o, const Point& a, const Point& b) {
        // Positive when o, a, b turn counter-clockwise with x to the right and z up. Dropping
        // points at zero too removes duplicates and corners lying on a straight edge.
        return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
    };
    // Room for both passes, as each adds at most one entry per point.
    std::vector<Point> hull(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // Walks back from the last point but one, since the last already ends the lower hull. The
    // limit `lower` keeps this pass from popping points of the first.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // The upper pass ends on the starting point again, so the repeat is dropped; a lone point
    // stays. The eight corners of an upright unit box come out as (0,0), (1,0), (1,1), (0,1).
    hull.resize(k > 1 ? k - 1 : k);
    prism.xmin = prism.zmin = std::numeric_limits<float>::max();
    prism.xmax = prism.zmax = std::numeric_limits<float>::lowest();
    for (const Point& p : hull) {
        prism.footprint.insert(prism.footprint.end(), {p.x, 0.0f, p.z});
        prism.xmin = std::min(prism.xmin, p.x);
        prism.xmax = std::max(prism.xmax, p.x);
        prism.zmin = std::min(prism.zmin, p.z);
        prism.zmax = std::max(prism.zmax, p.z);
    }
    return prism;
}

void LayOutTiles(BakeConfig& config) {
    // Counted in double and checked against the limit before any cast, as a count from huge bounds
    // might not fit an int.
    const double cellsX = std::ceil((config.bmax[0] - config.bmin[0]) / config.cs);
    const double cellsZ = std::ceil((config.bmax[2] - config.bmin[2]) / config.cs);
    const double tilesX = std::max(1.0, std::ceil(cellsX / config.tileSize));
    const double tilesZ = std::max(1.0, std::ceil(cellsZ / config.tileSize));
    // 32-bit polygon references: tile bits and polygon bits share 22 bits.
    constexpr double kMaxTiles = 1 << 14;
    if (!(tilesX * tilesZ <= kMaxTiles))
        throw ArgumentException(
            "The bake bounds need more tiles than one navigation mesh can address; use larger "
            "tiles or smaller bounds.");
    // Bounds with no extent along an axis still get one cell, matching the minimum of one tile.
    config.cellsX = std::max(1, static_cast<int>(cellsX));
    config.cellsZ = std::max(1, static_cast<int>(cellsZ));
    config.tilesX = static_cast<int>(tilesX);
    config.tilesZ = static_cast<int>(tilesZ);
    // Finds the fewest bits that number all tiles: 3 by 2 tiles need 3 bits, leaving 19 for
    // polygons. Detour keeps the remaining ten bits of a reference for its salt and accepts no
    // fewer.
    int tileBits = 0;
    while ((1 << tileBits) < config.tilesX * config.tilesZ) ++tileBits;
    config.polyBits = 22 - tileBits;
}

// Takes over `geometry`, because tiles are built again from it later. `config` must already have
// its tile grid laid out.
std::shared_ptr<const BakedMesh> Bake(const BakeConfig& config, BakeGeometry geometry) {
    auto mesh = std::make_shared<BakedMesh>();
    mesh->config = config;
    mesh->geometry = std::move(geometry);
    const BakeConfig& c = mesh->config;
    const size_t tileCount = static_cast<size_t>(c.tilesX) * static_cast<size_t>(c.tilesZ);
    mesh->tileTriangles.resize(tileCount);
    mesh->tiles.resize(tileCount);

    const float width = static_cast<float>(c.tileSize) * c.cs;
    const float border = static_cast<float>(c.borderSize) * c.cs;
    const std::vector<float>& v = mesh->geometry.vertices;
    const std::vector<int>& tris = mesh->geometry.triangles;
    // Sorts by the triangle's bounding box, not its exact shape. A tile may thus list a triangle
    // that misses it, which costs time only, as rasterising clips to the tile.
    for (size_t t = 0; t * 3 < tris.size(); ++t) {
        float lo[3] = {v[static_cast<size_t>(tris[t * 3]) * 3],
                       v[static_cast<size_t>(tris[t * 3]) * 3 + 1],
                       v[static_cast<size_t>(tris[t * 3]) * 3 + 2]};
        float hi[3] = {lo[0], lo[1], lo[2]};
        for (int k = 1; k < 3; ++k) {
            const float* p = &v[static_cast<size_t>(tris[t * 3 + static_cast<size_t>(k)]) * 3];
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], p[a]);
                hi[a] = std::max(hi[a], p[a]);
            }
        }
        // Triangles wholly above or below the bounds are left out; those that cross them stay.
        if (hi[1] < c.bmin[1] || lo[1] > c.bmax[1]) continue;
        // Widened by the border, so that a tile also gets triangles that only touch its margin.
        // With tiles of 16 and a border of 1, x from 15.5 to 20 gives floor(14.5 / 16) = 0 to
        // floor(21 / 16) = 1. A triangle beside the grid gives an empty range.
        const int x0 =
            std::max(0, static_cast<int>(std::floor((lo[0] - c.bmin[0] - border) / width)));
        const int x1 = std::min(c.tilesX - 1,
                                static_cast<int>(std::floor((hi[0] - c.bmin[0] + border) / width)));
        const int z0 =
            std::max(0, static_cast<int>(std::floor((lo[2] - c.bmin[2] - border) / width)));
        const int z1 = std::min(c.tilesZ - 1,
                                static_cast<int>(std::floor((hi[2] - c.bmin[2] + border) / width)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                mesh->tileTriangles[static_cast<size_t>(z * c.tilesX + x)].push_back(
                    static_cast<int>(t));
    }
    // Bit 0 stands for area type 0, which is Recast area 1. The bits come from the input, so an
    // area stays listed even if none of its surface survives the bake.
    for (uint8_t area : mesh->geometry.areas)
        if (area != kRecastNullArea) mesh->usedAreas |= 1u << (area - 1);
    for (const AreaPrism& m : mesh->geometry.modifiers)
        if (m.area != kRecastNullArea) mesh->usedAreas |= 1u << (m.area - 1);
    // Runs only once the triangle lists are complete, since BuildTile takes a tile with an empty
    // list as having no surface.
    for (int z = 0; z < c.tilesZ; ++z)
        for (int x = 0; x < c.tilesX; ++x)
            mesh->tiles[static_cast<size_t>(z * c.tilesX + x)] = BuildTile(*mesh, x, z, {});
    return mesh;
}

std::vector<uint8_t> BuildTile(const BakedMesh& mesh, int tx, int tz,
                               std::span<const Carve* const> carves) {
    const BakeConfig& c = mesh.config;
    if (mesh.tileTriangles[static_cast<size_t>(tz * c.tilesX + tx)].empty()) return {};
    // False turns off Recast's logging and timers; failures are reported through the return values
    // instead.
    rcContext ctx(false);
    auto chf = Voxelise(ctx, mesh, tx, tz, carves);
    // The regions grow from this distance field, so it has to be built first.
    if (!rcBuildDistanceField(&ctx, *chf)) Fail("distance field");
    // Passing the border size marks the margin as border regions, which get no polygons. The
    // surface thus ends at the tile's edge, though it was shaped with the neighbours' geometry in
    // view.
    if (!rcBuildRegions(&ctx, *chf, c.borderSize, c.minRegionArea, c.mergeRegionArea))
        Fail("regions");
    std::unique_ptr<rcContourSet, FreeContours> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&ctx, *chf, c.maxSimplificationError, c.maxEdgeLength, *contours))
        Fail("contours");
    // Not an error: filters, erosion or carves may have removed all of the surface, and empty data
    // says so.
    if (contours->nconts == 0) return {};
    std::unique_ptr<rcPolyMesh, FreePolyMesh> pmesh(rcAllocPolyMesh());
    // The polygon size is capped at what Detour can store.
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, DT_VERTS_PER_POLYGON, *pmesh)) Fail("polygons");
    std::unique_ptr<rcPolyMeshDetail, FreeDetail> dmesh(rcAllocPolyMeshDetail());
    // Heights are sampled every six cells and followed to within one cell height. They are read
    // from the compact heightfield, which therefore has to live until here.
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, c.cs * 6.0f, c.ch, *dmesh))
        Fail("detail mesh");
    if (pmesh->npolys == 0) return {};
    return CreateTileData(mesh, tx, tz, *pmesh, *dmesh);
}

}  // namespace engine::detail
