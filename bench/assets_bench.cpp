// Instantiating an object template of 50 objects (a root with 7 branches of 7 objects), each with
// a registered behaviour whose fields refer to objects of the same template: 1,000 instances per
// run, so the time per iteration is the time per instance (copying, remapping and waking; each
// instance is destroyed again outside the timing).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/assets/instantiate.h"
#include "engine/core/behaviour.h"
#include "engine/core/player_loop.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"

namespace {

class BenchPart : public engine::Behaviour {
public:
    float speed = 0;
    std::string label;
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::Transform> sibling;
    REFLECT_DERIVED(BenchPart, engine::Behaviour, speed, label, root, sibling)
};

nlohmann::json Part(const std::string& label, const std::string& sibling) {
    return {{"$type", "BenchPart"},
            {"speed", 1.5},
            {"label", label},
            {"root", {{"$object", ""}}},
            {"sibling", {{"$object", sibling}}}};
}

// Writes the template under a fresh folder and makes it the content folder.
std::filesystem::path WriteTemplate() {
    const auto folder = std::filesystem::temp_directory_path() / "bench_assets_content";
    std::filesystem::create_directories(folder);
    nlohmann::json root = {
        {"$type", "Template"}, {"name", "Root"}, {"children", nlohmann::json::array()}};
    root["components"] = nlohmann::json::array({Part("root", "Branch0")});
    for (int b = 0; b < 7; ++b) {
        const std::string name = "Branch" + std::to_string(b);
        nlohmann::json branch = {
            {"name", name}, {"position", {b, 0, 0}}, {"children", nlohmann::json::array()}};
        branch["components"] = nlohmann::json::array({Part(name, name + "/Leaf0")});
        for (int l = 0; l < 6; ++l) {
            const std::string leaf = "Leaf" + std::to_string(l);
            branch["children"].push_back(
                {{"name", leaf},
                 {"position", {0, l, 0}},
                 {"components", nlohmann::json::array({Part(leaf, name)})}});
        }
        root["children"].push_back(branch);
    }
    std::ofstream(folder / "bench_template.json") << root.dump();
    engine::AssetDatabase::SetContentRoot(folder);
    return folder;
}

void BM_InstantiateTemplateOf50Objects(benchmark::State& state) {
    engine::ResetEngine();
    engine::TypeOf<BenchPart>();
    const auto folder = WriteTemplate();
    const auto prototype = engine::AssetDatabase::Load<engine::GameObject>("bench_template");
    for (auto _ : state) {
        auto copy = engine::Instantiate(prototype);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        engine::Object::DestroyImmediate(copy);
        state.ResumeTiming();
    }
    state.counters["objects"] = 50;
    engine::ResetEngine();
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_InstantiateTemplateOf50Objects)->Iterations(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

REFLECT_DEFINE(BenchPart)
