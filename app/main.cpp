// The game runner: starts the engine and runs frames headless, printing what happens.
#include <cstdio>
#include <stdexcept>

#include "app/runner_options.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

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
    engine::Scene& scene = engine::SceneManager::GetActiveScene();
    std::printf("engine started: scene '%s', frame time %.4f s, seed %d\n", scene.Name().c_str(),
                options.frameTime, options.seed);

    int frames = 0;
    if (options.seconds) {
        while (engine::Time::TimeSecondsAsDouble() + 1e-9 < *options.seconds) {
            engine::PlayerLoop::Step(options.frameTime);
            ++frames;
        }
    } else {
        for (; frames < options.frames; ++frames) engine::PlayerLoop::Step(options.frameTime);
    }
    engine::PlayerLoop::SendApplicationQuit();
    std::printf("ran %d frames (%.2f s of game time); quit\n", frames, engine::Time::TimeSeconds());
    engine::ResetEngine();
    return 0;
}
