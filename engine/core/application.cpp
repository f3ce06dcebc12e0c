/*
 * Keeps the application and garbage-collector settings in one shared object, made on first use;
 * the getters and setters only read and write its fields.
 */
#include "engine/core/application.h"

#include "engine/core/player_loop.h"

namespace engine {
namespace {

struct Settings {
    int32_t targetFrameRate = -1;
    bool isEditor = false;
    GarbageCollector::Mode gcMode = GarbageCollector::Mode::Enabled;
};

// Back to the start values when the engine is reset.
Settings& AppSettings() {
    // Made once and never deleted, so it stays usable during static destruction. The hook assigns
    // over the object instead of replacing it, so references to it stay valid.
    static Settings* settings = [] {
        auto* made = new Settings();
        PlayerLoop::AddResetHook([] { AppSettings() = Settings(); });
        return made;
    }();
    return *settings;
}

}  // namespace

int32_t Application::TargetFrameRate() { return AppSettings().targetFrameRate; }
void Application::SetTargetFrameRate(int32_t framesPerSecond) {
    AppSettings().targetFrameRate = framesPerSecond;
}
bool Application::IsEditor() { return AppSettings().isEditor; }
void Application::SetIsEditor(bool inEditor) { AppSettings().isEditor = inEditor; }

GarbageCollector::Mode GarbageCollector::GCMode() { return AppSettings().gcMode; }
void GarbageCollector::SetGCMode(Mode mode) { AppSettings().gcMode = mode; }

}  // namespace engine
