// The game runner: starts the engine, loads the start scene from the content folder and runs
// frames headless, printing what happens. A run has three phases: the boot (engine, content,
// start scene, save file), the run (frames and taps) and the report (what the scene ended as,
// and whether the progress was kept). A boot that cannot make or write its save file ends the
// run with exit code 1.
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/cargo_sample.h"
#include "app/idle_sample.h"
#include "app/runner_options.h"
#include "app/sample_behaviours.h"
#include "app/sample_boot.h"
#include "app/shell_sample.h"
#include "app/street_sample.h"
#include "debug/menu/debug_menu.h"
#include "debug/menu/debug_settings.h"
#include "effects/liquid/liquid_simulation_component.h"
#include "effects/meshes/polygon_calculator.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/content_json.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/text_format.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/files/files.h"
#include "engine/input/input.h"
#include "engine/sdk/simulated_services.h"
#include "idle/navigation/nav_mesh_component.h"
#include "level/components/platform_components.h"
#include "level/context/audio_mixer_control.h"
#include "level/runtime/level_player.h"
#include "modules/platformer/camera2d.h"
#include "modules/platformer/camera_zones.h"
#include "modules/platformer/character2d.h"
#include "modules/runner/runner_controller.h"
#include "modules/war/war_character.h"
#include "shell/context/game_context.h"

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

/// The first save fault of the scene's contexts, with the save file's path; empty when none.
std::string SaveFault() {
    for (const auto& context : engine::Object::FindObjectsOfType<SampleGameContext>()) {
        if (context->SaveFault().empty()) continue;
        const auto* save = context->GameProgress();
        return (save ? save->Path().string() + ": " : std::string()) + context->SaveFault();
    }
    return {};
}

/// Says why the progress cannot be kept; the exit code of such a run.
int SaveFailed(const std::string& fault) {
    std::fprintf(stderr, "game: progress cannot be kept: %s\n", fault.c_str());
    return 1;
}

/// Sets up the engine as the options say; false (with the reason said) when the services
/// scenario cannot be read.
bool StartEngine(const RunnerOptions& options) {
    engine::Random::InitState(options.seed);
    DebugSettings::SetEnabled(options.debug);
    if (!options.dataDir.empty()) engine::Files::SetPersistentDataPath(options.dataDir);
    if (options.utc) {
        engine::Time::SetUtcNow(
            std::chrono::system_clock::time_point(std::chrono::seconds(*options.utc)));
        engine::Time::SetUtcOffset(std::chrono::seconds(0));
    }
    engine::AssetDatabase::SetContentRoot(options.contentDir.empty() ? GAME_CONTENT_DIR
                                                                     : options.contentDir);
    std::printf("engine started: content '%s', frame time %.4f s, seed %d\n",
                engine::AssetDatabase::ContentRoot().string().c_str(), options.frameTime,
                options.seed);
    if (options.services.empty()) return true;
    try {
        engine::sdk::SimulatedServices::Apply(
            *engine::sdk::ServiceScenario::ReadFile(options.services));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "game: cannot read the services scenario: %s\n", error.what());
        return false;
    }
    std::printf("outside services answer by '%s'\n", options.services.c_str());
    return true;
}

/// Loads every content file and prints the faults; the exit code.
int CheckContent() {
    const auto problems = engine::AssetDatabase::CheckContent();
    for (const auto& problem : problems) std::printf("content fault: %s\n", problem.c_str());
    std::printf("%zu content files checked, %zu faulty\n", engine::AssetDatabase::Keys().size(),
                problems.size());
    return problems.empty() ? 0 : 1;
}

/// Loads the start scene, prints its objects and starts the level the options name; false (with
/// the reason said) when either cannot be done.
bool Boot(const RunnerOptions& options) {
    engine::Scene* scene = nullptr;
    try {
        scene = &engine::SceneLoader::LoadScene(options.scene);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "game: cannot load scene '%s': %s\n", options.scene.c_str(),
                     error.what());
        return false;
    }
    std::printf("loaded scene '%s' (build index %d) with %d root objects:\n", scene->Name().c_str(),
                scene->BuildIndex(), scene->RootCount());
    for (const auto& root : scene->GetRootGameObjects()) PrintTree(*root->TransformRaw(), 0);
    WatchIntro();
    WatchShellFlow();
    // A scene that takes over later (after an intro) is watched as the start scene is.
    engine::SceneManager::SceneLoaded() += [](engine::Scene* loaded, engine::LoadSceneMode) {
        Say(engine::Format("scene '{0}' (build index {1}) took over", loaded->Name(),
                           loaded->BuildIndex()));
        WatchShellFlow();
    };
    WatchCargoHouses();
    return options.level.empty() || StartShellLevel(options.level);
}

