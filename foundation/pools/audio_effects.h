// Sound effect items: a start clip, then a looping cycle clip while the item plays, then an end
// clip when it is stopped gently. The item's per-frame step (its Update, switched on while it
// plays) starts the cycle clip whenever the source has fallen silent.
#pragma once
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "foundation/pools/reusable_item.h"

/// What both sound items share: the source they play on.
class ReusableAudioItem : public AReusableItem {
public:
    engine::Ref<engine::AudioSource> audioSource;

    /// The source's volume.
    float Volume() const { return audioSource->Volume(); }
    void SetVolume(float volume) { audioSource->SetVolume(volume); }

    /// Switches the per-frame step off and stops the source if it is playing.
    void StopImmediately() override;
    /// The source is playing.
    bool IsActive() const override;

protected:
    /// Plays `clip` on the source from its start with the looping flag; without a clip, stops
    /// the source if it is playing.
    void PlayOnSource(const engine::Ref<engine::AudioClip>& clip, bool loop);

    REFLECT_DERIVED(ReusableAudioItem, AReusableItem, audioSource)
};

/// Clips are chosen at random from lists.
class AudioEffect : public ReusableAudioItem {
public:
    engine::Array<engine::Ref<engine::AudioClip>> startClips;
    engine::Array<engine::Ref<engine::AudioClip>> cycleClips;
    engine::Array<engine::Ref<engine::AudioClip>> endClips;

    void Awake() override;
    void Update() override;
    void Stop() override;

protected:
    void OnPlay() override;

private:
    /// Plays a clip of `clips` chosen at random; stops the source when there is none.
    void PlayClip(const engine::Array<engine::Ref<engine::AudioClip>>& clips, bool loop);

    float _defaultVolume = 1.0f;

    REFLECT_DERIVED(AudioEffect, ReusableAudioItem, startClips, cycleClips, endClips)
};

/// The single-clip form; playing sets the volume to 1.
class DeprectedAudioEffect : public ReusableAudioItem {
public:
    engine::Ref<engine::AudioClip> startClip;
    engine::Ref<engine::AudioClip> cycleClip;
    engine::Ref<engine::AudioClip> endClip;

    void Awake() override;
    void Update() override;
    void Stop() override;

protected:
    void OnPlay() override;

    REFLECT_DERIVED(DeprectedAudioEffect, ReusableAudioItem, startClip, cycleClip, endClip)
};
