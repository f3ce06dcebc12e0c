// AudioListener: the ears of the scene. Its volume and pause are global, as there is one pair
// of ears: pausing stops every source's clock except those that ignore the listener's pause.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"

namespace engine {

class AudioListener : public Behaviour {
public:
    /// The master volume, 0 to 1 (values outside are clamped); 1 at start.
    static float Volume();
    static void SetVolume(float volume);
    /// Whether playback clocks stand still; false at start.
    static bool Pause();
    static void SetPause(bool paused);

    REFLECT_DERIVED(AudioListener, Behaviour)
};

}  // namespace engine
