// Navigation through the engine layer and through Recast/Detour directly, on a house-sized
// level: a 40 x 40 m floor with 60 boxes. The bake runs from the colliders (gathering the
// sources, voxelising every tile, placing the mesh); the direct bake runs the same tiled Recast
// pipeline with the same settings from the same boxes. The path queries find 1,000 paths
// between fixed pairs of points, each put on the mesh, searched and straightened. The
// BM_*Overhead benchmarks run both in turn in one loop, so that both see the same machine load,
// and report the engine's time over the direct one.
#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/physics/collider.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Vector3;

constexpr int kBoxes = 60;
constexpr int kQueries = 1000;
// Edge length of the square floor in metres. The floor is centred on the origin, so it runs from
// -20 to 20 in x and z.
constexpr float kFloor = 40.0f;

// An axis-aligned box. `size` holds full edge lengths, so the code that makes corners from it
// takes half of each.
struct Box {
    Vector3 center, size;
};

/// A fixed pseudo-random sequence, so that every run and both sides see the same level.
struct Sequence {
    uint32_t state = 12345;
    // Advances the state modulo 2^32 and scales its top 24 bits into the range from lo to hi. A
    // float holds 24 bits exactly, and the dropped low bits are the least random ones of such a
    // generator.
    float Next(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1 << 24);
    }
};

/// The floor (first) and the boxes standing on it: furniture of 0.5 to 2.5 m, 0.5 to 2 m high.
std::vector<Box> Level() {
    // The floor is 1 m thick and centred at y = -0.5, so its top lies at y = 0, where the boxes
    // and the query points are placed.
    std::vector<Box> boxes{{{0, -0.5f, 0}, {kFloor, 1, kFloor}}};
    Sequence r;
    for (int i = 0; i < kBoxes; ++i) {
        const Vector3 size(r.Next(0.5f, 2.5f), r.Next(0.5f, 2.0f), r.Next(0.5f, 2.5f));
        // A box of height 1.2 gets its centre at y = 0.6 and so rests on the floor. Centres stay
        // within 18 m and half sizes within 1.25 m, so no box reaches past 19.25 m, inside the
        // floor's edge at 20. Boxes may overlap one another.
        boxes.push_back({{r.Next(-18, 18), size.y * 0.5f, r.Next(-18, 18)}, size});
    }
    return boxes;
}

/// Fixed pairs of points on the floor.
std::vector<std::pair<Vector3, Vector3>> QueryPairs() {
    std::vector<std::pair<Vector3, Vector3>> pairs;
    // A seed of its own keeps the points independent of the level's numbers. The points ignore the
    // boxes, so one can fall inside a box and has to be moved to the nearest polygon by the query.
    Sequence r{777};
    for (int i = 0; i < kQueries; ++i)
        pairs.push_back(
            {{r.Next(-19, 19), 0, r.Next(-19, 19)}, {r.Next(-19, 19), 0, r.Next(-19, 19)}});
    return pairs;
}

// ---- the engine layer

struct EngineLevel {
    // Declared first, so the world exists before the constructor creates objects in it and is
    // destroyed only after the references below are released.
    engine::TestWorld world;
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::NavMeshData> data;
    engine::NavMeshDataInstance instance;
    // Reused by each query in Paths(), which reads its corners before the next query overwrites
    // them.
    engine::NavMeshPath path;

