// The game runner: starts the engine, loads the start scene from the content folder and runs
// frames headless, printing what happens.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/runner_options.h"
#include "app/sample_behaviours.h"
#include "app/sample_boot.h"
#include "effects/liquid/liquid_simulation_component.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/content_json.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/files/files.h"
#include "engine/input/input.h"
#include "level/context/audio_mixer_control.h"
#include "level/runtime/level_importer.h"
#include "level/runtime/level_player.h"

namespace {

void PrintTree(const engine::Transform& t, int depth) {
    std::string components;
    for (engine::Component* c : t.Owner()->Components()) {
        if (c == &t) continue;
        components +=
            (components.empty() ? "" : ", ") + engine::ContentJson::DisplayName(typeid(*c));
    }
    std::printf("%*s%s [%s]\n", 2 + 2 * depth, "", t.Owner()->Name().c_str(), components.c_str());
    for (engine::Transform* child : t.ChildrenRaw()) PrintTree(*child, depth + 1);
}

}  // namespace

int main(int argc, char** argv) {
    RunnerOptions options;
    try {
        options = ParseRunnerOptions(argc, argv);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "game: %s\n%s", error.what(), RunnerUsage());
        return 2;
    }
    if (options.help) {
        std::printf("%s", RunnerUsage());
        return 0;
    }

    engine::Random::InitState(options.seed);
    if (!options.dataDir.empty()) engine::Files::SetPersistentDataPath(options.dataDir);
    LevelImporter::Register();
    engine::AssetDatabase::SetContentRoot(options.contentDir.empty() ? GAME_CONTENT_DIR
                                                                     : options.contentDir);
    std::printf("engine started: content '%s', frame time %.4f s, seed %d\n",
                engine::AssetDatabase::ContentRoot().string().c_str(), options.frameTime,
                options.seed);

    if (options.check) {
        const auto problems = engine::AssetDatabase::CheckContent();
        for (const auto& problem : problems) std::printf("content fault: %s\n", problem.c_str());
        std::printf("%zu content files checked, %zu faulty\n", engine::AssetDatabase::Keys().size(),
                    problems.size());
        engine::ResetEngine();
        return problems.empty() ? 0 : 1;
    }

    engine::Scene* scene = nullptr;
    try {
        scene = &engine::SceneLoader::LoadScene(options.scene);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "game: cannot load scene '%s': %s\n", options.scene.c_str(),
                     error.what());
        return 1;
    }
    std::printf("loaded scene '%s' (build index %d) with %d root objects:\n", scene->Name().c_str(),
                scene->BuildIndex(), scene->RootCount());
    for (const auto& root : scene->GetRootGameObjects()) PrintTree(*root->TransformRaw(), 0);

    int frames = 0;
    auto step = [&] {
        ++frames;
        for (size_t i = 0; i < options.taps.size(); ++i) {
            const RunnerTap& tap = options.taps[i];
            const auto finger = static_cast<int32_t>(i);
            if (tap.frame == frames) {
                std::printf("[frame %d] tap at (%.0f, %.0f)\n", frames, tap.x, tap.y);
                engine::InputInjector::TouchDown(finger, engine::Vector2(tap.x, tap.y));
            } else if (tap.frame + 1 == frames) {
                engine::InputInjector::TouchUp(finger);
            }
        }
        engine::PlayerLoop::Step(options.frameTime);
    };
    if (options.seconds) {
        while (engine::Time::TimeSecondsAsDouble() + 1e-9 < *options.seconds) step();
    } else {
        while (frames < options.frames) step();
    }
    for (const auto& crate : engine::Object::FindObjectsOfType<SampleCrate>()) {
        std::printf("%s: lid turned to %.1f degrees, %d sparks thrown\n", crate->Name().c_str(),
                    crate->lid->LocalEulerAngles().y, crate->Sparks());
    }
    for (const auto& player : engine::Object::FindObjectsOfType<LevelPlayer>()) {
        auto liquids = player->AllComponentsOfType<LiquidSimulationComponent::Data>();
        while (liquids.MoveNext()) {
            const auto& control = liquids.Current()->shaderControl;
            int lit = 0;
            for (const engine::Color& texel : control.ColorMap()->Texels()) lit += texel.a > 0;
            std::printf("liquid: %d particles, %d x %d colour map, %d texels lit\n",
                        control.particleManager.ParticleCount(), control.ColorMap()->Width(),
                        control.ColorMap()->Height(), lit);
        }
    }
    for (const auto& manager : engine::Object::FindObjectsOfType<UI::MenuManager>()) {
        std::string stack;
        for (const auto& menu : manager->MenuStack())
            stack += (stack.empty() ? "" : ", ") + menu->GetGameObject()->Name();
        std::printf("menu stack: %s\n", stack.empty() ? "(empty)" : stack.c_str());
    }
    engine::PlayerLoop::SendApplicationQuit();
    std::printf("ran %d frames (%.2f s of game time); quit\n", frames, engine::Time::TimeSeconds());
    for (const auto& context : engine::Object::FindObjectsOfType<SampleGameContext>()) {
        if (context->GameProgress())
            std::printf("progress kept in %s\n", context->GameProgress()->Path().string().c_str());
    }
    engine::ResetEngine();
    return 0;
}