/// Game time an autoplay run without a limit of its own may take at most.
constexpr double kAutoplaySeconds = 600.0;

/// Runs one frame, putting down and lifting the fingers of the taps due in it (and the scripted
/// player's, when it plays).
void StepFrame(const RunnerOptions& options, int frame, Autoplay* autoplay) {
    if (autoplay) autoplay->BeforeFrame();
    for (size_t i = 0; i < options.taps.size(); ++i) {
        const RunnerTap& tap = options.taps[i];
        const auto finger = static_cast<int32_t>(i);
        if (tap.frame == frame) {
            std::printf("[frame %d] tap at (%.0f, %.0f)\n", frame, tap.x, tap.y);
            engine::InputInjector::TouchDown(finger, engine::Vector2(tap.x, tap.y));
        } else if (tap.frame + 1 == frame) {
            engine::InputInjector::TouchUp(finger);
        }
    }
    engine::PlayerLoop::Step(options.frameTime);
}

/// Runs the frames the options ask for, or until the scripted player is done; stops early, with
/// the fault in `fault`, once the save file is known not to work. The number of frames run.
int Run(const RunnerOptions& options, std::string& fault, Autoplay* autoplay) {
    int frames = 0;
    const auto more = [&] {
        if (autoplay && autoplay->Finished()) return false;
        if (autoplay && !options.limited)
            return engine::Time::TimeSecondsAsDouble() + 1e-9 < kAutoplaySeconds;
        if (options.seconds) return engine::Time::TimeSecondsAsDouble() + 1e-9 < *options.seconds;
        return frames < options.frames;
    };
    while (fault.empty() && more()) {
        StepFrame(options, ++frames, autoplay);
        fault = SaveFault();
    }
    return frames;
}

/// Prints, when the scene holds war units, how many of each team stand (with every unit's hit
/// points, in the order the units were made) and which team, if one, stands alone.
void ReportWar() {
    struct Team {
        int standing = 0;
        std::vector<float> health;
    };
    std::map<int32_t, Team> teams;
    for (const auto& unit : engine::Object::FindObjectsOfType<War::Character>()) {
        Team& team = teams[unit->Team()];
        team.standing += unit->IsAlive() ? 1 : 0;
        team.health.push_back(unit->health.Current());
    }
    if (teams.empty()) return;
    int standingTeams = 0;
    int32_t last = 0;
    for (const auto& [number, team] : teams) {
        std::string health;
        for (const float h : team.health)
            health += (health.empty() ? "" : ", ") + engine::Format("{0}", h);
        std::printf("war: team %d has %d of %zu units standing (hit points %s)\n", number,
                    team.standing, team.health.size(), health.c_str());
        if (team.standing > 0) {
            ++standingTeams;
            last = number;
        }
    }
    if (standingTeams == 1)
        std::printf("war: team %d stands alone\n", last);
    else
        std::printf("war: %s\n", standingTeams == 0 ? "no team stands" : "the battle goes on");
}

/// Prints each platformer character of the scene: its team, where it is and its hit points, or
/// that it is down.
void ReportPlatformer() {
    for (const auto& character : engine::Object::FindObjectsOfType<Character2D>()) {
        const engine::Vector3 at = character->Position();
        if (character->Alive())
            std::printf("platformer: %s of team %d at (%.2f, %.2f), %g of %g hit points\n",
                        character->Name().c_str(), character->Team(), at.x, at.y,
                        character->Health(), character->MaxHealth());
        else
            std::printf("platformer: %s of team %d is down at (%.2f, %.2f)\n",
                        character->Name().c_str(), character->Team(), at.x, at.y);
    }
}

