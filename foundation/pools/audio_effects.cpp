#include "foundation/pools/audio_effects.h"

#include "engine/core/random.h"

namespace {

void PlayOn(engine::AudioSource& source, const engine::Ref<engine::AudioClip>& clip, bool loop) {
    if (!clip) {
        if (source.IsPlaying()) source.Stop();
        return;
    }
    source.SetClip(clip);
    source.SetLoop(loop);
    source.Play();
}

// Both audio items end a run at once the same way.
void StopAtOnce(AReusableItem& item, engine::AudioSource& source) {
    item.SetEnabled(false);
    if (source.IsPlaying()) source.Stop();
}

}  // namespace

void AudioEffect::Awake() {
    SetEnabled(false);
    _defaultVolume = audioSource->Volume();
}

void AudioEffect::OnPlay() {
    SetEnabled(true);
    audioSource->SetVolume(_defaultVolume);
    PlayClip(startClips, false);
}

void AudioEffect::Update() {
    if (!cycleClips.IsNull() && !audioSource->IsPlaying()) PlayClip(cycleClips, true);
}

void AudioEffect::Stop() {
    SetEnabled(false);
    PlayClip(endClips, false);
}

void AudioEffect::StopImmediately() { StopAtOnce(*this, *audioSource); }

bool AudioEffect::IsActive() const { return audioSource->IsPlaying(); }

void AudioEffect::PlayClip(const engine::Array<engine::Ref<engine::AudioClip>>& clips, bool loop) {
    const int32_t count = clips.LengthOrZero();
    PlayOn(*audioSource,
           count > 0 ? clips[engine::Random::Range(0, count)] : engine::Ref<engine::AudioClip>(),
           loop);
}

void DeprectedAudioEffect::Awake() { SetEnabled(false); }

void DeprectedAudioEffect::OnPlay() {
    SetEnabled(true);
    audioSource->SetVolume(1.0f);
    PlayClip(startClip, false);
}

void DeprectedAudioEffect::Update() {
    if (cycleClip && !audioSource->IsPlaying()) PlayClip(cycleClip, true);
}

void DeprectedAudioEffect::Stop() {
    SetEnabled(false);
    PlayClip(endClip, false);
}

void DeprectedAudioEffect::StopImmediately() { StopAtOnce(*this, *audioSource); }

bool DeprectedAudioEffect::IsActive() const { return audioSource->IsPlaying(); }

void DeprectedAudioEffect::PlayClip(const engine::Ref<engine::AudioClip>& clip, bool loop) {
    PlayOn(*audioSource, clip, loop);
}
