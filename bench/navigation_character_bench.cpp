// The action queue of a navigation character in steady play: queuing actions from the pool,
// stepping them through activation, update and finish, and clearing them. Reports the time per
// cycle and the heap allocations per cycle, counted by replacing the global allocation
// functions of this program (the goal is zero once the pool holds an object of each type).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/alloc_counter.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "idle/navigation/base_navigation_character.h"

namespace {

constexpr int kWarmUpCycles = 60;

// An action that runs for one update.
class Step : public BaseNavigationCharacter::IAction {
public:
    int32_t* counter = nullptr;
    void Activated(BaseNavigationCharacter&) override { ++*counter; }
    bool Update(BaseNavigationCharacter&) override { return false; }
    void Finished(BaseNavigationCharacter&, BaseNavigationCharacter::FinishReason) override {}
};

// Runs `cycle` under the benchmark loop and reports the allocations it made per cycle.
template <class Cycle>
void MeasureCycles(benchmark::State& state, Cycle&& cycle) {
    for (int i = 0; i < kWarmUpCycles; ++i) cycle();
    const std::size_t before = alloc_counter::AllocationCount();
    for (auto _ : state) cycle();
    const std::size_t made = alloc_counter::AllocationCount() - before;
    state.counters["allocs_per_cycle"] =
        benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
}

// A character alone in a clean engine, and the actions it has activated.
struct Walker {
    engine::TestWorld world;
    engine::Ref<BaseNavigationCharacter> character =
        engine::GameObject::Create("walker")->AddComponent<BaseNavigationCharacter>();
    int32_t activations = 0;

    void Queue(int64_t count) {
        for (int64_t i = 0; i < count; ++i) character->AddAction<Step>()->counter = &activations;
    }
};

// Each cycle queues `range` actions and steps the character until they have all run.
void BM_ActionQueueSteadyCycle(benchmark::State& state) {
    Walker walker;
    MeasureCycles(state, [&] {
        walker.Queue(state.range(0));
        while (walker.character->IsDoingAction()) walker.character->Update();
    });
    benchmark::DoNotOptimize(walker.activations);
}
BENCHMARK(BM_ActionQueueSteadyCycle)->Arg(1)->Arg(8);

// Each cycle queues `range` actions and clears them before they run.
void BM_ActionQueueClearCycle(benchmark::State& state) {
    Walker walker;
    MeasureCycles(state, [&] {
        walker.Queue(state.range(0));
        walker.character->ClearActions();
    });
}
BENCHMARK(BM_ActionQueueClearCycle)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
