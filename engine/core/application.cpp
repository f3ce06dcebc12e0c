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
Settings& S() {
    static Settings* settings = [] {
        auto* made = new Settings();
        PlayerLoop::AddResetHook([] { S() = Settings(); });
        return made;
    }();
    return *settings;
}

}  // namespace

int32_t Application::TargetFrameRate() { return S().targetFrameRate; }
void Application::SetTargetFrameRate(int32_t framesPerSecond) {
    S().targetFrameRate = framesPerSecond;
}
bool Application::IsEditor() { return S().isEditor; }
void Application::SetIsEditor(bool inEditor) { S().isEditor = inEditor; }

GarbageCollector::Mode GarbageCollector::GCMode() { return S().gcMode; }
void GarbageCollector::SetGCMode(Mode mode) { S().gcMode = mode; }

}  // namespace engine