    EngineLevel() {
        root = engine::GameObject::Create("level");
        for (const Box& b : Level()) {
            auto go = engine::GameObject::Create("box");
            go->GetTransform()->SetParent(root->GetTransform());
            go->GetTransform()->SetPosition(b.center);
            go->AddComponent<engine::BoxCollider>()->SetSize(b.size);
        }
    }
    /// Gathers, bakes and places the level's mesh (replacing the last one).
    void Bake() {
        // `data` is null on the first bake. Later bakes pay for removing the old mesh inside the
        // measured time, as DirectLevel::Bake() does with its call to Free().
        if (data) engine::Object::DestroyImmediate(data);  // and its instance
        std::vector<engine::NavMeshBuildSource> sources;
        // A mask of -1 has every bit set, so no layer is left out. The boxes are found through
        // `root`, which the constructor made the parent of each one.
        engine::NavMeshBuilder::CollectSources(root->GetTransform(), -1,
                                               engine::NavMeshCollectGeometry::PhysicsColliders, 0,
                                               {}, sources);
        // Centre and size give -20.05 to 20.05 in x and z and -1.05 to 2.05 in y.
        // DirectLevel::Bake() writes the same box as `lo` and `hi`; change both together, or the
        // two sides bake different volumes.
        const engine::Bounds bounds({0, 0.5f, 0}, {kFloor + 0.1f, 3.1f, kFloor + 0.1f});
        data = engine::NavMeshBuilder::BuildNavMeshData(engine::NavMesh::GetSettingsByID(0),
                                                        sources, bounds, Vector3::Zero,
                                                        engine::Quaternion::Identity);
        instance = engine::NavMesh::AddNavMeshData(data);
    }
    // Returns the corner count summed over all pairs. It gives the benchmark a result to keep and
    // can be compared with the count from DirectLevel::Paths().
    size_t Paths(const std::vector<std::pair<Vector3, Vector3>>& pairs) {
        size_t corners = 0;
        for (const auto& [from, to] : pairs) {
            engine::NavMesh::CalculatePath(from, to, engine::NavMesh::AllAreas, path);
            corners += path.Corners().size();
        }
        return corners;
    }
};

// ---- Recast and Detour directly, with the engine's built-in agent settings

struct DirectLevel {
    static constexpr float kRadius = 0.5f, kHeight = 2.0f, kClimb = 0.4f, kSlope = 45.0f;
    // Three cells per agent radius give cells of about 0.167 m, and half of that, about 0.083 m,
    // is the height step. A tile of 64 cells is therefore about 10.67 m wide.
    static constexpr float kCs = kRadius / 3.0f, kCh = kCs * 0.5f;
    static constexpr int kTile = 64;

    std::vector<float> verts;
    std::vector<int> tris;
    rcConfig cfg{};
    int tilesX = 0, tilesZ = 0;
    dtNavMesh* nav = nullptr;
    dtNavMeshQuery* query = nullptr;
    // Room for the longest polygon corridor a query may return, 1024 polygons. `straight` holds as
    // many points at three floats each, so the two sizes must change together.
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(1024);
    std::vector<float> straight = std::vector<float>(1024 * 3);
    std::vector<Vector3> corners;

