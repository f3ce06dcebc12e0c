// The procedural meshes rebuilt in place: a 1,000-vertex mesh bent along a 10-segment path, and
// the skin of a 200-corner polygon in its three sections (fill, wall, edge).
// Reports the time per build and the heap allocations per rebuild of the same input, counted by
// replacing the global allocation functions of this program (the goal is zero once the shared
// builders and the output mesh have grown to size).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/alloc_counter.h"
#include "effects/meshes/line3d.h"
#include "effects/meshes/polygon_calculator.h"
#include "effects/meshes/polygon_skin_visualizer.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"

namespace {

constexpr int kWarmUpBuilds = 5;

// Runs `build` under the benchmark loop and reports the allocations it made per build.
template <class Build>
void MeasureBuilds(benchmark::State& state, Build&& build) {
    for (int i = 0; i < kWarmUpBuilds; ++i) build();
    const std::size_t before = alloc_counter::AllocationCount();
    for (auto _ : state) build();
    const std::size_t made = alloc_counter::AllocationCount() - before;
    state.counters["allocs_per_rebuild"] =
        benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
}

// A strip of 500 columns of two vertices along x from 0 to 1, with normals and uvs.
engine::Ref<engine::Mesh> StripMesh() {
    constexpr int32_t columns = 500;
    std::vector<engine::Vector3> vertices, normals;
    std::vector<engine::Vector2> uvs;
    std::vector<int32_t> triangles;
    for (int32_t i = 0; i < columns; ++i) {
        const float x = static_cast<float>(i) / (columns - 1);
        for (const float y : {0.0f, 0.2f}) {
            vertices.emplace_back(x, y, 0.0f);
            normals.emplace_back(0.0f, 0.0f, -1.0f);
            uvs.emplace_back(x, y * 5.0f);
        }
        if (i == 0) continue;
        const int32_t a = 2 * (i - 1);
        for (const int32_t k : {a, a + 1, a + 2, a + 2, a + 1, a + 3}) triangles.push_back(k);
    }
    auto mesh = engine::Object::Create<engine::Mesh>();
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetUVs(0, uvs);
    mesh->SetTriangles(triangles, 0);
    return mesh;
}

// Eleven points on a gentle wave in the ground plane, with automatic controls.
std::shared_ptr<BezierPath3D> WavePath() {
    auto path = std::make_shared<BezierPath3D>();
    for (int32_t i = 0; i <= 10; ++i) {
        const engine::Vector3 at(static_cast<float>(i), 0.0f, std::sin(static_cast<float>(i)));
        path->Points().Add({at, at, at, 0.0f});
    }
    path->UpdateControlsForAuto();
    return path;
}

void BM_BendMeshAlongPath(benchmark::State& state) {
    engine::TestWorld world;
    const engine::Ref<Line3D> line = engine::GameObject::Create("line")->AddComponent<Line3D>();
    line->SetMesh(StripMesh());
    line->path = WavePath();
    MeasureBuilds(state, [&] { line->Reconstruct(); });
    state.counters["output_vertices"] =
        static_cast<double>(line->MeshFilter()->SharedMesh()->VertexCount());
}
BENCHMARK(BM_BendMeshAlongPath)->Unit(benchmark::kMicrosecond);

// A wavy ring of 200 corners, so that the outline turns through every edge direction and has
// convex and concave corners.
engine::Array<Polygon> WavyRing() {
    constexpr int32_t corners = 200;
    Polygon polygon;
    polygon.corners = engine::Array<Corner>(corners);
    for (int32_t i = 0; i < corners; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / corners;
        const float radius = 10.0f + 1.5f * std::sin(angle * 12.0f);
        polygon.corners[i] = Corner(radius * std::cos(angle), radius * std::sin(angle));
    }
    polygon.skinScale = 1.0f;
    polygon.height = 2.0f;
    return engine::Array<Polygon>{polygon};
}

engine::Ref<PolygonVisualizer> SkinWithEverySection() {
    auto visualizer = engine::Object::Create<PolygonVisualizer>();
    visualizer->fillMaterial = engine::Object::Create<engine::Material>();
    visualizer->wallMaterial = engine::Object::Create<engine::Material>();
    visualizer->edgeMaterial = engine::Object::Create<engine::Material>();
    const auto edge = engine::Sprite::Create({0, 0, 50, 30}, {0.5f, 0.4f}, 100.0f);
    const auto corner = engine::Sprite::Create({50, 0, 30, 30}, {0.5f, 0.5f}, 100.0f);
    for (PolygonVisualizer::Sprites* set :
         {&visualizer->topEdgeSprites, &visualizer->leftEdgeSprites, &visualizer->rightEdgeSprites,
          &visualizer->bottomEdgeSprites})
        *set = {edge};
    for (PolygonVisualizer::Sprites* set :
         {&visualizer->topLeftCornerSprites, &visualizer->topRightCornerSprites,
          &visualizer->bottomLeftCornerSprites, &visualizer->bottomRightCornerSprites,
          &visualizer->topInnerLeftCornerSprites, &visualizer->topInnerRightCornerSprites,
          &visualizer->bottomInnerLeftCornerSprites, &visualizer->bottomInnerRightCornerSprites})
        *set = {corner};
    return visualizer;
}

void BM_SkinPolygon(benchmark::State& state) {
    engine::TestWorld world;
    const engine::Ref<PolygonVisualizer> visualizer = SkinWithEverySection();
    visualizer->joinInnerOuterAndWallMeshesIntoOneObject = state.range(0) != 0;
    engine::Array<Polygon> polygons = WavyRing();
    const auto instance = std::dynamic_pointer_cast<PolygonInstance>(visualizer->Visualize(
        polygons, {}, engine::Quaternion::Identity, true,
        engine::GameObject::Create("platform")->GetTransform(), engine::Color::White));
    MeasureBuilds(state, [&] { visualizer->UpdateVisuals(instance, polygons); });
    int32_t vertices = 0;
    for (const auto& filter : instance->meshFilters)
        vertices += filter->SharedMesh()->VertexCount();
    state.counters["output_vertices"] = static_cast<double>(vertices);
}
// 0: one mesh per section; 1: the sections joined as sub-meshes of one mesh.
BENCHMARK(BM_SkinPolygon)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
