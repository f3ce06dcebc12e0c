// One simulated frame of the particle liquid (2,048 particles in a walled box, a 128 x 128 colour
// map) on one thread and on every core with its heap allocations, the speed-up between the two,
// and a check that 100 frames leave the particle buffer byte for byte the same for both thread
// counts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/alloc_counter.h"
#include "effects/liquid/liquid_simulation_component.h"
#include "engine/compute/compute_workers.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/test_world.h"
#include "level/runtime/level_player.h"

namespace {

using Liquid = LiquidSimulationComponent::Data;
using Particle = LiquidSimulationComponent::Particle;

constexpr int32_t kParticles = 2048;

/// A started liquid of kParticles particles and what it runs on.
struct Tank {
    engine::TestWorld world;
    std::shared_ptr<Liquid> liquid = std::make_shared<Liquid>();

    Tank() {
        engine::Random::InitState(3);
        const engine::Ref<LevelPlayer> player =
            engine::GameObject::Create("level")->AddComponent<LevelPlayer>();
        liquid->shaderControl.shader = engine::Object::Create<engine::ComputeShader>();
        liquid->shaderControl.shader->program = "LiquidSimulation";
        liquid->Renderer().material = engine::Object::Create<engine::Material>();
        liquid->maxParticleCount = kParticles;
        liquid->initialParticleCount = kParticles;
        LiquidSimulationComponent::Polygon box;
        box.points = engine::Array<engine::Vector2>{
            {-2.4f, -2.4f}, {2.4f, -2.4f}, {2.4f, 2.4f}, {-2.4f, 2.4f}};
        liquid->walls = engine::Array<LiquidSimulationComponent::Polygon>{box};
        BaseComponent::InitArgs args;
        args.components = std::make_shared<ComponentDictionary>();
        args.parentTr = player->GetTransform();
        args.player = player;
        liquid->Start(args);
    }

    uint64_t ParticleHash() const {
        const auto& buffer = *liquid->shaderControl.particleManager.Particles().buffer;
        std::vector<Particle> particles(static_cast<size_t>(buffer.Count()));
        buffer.GetData(std::span<Particle>(particles));
        uint64_t hash = 1469598103934665603ull;
        const auto* bytes = reinterpret_cast<const unsigned char*>(particles.data());
        for (size_t i = 0; i < particles.size() * sizeof(Particle); ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        return hash;
    }
};

/// Seconds per frame over `frames` frames of a fresh tank on `threads` threads, and the
/// particles' hash at the end.
double TimeFrames(int32_t threads, int32_t frames, uint64_t& hash) {
    engine::ComputeWorkers::SetThreadCount(threads);
    Tank tank;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t frame = 0; frame < frames; ++frame) tank.liquid->Update(0);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    hash = tank.ParticleHash();
    return elapsed.count() / frames;
}

// One frame; the argument is the thread count (0: every core).
void BM_LiquidFrame(benchmark::State& state) {
    const auto threads = static_cast<int32_t>(state.range(0));
    engine::ComputeWorkers::SetThreadCount(threads > 0 ? threads
                                                       : engine::ComputeWorkers::HardwareThreads());
    Tank tank;
    for (int32_t frame = 0; frame < 30; ++frame) tank.liquid->Update(0);  // let it settle
    const std::size_t before = alloc_counter::AllocationCount();
    for (auto _ : state) tank.liquid->Update(0);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(alloc_counter::AllocationCount() - before) /
                           static_cast<double>(state.iterations()));
    state.counters["threads"] = engine::ComputeWorkers::ThreadCount();
    state.counters["particles"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kParticles, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LiquidFrame)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);

// 100 frames on one thread and on every core: the speed-up, and whether both runs left the same
// particle bytes (same_hash 1).
void BM_LiquidThreadCountCheck(benchmark::State& state) {
    constexpr int32_t kFrames = 100;
    double speedUp = 0;
    bool same = true;
    for (auto _ : state) {
        uint64_t single = 0, all = 0;
        const double one = TimeFrames(1, kFrames, single);
        const double many = TimeFrames(engine::ComputeWorkers::HardwareThreads(), kFrames, all);
        speedUp = one / many;
        same = same && single == all;
    }
    if (!same) state.SkipWithError("the particle buffer differs between thread counts");
    state.counters["speed_up"] = speedUp;
    state.counters["same_hash"] = same ? 1 : 0;
    state.counters["cores"] = engine::ComputeWorkers::HardwareThreads();
}
BENCHMARK(BM_LiquidThreadCountCheck)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