    ~DirectLevel() { Free(); }
    // Detour's free functions accept null, so this works before the first bake. Clearing the
    // pointers keeps the destructor from freeing the same objects again.
    void Free() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(nav);
        query = nullptr;
        nav = nullptr;
    }

    void Bake() {
        Free();
        verts.clear();
        tris.clear();
        for (const Box& b : Level()) {
            // Index of this box's first corner. The table below counts corners from 0 to 7, and
            // adding `base` makes those indices point into the shared vertex array.
            const int base = static_cast<int>(verts.size() / 3);
            for (int i = 0; i < 8; ++i) {
                // The bits of `i` choose the side on each axis: 1 for x, 2 for y, 4 for z. Corner
                // 5 is thus at +x, -y, +z.
                verts.push_back(b.center.x + ((i & 1) ? 0.5f : -0.5f) * b.size.x);
                verts.push_back(b.center.y + ((i & 2) ? 0.5f : -0.5f) * b.size.y);
                verts.push_back(b.center.z + ((i & 4) ? 0.5f : -0.5f) * b.size.z);
            }
            // Two triangles per face, wound so that normals point outwards. The winding matters:
            // the top face (2, 6, 7) has a normal of +y and can be marked walkable, while the
            // bottom face (0, 1, 5) points down and can't.
            static const int kTris[36] = {0, 3, 1, 0, 2, 3, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                          2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
            for (int t : kTris) tris.push_back(base + t);
        }
        std::memset(&cfg, 0, sizeof(cfg));
        cfg.cs = kCs;
        cfg.ch = kCh;
        cfg.walkableSlopeAngle = kSlope;
        // Recast wants these limits in cells. Height and radius round up and climb rounds down, so
        // the mesh never promises more than the agent can do: 2.0 m becomes 24 cells, 0.4 m
        // becomes 4 (from 4.8) and 0.5 m becomes 3. The lowest box is 0.5 m high, above the climb
        // limit, so none can be stepped onto from the floor.
        cfg.walkableHeight = static_cast<int>(std::ceil(kHeight / kCh));
        cfg.walkableClimb = static_cast<int>(std::floor(kClimb / kCh));
        cfg.walkableRadius = static_cast<int>(std::ceil(kRadius / kCs));
        cfg.maxEdgeLen = static_cast<int>(12.0f / kCs);
        cfg.maxSimplificationError = 1.3f;
        // Areas are counted in cells: 2 square metres are about 72 cells. Smaller isolated regions
        // are dropped.
        cfg.minRegionArea = static_cast<int>(2.0f / (kCs * kCs));
        cfg.mergeRegionArea = 400;
        cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
        cfg.tileSize = kTile;
        // Extra cells around each tile, here 3 + 3 = 6. Erosion eats 3 cells inwards from the edge
        // of the rasterised area, and the border keeps that loss outside the tile itself.
        cfg.borderSize = cfg.walkableRadius + 3;
        cfg.detailSampleDist = kCs * 6.0f;
        cfg.detailSampleMaxError = kCh;
        const float half = (kFloor + 0.1f) * 0.5f;
        const float lo[3] = {-half, -1.05f, -half}, hi[3] = {half, 2.05f, half};
        rcVcopy(cfg.bmin, lo);
        rcVcopy(cfg.bmax, hi);
        int gw = 0, gh = 0;
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
        // Rounds up, so a partial tile covers the rest. The 40.1 m span gives 241 cells, hence
        // (241 + 63) / 64 = 4 tiles per axis, the last one 49 cells wide.
        tilesX = (gw + kTile - 1) / kTile;
        tilesZ = (gh + kTile - 1) / kTile;

        // Finds the smallest power of two that holds all tiles: 16 tiles need 4 bits.
        int tileBits = 0;
        while ((1 << tileBits) < tilesX * tilesZ) ++tileBits;
        dtNavMeshParams params{};
        rcVcopy(params.orig, cfg.bmin);
        params.tileWidth = params.tileHeight = kTile * kCs;
        params.maxTiles = 1 << tileBits;
        // Tile and polygon indices share 22 bits of a 32-bit polygon reference, which leaves 10
        // for the salt, the fewest that init() accepts. With 4 tile bits, 18 remain for polygons.
        params.maxPolys = 1 << (22 - tileBits);
        nav = dtAllocNavMesh();
        nav->init(&params);
        for (int z = 0; z < tilesZ; ++z)
            for (int x = 0; x < tilesX; ++x) BuildTile(x, z, gw, gh);
        // The query keeps a pointer to `nav`, so both are replaced together on each bake. 2048 is
        // the number of search nodes; a search that runs out of them returns a partial path.
        query = dtAllocNavMeshQuery();
        query->init(nav, 2048);
    }

    // Runs the Recast steps for one tile and adds the result to `nav`. The tile's indices and the
    // grid size in cells come from Bake(), which must have filled `cfg`, `verts` and `tris` and
    // initialised `nav`.
    void BuildTile(int tx, int tz, int gw, int gh) {
        rcConfig t = cfg;
        const float tw = kTile * kCs, border = cfg.borderSize * kCs;
        // The last tile of a row takes only the cells left: 49, plus 6 on either side, makes 61,
        // where a full tile has 76.
        t.width = std::min(kTile, gw - tx * kTile) + cfg.borderSize * 2;
        t.height = std::min(kTile, gh - tz * kTile) + cfg.borderSize * 2;
        // The origin moves out by the border, so the padded grid still lines up with the cells of
        // the neighbouring tiles. The y range stays as copied from `cfg`.
        t.bmin[0] = cfg.bmin[0] + tx * tw - border;
        t.bmin[2] = cfg.bmin[2] + tz * tw - border;
        t.bmax[0] = t.bmin[0] + t.width * kCs;
        t.bmax[2] = t.bmin[2] + t.height * kCs;
        std::vector<int> tileTris;
        for (size_t i = 0; i < tris.size(); i += 3) {
            float mn[2] = {1e9f, 1e9f}, mx[2] = {-1e9f, -1e9f};
            for (int k = 0; k < 3; ++k) {
                const float* v = &verts[static_cast<size_t>(tris[i + static_cast<size_t>(k)]) * 3];
                mn[0] = std::min(mn[0], v[0]);
                mx[0] = std::max(mx[0], v[0]);
                mn[1] = std::min(mn[1], v[2]);
                mx[1] = std::max(mx[1], v[2]);
            }
            // Keeps a triangle when its xz bounding rectangle touches the padded tile. This may
            // keep one that misses the tile, which costs time but changes nothing, since
            // rasterising clips it.
            if (mn[0] <= t.bmax[0] && mx[0] >= t.bmin[0] && mn[1] <= t.bmax[2] &&
                mx[1] >= t.bmin[2])
                tileTris.insert(tileTris.end(), {tris[i], tris[i + 1], tris[i + 2]});
        }
        if (tileTris.empty()) return;
        const int nt = static_cast<int>(tileTris.size() / 3),
                  nv = static_cast<int>(verts.size() / 3);
        rcContext ctx(false);
        // Zero is Recast's null area. The marking call only sets triangles that are flat enough
        // and leaves the rest untouched, so the array has to start at zero.
        std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
        rcMarkWalkableTriangles(&ctx, t.walkableSlopeAngle, verts.data(), nv, tileTris.data(), nt,
                                areas.data());
        rcHeightfield* solid = rcAllocHeightfield();
        rcCreateHeightfield(&ctx, *solid, t.width, t.height, t.bmin, t.bmax, t.cs, t.ch);
        rcRasterizeTriangles(&ctx, verts.data(), nv, tileTris.data(), areas.data(), nt, *solid,
                             t.walkableClimb);
        // The order matters: this filter makes low obstacles walkable again, and running it after
        // the ledge filter could bring back spans that one had removed.
        rcFilterLowHangingWalkableObstacles(&ctx, t.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx, t.walkableHeight, t.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx, t.walkableHeight, *solid);
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcBuildCompactHeightfield(&ctx, t.walkableHeight, t.walkableClimb, *solid, *chf);
        rcFreeHeightField(solid);
        // Shrinks the walkable area by the agent's radius, so that its centre may go anywhere on
        // the mesh. It has to come before the distance field and the regions, which are built from
        // what is left.
        rcErodeWalkableArea(&ctx, t.walkableRadius, *chf);
        rcBuildDistanceField(&ctx, *chf);
        rcBuildRegions(&ctx, *chf, t.borderSize, t.minRegionArea, t.mergeRegionArea);
        rcContourSet* cset = rcAllocContourSet();
        rcBuildContours(&ctx, *chf, t.maxSimplificationError, t.maxEdgeLen, *cset);
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        rcBuildPolyMesh(&ctx, *cset, t.maxVertsPerPoly, *pmesh);
        rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
        rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, t.detailSampleDist, t.detailSampleMaxError,
                              *dmesh);
        // Freed only now because the detail mesh samples its heights from `chf`.
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        if (pmesh->npolys > 0) {
            // The default dtQueryFilter accepts a polygon only if it has at least one flag set.
            // Recast leaves the flags at zero, and then no query would find anything.
            for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = 1;
            dtNavMeshCreateParams p{};
            p.verts = pmesh->verts;
            p.vertCount = pmesh->nverts;
            p.polys = pmesh->polys;
            p.polyAreas = pmesh->areas;
            p.polyFlags = pmesh->flags;
            p.polyCount = pmesh->npolys;
            p.nvp = pmesh->nvp;
            p.detailMeshes = dmesh->meshes;
            p.detailVerts = dmesh->verts;
            p.detailVertsCount = dmesh->nverts;
            p.detailTris = dmesh->tris;
            p.detailTriCount = dmesh->ntris;
            // Detour takes these in metres, unlike the cell counts in `cfg`.
            p.walkableHeight = kHeight;
            p.walkableRadius = kRadius;
            p.walkableClimb = kClimb;
            p.tileX = tx;
            p.tileY = tz;
            // The polygon mesh's bounds already exclude the border, so they match the tile's place
            // in the grid.
            rcVcopy(p.bmin, pmesh->bmin);
            rcVcopy(p.bmax, pmesh->bmax);
            p.cs = t.cs;
            p.ch = t.ch;
            p.buildBvTree = true;
            unsigned char* data = nullptr;
            int size = 0;
            // The tile data is a separate copy. DT_TILE_FREE_DATA hands it to `nav`, which frees
            // it with the tile, so the Recast meshes can be released below.
            if (dtCreateNavMeshData(&p, &data, &size))
                nav->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr);
        }
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }

    size_t Paths(const std::vector<std::pair<Vector3, Vector3>>& pairs) {
        dtQueryFilter filter;
        // Half extents of the search box: up to 4 m sideways and 2 m up or down from each point.
        const float extents[3] = {4, 2, 4};
        size_t total = 0;
        for (const auto& [from, to] : pairs) {
            corners.clear();
            dtPolyRef a = 0, b = 0;
            float pa[3], pb[3];
            query->findNearestPoly(&from.x, extents, &filter, &a, pa);
            query->findNearestPoly(&to.x, extents, &filter, &b, pb);
            // A zero reference means that no polygon was near enough. The pair then adds no
            // corners.
            if (!a || !b) continue;
            int n = 0;
            query->findPath(a, b, pa, pb, &filter, polys.data(), &n,
                            static_cast<int>(polys.size()));
            if (n == 0) continue;
            // The corridor ends elsewhere than at `b` when the goal can't be reached or the search
            // was cut short. The end point is then moved onto the last polygon reached, so the
            // straight path leads to a point in the corridor.
            if (polys[static_cast<size_t>(n - 1)] != b)
                query->closestPointOnPoly(polys[static_cast<size_t>(n - 1)], pb, pb, nullptr);
            int count = 0;
            query->findStraightPath(pa, pb, polys.data(), n, straight.data(), nullptr, nullptr,
                                    &count, static_cast<int>(polys.size()));
            for (int i = 0; i < count; ++i)
                corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
            total += corners.size();
        }
        return total;
    }
};

