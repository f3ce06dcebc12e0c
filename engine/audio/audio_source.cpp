/*
 * Moves playback clocks without producing sound. A source is in a shared tick list from
 * construction to destruction, and AudioSystem::Tick, in PostLateUpdate, passes it unscaled time
 * through Advance, which uses up any delay, moves the main clip and then the one-shots. The other
 * methods only change the state that Advance works from.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/core/player_loop.h"
#include "engine/core/tick_list.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"

REFLECT_DEFINE(engine::AudioSource)

namespace engine {

struct AudioSystem {
    static void Tick() {
        const float dt = Time::UnscaledDeltaTime();
        const bool paused = AudioListener::Pause();
        TickListOf<AudioSource>().ForEach([dt, paused](AudioSource& s) {
            // Pitch scales the delay and the one-shots too. Its sign is dropped, so -2 runs the
            // clock forwards at double speed, and 0 holds it still.
            if (s.IsLive() && (!paused || s._ignoreListenerPause))
                s.Advance(dt * std::fabs(s._pitch));
        });
    }
};

AudioSource::AudioSource() {
    TickListOf<AudioSource>().Add(this, LoopPhase::PostLateUpdate, &AudioSystem::Tick);
}

AudioSource::~AudioSource() { TickListOf<AudioSource>().Remove(this); }

void AudioSource::SetClip(const Ref<AudioClip>& clip) {
    if (clip == _clip) return;
    _clip = clip;
    // _paused is left alone, since it also holds the one-shots, which outlive the change of clip.
    _playing = false;
    _time = 0.0f;
    _delay = 0.0f;
}

void AudioSource::Play() { PlayDelayed(0.0f); }

void AudioSource::PlayDelayed(float delay) {
    if (!_clip) return;
    _playing = true;
    // This also releases one-shots that were held by Pause.
    _paused = false;
    _time = 0.0f;
    // NaN fails the comparison, so it counts as no delay, like a negative value.
    _delay = delay > 0.0f ? delay : 0.0f;
}

void AudioSource::PlayOneShot(const Ref<AudioClip>& clip, float volumeScale) {
    if (!clip) return;
    // Does not lift a pause: a one-shot added while paused waits at 0 until UnPause or Play.
    _oneShots.push_back({clip, 0.0f, volumeScale});
}

void AudioSource::Stop() {
    _playing = false;
    _paused = false;
    _time = 0.0f;
    _delay = 0.0f;
    _oneShots.clear();
}

void AudioSource::Pause() { _paused = true; }

void AudioSource::UnPause() { _paused = false; }

bool AudioSource::IsPlaying() const { return !_paused && (_playing || !_oneShots.empty()); }

void AudioSource::SetTime(float seconds) {
    const float length = _clip ? _clip->Length() : 0.0f;
    // NaN is handled first because it has no order against the bounds. Without a clip the length
    // is 0, so the time is 0.
    _time = std::isnan(seconds) ? 0.0f : Mathf::Clamp(seconds, 0.0f, length);
}

int32_t AudioSource::TimeSamples() const {
    return _clip ? static_cast<int32_t>(std::floor(static_cast<double>(_time) * _clip->Frequency()))
                 : 0;
}

void AudioSource::SetVolume(float volume) { _volume = Mathf::Clamp01(volume); }

void AudioSource::SetPitch(float pitch) { _pitch = Mathf::Clamp(pitch, -3.0f, 3.0f); }

void AudioSource::EngineEnable() {
    Behaviour::EngineEnable();
    if (_playOnAwake) Play();
}

void AudioSource::EngineDisable() {
    Stop();
    Behaviour::EngineDisable();
}

void AudioSource::Advance(float seconds) {
    if (_paused) return;
    if (_playing && _clip) {
        float step = seconds;
        if (_delay > 0.0f) {
            // With 0.03 s of delay left and a step of 0.05, the wait takes 0.03 and the clip gets
            // 0.02, so its start is not put off to the next frame.
            const float waited = std::min(_delay, step);
            _delay -= waited;
            step -= waited;
        }
        _time += step;
        const float length = _clip->Length();
        if (_time >= length) {
            if (_loop && length > 0.0f) {
                // Keeps the overshoot, even past several rounds: 5.2 s in a 2 s clip becomes 1.2.
                // A length of 0 is kept out above, as fmod would give NaN.
                _time = std::fmod(_time, length);
            } else {
                _playing = false;
                _time = 0.0f;
            }
        }
    } else {
        // Reached when the clip is gone during play, so IsPlaying does not stay true for it.
        _playing = false;
    }
    // One-shots take the full step, as the main clip's delay does not hold them.
    for (auto& voice : _oneShots) voice.time += seconds;
    std::erase_if(_oneShots, [](const Voice& v) { return !v.clip || v.time >= v.clip->Length(); });
}

}  // namespace engine
