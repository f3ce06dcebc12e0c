// The cargo game's first house: the time to load the cargo scene and start the house until the
// player can steer, and the frame time of the house (every system) while the scripted player
// plays it, as the median and the 99th percentile per frame with the heap allocations per steady
// frame (counted by replacing the global allocation functions of this program). The script's own
// look at the game before each frame, standing for the player's fingers, is left out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/autoplay.h"
#include "bench/alloc_counter.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/object.h"
#include "engine/core/test_world.h"
#include "engine/files/temporary_folder.h"
#include "game/context/cargo_game_context.h"
#include "game/director/game_component_idle_shopping.h"
#include "level/runtime/level_player.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// Whether the house's director has taken its player and joystick.
bool HouseReady() {
    for (const auto& player : engine::Object::FindObjectsOfType<LevelPlayer>())
        if (const auto director = GameComponentIdleShopping::Get(player))
            if (director->GetController() && director->Controls()) return true;
    return false;
}

/// Loads the cargo scene on its first house (the scene starts on the street) and runs frames
/// until the house is ready; false after 20 s of game time.
bool LoadAndStartHouse(engine::TestWorld& world) {
    engine::SceneLoader::LoadScene("scenes/Cargo");
    for (const auto& context : engine::Object::FindObjectsOfType<CargoGameContext>())
        context->startLevelOverride = ALevelSet::ID::New(0, 0);
    for (int frame = 0; frame < 1200; ++frame) {
        world.Step();
        if (HouseReady()) return true;
    }
    return false;
}

// One iteration: a fresh engine and data folder, the cargo scene loaded and its first house
// started until the player can steer.
void BM_LoadAndStartHouse(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<engine::TemporaryPersistentFolder> folder;
        folder.emplace("/tmp", "bench_house");
        std::optional<engine::TestWorld> world;
        world.emplace(kFrame, 0.02f);
        engine::AssetDatabase::SetContentRoot(GAME_CONTENT);
        state.ResumeTiming();
        if (!LoadAndStartHouse(*world)) state.SkipWithError("the house did not start");
        state.PauseTiming();
        world.reset();
        folder.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAndStartHouse)->Unit(benchmark::kMillisecond)->Iterations(5);

// The house played by the scripted player for 60 s of game time; each frame (the script's
// input and the whole player loop) is timed on its own. Steady frames are those after the first
// 10 s, once every system has run and its pools are filled.
void BM_HouseFrameWhileAutoplaying(benchmark::State& state) {
    constexpr int kFrames = 3600;
    constexpr int kWarmFrames = 600;
    std::vector<double> micros;
    micros.reserve(kFrames);
    std::size_t steadyAllocations = 0;
    for (auto _ : state) {
        engine::TemporaryPersistentFolder folder("/tmp", "bench_house");
        engine::TestWorld world(kFrame, 0.02f);
        engine::AssetDatabase::SetContentRoot(GAME_CONTENT);
        if (!LoadAndStartHouse(world)) {
            state.SkipWithError("the house did not start");
            return;
        }
        Autoplay autoplay;
        micros.clear();
        for (int frame = 0; frame < kFrames && !autoplay.Finished(); ++frame) {
            // The script stands for the player's fingers: only the game's frame is measured.
            autoplay.BeforeFrame();
            const std::size_t before = alloc_counter::AllocationCount();
            const auto start = std::chrono::steady_clock::now();
            world.Step();
            const auto end = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            if (frame >= kWarmFrames)
                steadyAllocations += alloc_counter::AllocationCount() - before;
        }
    }
    if (micros.size() <= static_cast<size_t>(kWarmFrames)) {
        state.SkipWithError("the script ended before the frames were steady");
        return;
    }
    const double steadyFrames = static_cast<double>(micros.size() - kWarmFrames);
    std::sort(micros.begin(), micros.end());
    state.counters["frames"] = benchmark::Counter(static_cast<double>(micros.size()));
    state.counters["median_us"] = benchmark::Counter(micros[micros.size() / 2]);
    state.counters["p99_us"] = benchmark::Counter(micros[micros.size() * 99 / 100]);
    state.counters["allocs_per_steady_frame"] =
        benchmark::Counter(static_cast<double>(steadyAllocations) / steadyFrames);
}
BENCHMARK(BM_HouseFrameWhileAutoplaying)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
