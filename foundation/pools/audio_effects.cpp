/*
 * Moves an audio source through start, cycle and end clips. Being enabled is what lets Update
 * begin the cycle, while being active is read from the source, so a gently stopped item stays
 * active until its end clip is over.
 */
#include "foundation/pools/audio_effects.h"

#include "engine/core/random.h"

REFLECT_DEFINE(ReusableAudioItem)
REFLECT_DEFINE(AudioEffect)
REFLECT_DEFINE(DeprectedAudioEffect)

void ReusableAudioItem::StopImmediately() {
    SetEnabled(false);
    if (audioSource->IsPlaying()) audioSource->Stop();
}

bool ReusableAudioItem::IsActive() const { return audioSource->IsPlaying(); }

void ReusableAudioItem::PlayOnSource(const engine::Ref<engine::AudioClip>& clip, bool loop) {
    if (!clip) {
        if (audioSource->IsPlaying()) audioSource->Stop();
        return;
    }
    audioSource->SetClip(clip);
    audioSource->SetLoop(loop);
    audioSource->Play();
}

void AudioEffect::Awake() {
    SetEnabled(false);
    // Remembered so that OnPlay can undo a volume set during an earlier play.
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
    // Disabled first, or Update would start the cycle again once the end clip falls silent.
    SetEnabled(false);
    PlayClip(endClips, false);
}

void AudioEffect::PlayClip(const engine::Array<engine::Ref<engine::AudioClip>>& clips, bool loop) {
    // A null array counts as empty; the empty reference then makes PlayOnSource stop the source.
    const int32_t count = clips.LengthOrZero();
    PlayOnSource(
        count > 0 ? clips[engine::Random::Range(0, count)] : engine::Ref<engine::AudioClip>(),
        loop);
}

void DeprectedAudioEffect::Awake() { SetEnabled(false); }

void DeprectedAudioEffect::OnPlay() {
    SetEnabled(true);
    audioSource->SetVolume(1.0f);
    PlayOnSource(startClip, false);
}

void DeprectedAudioEffect::Update() {
    if (cycleClip && !audioSource->IsPlaying()) PlayOnSource(cycleClip, true);
}

void DeprectedAudioEffect::Stop() {
    SetEnabled(false);
    PlayOnSource(endClip, false);
}
