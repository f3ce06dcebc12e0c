// Triangulation cost against polygon size: 16, 256 and 4096 corners, for a convex polygon (a
// circle) and a star whose every other corner is reflex, in ear clipping and the mid-point mode.
// The fitted growth (BigO) is the figure to read.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "foundation/geometry/triangulator.h"

namespace {

using engine::Vector2;

// Clockwise corners on a circle (inner radius 1) or a star (inner radius 0.5).
std::vector<Vector2> Polygon(int corners, float innerRadius) {
    std::vector<Vector2> out;
    for (int i = 0; i < corners; ++i) {
        const double angle = -2.0 * M_PI * i / corners;
        const double r = i % 2 == 0 ? 1.0 : innerRadius;
        out.push_back(
            {static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle))});
    }
    return out;
}

void Triangulate(benchmark::State& state, float innerRadius, Triangulator::Mode mode) {
    const auto corners = Polygon(static_cast<int>(state.range(0)), innerRadius);
    Triangulator& t = Triangulator::Instance();
    int64_t triangles = 0;
    for (auto _ : state) {
        for (const Vector2& p : corners) t.Points().Add(p);
        triangles = t.Triangulate(mode).Count() / 3;
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.SetComplexityN(state.range(0));
}

void BM_EarClippingCircle(benchmark::State& s) { Triangulate(s, 1.0f, Triangulator::Mode::Simple); }
void BM_EarClippingStar(benchmark::State& s) { Triangulate(s, 0.5f, Triangulator::Mode::Simple); }
void BM_MidpointsCircle(benchmark::State& s) {
    Triangulate(s, 1.0f, Triangulator::Mode::GenerateMidpoints);
}
void BM_MidpointsStar(benchmark::State& s) {
    Triangulate(s, 0.5f, Triangulator::Mode::GenerateMidpoints);
}

}  // namespace

BENCHMARK(BM_EarClippingCircle)->RangeMultiplier(16)->Range(16, 4096)->Complexity();
BENCHMARK(BM_EarClippingStar)->RangeMultiplier(16)->Range(16, 4096)->Complexity();
BENCHMARK(BM_MidpointsCircle)->RangeMultiplier(16)->Range(16, 4096)->Complexity();
BENCHMARK(BM_MidpointsStar)->RangeMultiplier(16)->Range(16, 4096)->Complexity();

BENCHMARK_MAIN();