// ---- benchmarks

void BM_BakeEngine(benchmark::State& state) {
    EngineLevel level;
    for (auto _ : state) level.Bake();
}
BENCHMARK(BM_BakeEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BakeDirect(benchmark::State& state) {
    DirectLevel level;
    for (auto _ : state) level.Bake();
}
BENCHMARK(BM_BakeDirect)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PathsEngine(benchmark::State& state) {
    EngineLevel level;
    level.Bake();
    const auto pairs = QueryPairs();
    // The mesh is baked before the loop, so only the queries are timed. DoNotOptimize keeps the
    // compiler from discarding the result.
    for (auto _ : state) benchmark::DoNotOptimize(level.Paths(pairs));
}
BENCHMARK(BM_PathsEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PathsDirect(benchmark::State& state) {
    DirectLevel level;
    level.Bake();
    const auto pairs = QueryPairs();
    for (auto _ : state) benchmark::DoNotOptimize(level.Paths(pairs));
}
BENCHMARK(BM_PathsDirect)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// Runs `engineWork` and `directWork` in turn and reports their mean times and their ratio.
template <class E, class D>
void Alternate(benchmark::State& state, E&& engineWork, D&& directWork) {
    // The totals cover only the two calls. The time that the library itself prints for such a
    // benchmark is that of a whole round, both sides together.
    Clock::duration engineTime{}, directTime{};
    int64_t rounds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engineWork();
        const auto t1 = Clock::now();
        directWork();
        const auto t2 = Clock::now();
        engineTime += t1 - t0;
        directTime += t2 - t1;
        ++rounds;
    }
    const double engineMs = std::chrono::duration<double, std::milli>(engineTime).count() / rounds;
    const double directMs = std::chrono::duration<double, std::milli>(directTime).count() / rounds;
    state.counters["engine_ms"] = engineMs;
    state.counters["direct_ms"] = directMs;
    // A ratio of 1.2 means that the engine took 20% longer, for example 12 ms against 10 ms.
    state.counters["ratio"] = engineMs / directMs;
}

void BM_BakeOverhead(benchmark::State& state) {
    EngineLevel engineLevel;
    DirectLevel directLevel;
    Alternate(
        state, [&] { engineLevel.Bake(); }, [&] { directLevel.Bake(); });
}
BENCHMARK(BM_BakeOverhead)->Unit(benchmark::kMillisecond)->MinTime(4.0);

void BM_PathOverhead(benchmark::State& state) {
    EngineLevel engineLevel;
    DirectLevel directLevel;
    engineLevel.Bake();
    directLevel.Bake();
    const auto pairs = QueryPairs();
    // Each round overwrites these counts instead of adding to them. They show whether both sides
    // found similar paths; if they differ much, the time ratio compares unequal work.
    size_t engineCorners = 0, directCorners = 0;
    Alternate(
        state, [&] { engineCorners = engineLevel.Paths(pairs); },
        [&] { directCorners = directLevel.Paths(pairs); });
    state.counters["engine_corners"] = static_cast<double>(engineCorners);
    state.counters["direct_corners"] = static_cast<double>(directCorners);
}
BENCHMARK(BM_PathOverhead)->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace

BENCHMARK_MAIN();
