// Steady ticks of the two timers: time per tick, and heap allocations per tick counted by
// replacing the global allocation functions of this program (the goal is zero).
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "bench/alloc_counter.h"
#include "foundation/timing/action_manager.h"
#include "foundation/timing/routine_manager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpTicks = 60;

// Runs `tick` under the benchmark loop and reports the allocations it made per tick.
template <class Tick>
void MeasureTicks(benchmark::State& state, Tick&& tick) {
    for (int i = 0; i < kWarmUpTicks; ++i) tick();
    const std::size_t before = alloc_counter::AllocationCount();
    for (auto _ : state) tick();
    const std::size_t made = alloc_counter::AllocationCount() - before;
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
}

// Routines that run for the whole benchmark: half timed, half endless.
void BM_RoutineManagerSteadyTick(benchmark::State& state) {
    RoutineManager manager;
    float sink = 0.0f;
    for (int64_t i = 0; i < state.range(0); ++i) {
        manager.DoRoutine(
            [&sink](float progress, const engine::Any& data) {
                sink += progress + data.Get<float>();
            },
            i % 2 == 0 ? 1.0e6f : -1.0f, nullptr, 0.5f);
    }
    MeasureTicks(state, [&] { manager.Update(kFrame); });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_RoutineManagerSteadyTick)->Arg(1000);

// Routines of 0.1 s that start their successor from their finish step: keys are reused. The
// steps capture one pointer, so copying them stays inside the delegate (a delegate whose captures
// do not fit allocates on every copy, whoever copies it).
struct RoutineChurn {
    RoutineManager manager;
    RoutineManager::RoutineUpdate update;
    RoutineManager::RoutineFinish restart;
    float sink = 0.0f;
};

void BM_RoutineManagerChurn(benchmark::State& state) {
    RoutineChurn churn;
    churn.update = [c = &churn](float progress, const engine::Any&) { c->sink += progress; };
    churn.restart = [c = &churn](bool, engine::Any) {
        c->manager.DoRoutine(c->update, 0.1f, c->restart);
    };
    for (int64_t i = 0; i < state.range(0); ++i)
        churn.manager.DoRoutine(churn.update, 0.1f + 0.0001f * static_cast<float>(i),
                                churn.restart);
    MeasureTicks(state, [&] { churn.manager.Update(kFrame); });
    benchmark::DoNotOptimize(churn.sink);
}
BENCHMARK(BM_RoutineManagerChurn)->Arg(1000);

// Timed actions that run for the whole benchmark, plus as many endless routines.
void BM_ActionManagerSteadyTick(benchmark::State& state) {
    ActionManager manager;
    float sink = 0.0f;
    for (int64_t i = 0; i < state.range(0); ++i) {
        manager.DoTimedAction(
            1.0e6f,
            [&sink](const ActionManager::UpdateParams& p) {
                sink += p.progress + p.data.Get<float>();
            },
            [&sink](engine::Any, bool) { sink += 1.0f; }, 0.5f);
        manager.DoRoutine([&sink](float time) { sink += time; });
    }
    MeasureTicks(state, [&] { manager.Update(kFrame); });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ActionManagerSteadyTick)->Arg(1000);

// Actions and routines whose data is too large to be held inline (a long text): the steps
// borrow it, so a tick copies none.
void BM_TimersLargeDataTick(benchmark::State& state) {
    ActionManager actions;
    RoutineManager routines;
    std::size_t sink = 0;
    const std::string text(100, 'x');
    for (int64_t i = 0; i < state.range(0); ++i) {
        actions.DoTimedAction(
            1.0e6f,
            [&sink](const ActionManager::UpdateParams& p) {
                sink += p.data.Peek<std::string>()->size();
            },
            nullptr, text);
        routines.DoRoutine(
            [&sink](float, const engine::Any& data) { sink += data.Peek<std::string>()->size(); },
            1.0e6f, nullptr, text);
    }
    MeasureTicks(state, [&] {
        actions.Update(kFrame);
        routines.Update(kFrame);
    });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_TimersLargeDataTick)->Arg(50);

// Timed actions of 0.1 s that start their successor from their finish step: slots are reused.
struct ActionChurn {
    ActionManager manager;
    ActionManager::ActionUpdate update;
    ActionManager::ActionComplete restart;
    float sink = 0.0f;
};

void BM_ActionManagerChurn(benchmark::State& state) {
    ActionChurn churn;
    churn.update = [c = &churn](const ActionManager::UpdateParams& p) { c->sink += p.progress; };
    churn.restart = [c = &churn](engine::Any data, bool) {
        c->manager.DoTimedAction(0.1f, c->update, c->restart, std::move(data));
    };
    for (int64_t i = 0; i < state.range(0); ++i) {
        churn.manager.DoTimedAction(0.1f + 0.0001f * static_cast<float>(i), churn.update,
                                    churn.restart, static_cast<int>(i));
    }
    MeasureTicks(state, [&] { churn.manager.Update(kFrame); });
    benchmark::DoNotOptimize(churn.sink);
}
BENCHMARK(BM_ActionManagerChurn)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
