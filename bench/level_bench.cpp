// Loading and starting a level of many component records: time and heap allocations per record
// (allocations counted by replacing the global allocation functions of this program).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "level/runtime/base_component.h"
#include "level/runtime/component_definitions.h"
#include "level/runtime/level.h"
#include "level/runtime/level_player.h"

namespace {

// A typical small component: a few settings and one outgoing link, nothing placed in the scene.
class BenchTimer : public ComponentDefinition<BenchTimer> {
public:
    class Data : public BaseComponent {
    public:
        float interval = 1.0f;
        int32_t repeats = 3;
        std::string label;

        void Start(const InitArgs& initData) override { _started = initData.id; }
        std::shared_ptr<LogicConnections> Connections() const override { return _connections; }

        LEVEL_COMPONENT(BenchTimer, BaseComponent, interval, repeats, label,
                        SERIALIZED(_connections))

    private:
        std::shared_ptr<LogicConnections> _connections = std::make_shared<LogicConnections>();
        int32_t _started = -1;
    };
};

engine::Ref<Level> MakeLevel(int32_t records) {
    engine::Ref<Level> level = engine::Object::Create<Level>();
    level->SetName("bench level");
    auto map = std::make_shared<Piece::LevelComponentMap>();
    for (int32_t key = 0; key < records; ++key) {
        auto timer = std::make_shared<BenchTimer::Data>();
        timer->position = {static_cast<float>(key), 0.0f, 0.0f};
        timer->label = "timer " + std::to_string(key);
        timer->Connections()->AddConnection({0, 0, (key + 1) % records});
        map->SetElementAt(key, LevelComponentData::Write(ComponentDefinitions::Get<BenchTimer>(),
                                                         timer->Boxed()));
    }
    level->SetComponents(map);
    return level;
}

// One iteration: a new player loads the level (every record read and loaded), and the frame
// that follows starts every component; the player is destroyed outside the timing.
void BM_LoadAndStartLevel(benchmark::State& state) {
    engine::TestWorld world;
    const auto records = static_cast<int32_t>(state.range(0));
    const engine::Ref<Level> level = MakeLevel(records);
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = alloc_counter::AllocationCount();
        engine::Ref<LevelPlayer> player =
            engine::GameObject::Create("player")->AddComponent<LevelPlayer>();
        if (!player->LoadLevel(level, nullptr, true, nullptr))
            state.SkipWithError("the load was refused");
        world.Step();
        if (player->AllComponents().Count() != records)
            state.SkipWithError("the level did not start");
        allocations += alloc_counter::AllocationCount() - before;
        state.PauseTiming();
        player->DestroyLevel();
        world.Step();
        state.ResumeTiming();
    }
    const double perRecord = static_cast<double>(state.iterations()) * records;
    state.counters["allocs_per_record"] =
        benchmark::Counter(static_cast<double>(allocations) / perRecord);
    state.counters["records"] = benchmark::Counter(perRecord, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadAndStartLevel)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

LEVEL_COMPONENT_DEFINE(BenchTimer)