/// Prints what the scene ended as, quits the application and says where the progress was
/// kept; the exit code (1 when a save file was written but does not hold the last record).
int Report(int frames, const Autoplay* autoplay) {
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
        auto platforms = player->AllComponentsOfType<PlatformComponentData>();
        while (platforms.MoveNext()) {
            const auto skin =
                std::dynamic_pointer_cast<PolygonInstance>(platforms.Current()->Renderer());
            if (!skin) continue;
            std::string vertices;
            for (const auto& filter : skin->meshFilters)
                vertices += (vertices.empty() ? "" : " + ") +
                            std::to_string(filter->SharedMesh()->VertexCount());
            const int32_t sections = skin->meshFilters.LengthOrZero();
            std::printf("polygon skin of '%s': %d section%s, %s vertices\n",
                        skin->Transform()->GetGameObject()->Name().c_str(), sections,
                        sections == 1 ? "" : "s", vertices.c_str());
        }
        auto meshes = player->AllComponentsOfType<NavMeshComponent::Data>();
        while (meshes.MoveNext()) {
            const NavMeshComponent::Data& mesh = *meshes.Current();
            if (!mesh.Instance().Valid()) {
                std::printf("navigation mesh: not placed\n");
                continue;
            }
            const engine::Bounds& box = mesh.BakedData()->SourceBounds();
            std::printf("navigation mesh: placed, baked within %s to %s\n",
                        box.Min().ToString().c_str(), box.Max().ToString().c_str());
        }
        auto zones = player->AllComponentsOfType<Camera2DComponent::BaseData>();
        int zoneCount = 0, activeZones = 0;
        for (; zones.MoveNext(); ++zoneCount) activeZones += zones.Current()->IsActive() ? 1 : 0;
        if (zoneCount > 0) std::printf("camera zones: %d of %d active\n", activeZones, zoneCount);
        ReportIdleYard(*player);
        ReportCargoHouse(*player);
        ReportStreet(*player);
    }
    for (const auto& camera : engine::Object::FindObjectsOfType<Platformer::Side2DCamera>()) {
        std::printf("side camera: rig at %s, target at %s, %d settings records\n",
                    camera->GetTransform()->Position().ToString().c_str(),
                    camera->TargetPosition().ToString().c_str(), camera->DataList().Count());
    }
    ReportWar();
    for (const auto& runner : engine::Object::FindObjectsOfType<RunnerController>()) {
        std::printf("runner: piece %d at %.2f of it, %.2f off the centre line, at %s\n",
                    runner->RoadPieceIndex(), runner->RoadPiecePercentage(), runner->SideOffset(),
                    runner->GetTransform()->Position().ToString().c_str());
    }
    ReportPlatformer();
    for (const auto& menu : engine::Object::FindObjectsOfType<DebugMenu>())
        std::printf("debug menu: made, %s\n", menu->IsMenuOpened() ? "open" : "closed");
    for (const auto& manager : engine::Object::FindObjectsOfType<UI::MenuManager>()) {
        std::string stack;
        for (const auto& menu : manager->MenuStack())
            stack += (stack.empty() ? "" : ", ") + menu->GetGameObject()->Name();
        std::printf("menu stack: %s\n", stack.empty() ? "(empty)" : stack.c_str());
    }
    for (const auto& context : engine::Object::FindObjectsOfType<AGameContext>()) {
        if (const auto progress = context->GameProgressValue())
            std::printf("shell progress: total score %g\n", progress->TotalScore());
    }
    if (autoplay) autoplay->Report();
    engine::PlayerLoop::SendApplicationQuit();
    std::printf("ran %d frames (%.2f s of game time); quit\n", frames, engine::Time::TimeSeconds());
    for (const auto& line : engine::sdk::CallLog::Lines())
        std::printf("service: %s\n", line.c_str());
    for (const auto& context : engine::Object::FindObjectsOfType<SampleGameContext>()) {
        const auto* save = context->GameProgress();
        if (!save || !engine::Files::Exists(save->Path())) continue;  // nothing was saved
        if (!context->ProgressKept())
            return SaveFailed(save->Path().string() + ": the file does not hold the last record");
        std::printf("progress kept in %s\n", save->Path().string().c_str());
    }
    return 0;
}

int RunGame(const RunnerOptions& options) {
    if (!StartEngine(options)) return 1;
    if (options.check) return CheckContent();
    if (!Boot(options)) return 1;
    std::string fault = SaveFault();
    std::unique_ptr<Autoplay> autoplay;
    if (options.autoplay) autoplay = std::make_unique<Autoplay>();
    const int frames = Run(options, fault, autoplay.get());
    if (!fault.empty()) return SaveFailed(fault);
    return Report(frames, autoplay.get());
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
    const int exitCode = RunGame(options);
    engine::ResetEngine();
    return exitCode;
}
