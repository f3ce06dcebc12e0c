/*
 * Keeps the master volume and pause flag in one static state instead of in a component, so they
 * hold without any listener and outlast scene changes.
 */
#include "engine/audio/audio_listener.h"

#include "engine/math/mathf.h"

REFLECT_DEFINE(engine::AudioListener)

namespace engine {

namespace {
struct ListenerState {
    float volume = 1.0f;
    bool paused = false;
};
// Built on first use, so static initialisation order does not matter.
ListenerState& S() {
    static ListenerState state;
    return state;
}
}  // namespace

float AudioListener::Volume() { return S().volume; }
void AudioListener::SetVolume(float volume) { S().volume = Mathf::Clamp01(volume); }
bool AudioListener::Pause() { return S().paused; }
void AudioListener::SetPause(bool paused) { S().paused = paused; }

}  // namespace engine
