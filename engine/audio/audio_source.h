// AudioSource: plays clips on a playback clock. Each frame after LateUpdate a playing source's
// clock advances by the unscaled frame time times |pitch| (sound does not follow the game's time
// scale); a clip that is not looping stops when the clock reaches its length, a looping one
// wraps around. One-shots play beside the main clip on clocks of their own. Nothing is heard:
// the clock is what game code and tests read.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    const Ref<AudioClip>& Clip() const { return _clip; }
    /// Setting another clip stops what the source plays of the old one (one-shots go on).
    void SetClip(const Ref<AudioClip>& clip);

    /// Plays the clip from its start (also when it plays already); nothing without a clip.
    void Play();
    /// Play after `delay` seconds of the playback clock.
    void PlayDelayed(float delay);
    /// Plays `clip` once beside the main clip, at `volumeScale` of the volume; the main clip
    /// and `Clip()` are untouched. Nothing for a none clip.
    void PlayOneShot(const Ref<AudioClip>& clip, float volumeScale = 1.0f);
    /// Stops the main clip (back to time 0) and every one-shot.
    void Stop();
    /// Holds the clocks where they are; IsPlaying is false meanwhile.
    void Pause();
    /// Lets paused clocks run again.
    void UnPause();

    /// Whether the main clip or a one-shot plays (a delayed Play counts from the call).
    bool IsPlaying() const;
    /// Seconds into the main clip.
    float Time() const { return _time; }
    /// Seeks within the clip; the time is kept within [0, length].
    void SetTime(float seconds);
    /// Samples into the main clip (time times the clip's frequency).
    int32_t TimeSamples() const;

    bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    /// 0 to 1; values outside are clamped.
    float Volume() const { return _volume; }
    void SetVolume(float volume);
    /// -3 to 3; values outside are clamped.
    float Pitch() const { return _pitch; }
    void SetPitch(float pitch);
    /// A muted source keeps playing silently.
    bool Mute() const { return _mute; }
    void SetMute(bool mute) { _mute = mute; }
    /// Whether the clip plays each time the source becomes enabled (true at first).
    bool PlayOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool play) { _playOnAwake = play; }
    /// Whether the source plays on while the listener is paused.
    bool IgnoreListenerPause() const { return _ignoreListenerPause; }
    void SetIgnoreListenerPause(bool ignore) { _ignoreListenerPause = ignore; }
    const Ref<AudioMixerGroup>& OutputAudioMixerGroup() const { return _output; }
    void SetOutputAudioMixerGroup(const Ref<AudioMixerGroup>& group) { _output = group; }

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend struct AudioSystem;
    struct Voice {
        Ref<AudioClip> clip;
        float time = 0.0f;
        float volumeScale = 1.0f;
    };
    /// Advances the clocks by `seconds` of playback time.
    void Advance(float seconds);

    Ref<AudioClip> _clip;
    Ref<AudioMixerGroup> _output;
    std::vector<Voice> _oneShots;
    float _time = 0.0f;
    float _delay = 0.0f;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _playing = false;
    bool _paused = false;
    bool _loop = false;
    bool _mute = false;
    bool _playOnAwake = true;
    bool _ignoreListenerPause = false;

    REFLECT_DERIVED(AudioSource, Behaviour, SERIALIZED(_clip), SERIALIZED(_output),
                    SERIALIZED(_volume), SERIALIZED(_pitch), SERIALIZED(_loop), SERIALIZED(_mute),
                    SERIALIZED(_playOnAwake), SERIALIZED(_ignoreListenerPause))
};

}  // namespace engine
