/*
 * Keeps a decibel value per parameter name in one cache and pushes each change to the direct
 * mixers and to those already loaded. Initialize first hooks the loads, then UpdateAll fills the
 * cache from the progress record, and MixerLoaded replays the cache into a mixer that arrives
 * later. Saving runs the other way, turning cached decibels back into linear values for the
 * record.
 */
#include "level/context/audio_mixer_control.h"

#include <cmath>

#include "level/context/base_game_context.h"

REFLECT_DEFINE(AudioMixerControl)

void AudioMixerControl::Initialize(const engine::Ref<BaseGameContext<>>& context) {
    _context = context;
    if (!addressableMixers.IsNull()) {
        const engine::Ref<AudioMixerControl> self(this);
        for (auto& reference : addressableMixers) {
            // A second context on the same settings waits for the load the first one started.
            reference.EnsureLoad().AddCompleted(
                [self](engine::AsyncOperationHandle<engine::AudioMixer> done) {
                    if (self) self->MixerLoaded(std::move(done));
                });
        }
    }
    UpdateAll();
}

void AudioMixerControl::UpdateAll() {
    // Auto-save must be off while the volumes are read: otherwise setting the first one would run
    // SaveAll, which writes all three from the cache and would replace stored volumes not read yet
    // with the unset default of 0 dB, about 1.
    SetAutoSave(false);
    const std::shared_ptr<BaseGameProgress> progress =
        _context ? _context->BaseGameProgressValue() : nullptr;
    for (const std::string* name : {&music, &fx, &master}) {
        const float value = progress ? progress->GetFloat(c_dataPrefix + *name, 1.0f) : 1.0f;
        SetValue(*name, value);
    }
    SetAutoSave(true);
}

void AudioMixerControl::SetAutoSave(bool value) {
    if (value == _autoSave) return;
    _autoSave = value;
    if (value) SaveAll();
}

float AudioMixerControl::ToDecibel(float linear) {
    // The scale and offset keep the logarithm finite at silence: 0 gives log10(0.0001) = -4, so
    // -80 dB, while 0.5 gives about -6.02 dB.
    return 20.0f * std::log10(linear * (1.0f - c_minValue) + c_minValue);
}

float AudioMixerControl::ToLinear(float dB) {
    // The factor is 1.0001 as the stored volumes were written with it, not 1 / 0.9999.
    return (std::pow(10.0f, dB * 0.05f) - c_minValue) * 1.0001f;
}

float AudioMixerControl::GetValue(const std::string& name) const { return ToLinear(Cached(name)); }

void AudioMixerControl::SetValue(const std::string& name, float value) {
    SetMixerValue(name, ToDecibel(value));
    if (_autoSave) SaveAll();
}

float AudioMixerControl::Cached(const std::string& name) const {
    const auto found = _cachedValues.find(name);
    return found == _cachedValues.end() ? 0.0f : found->second;
}

void AudioMixerControl::SetMixerValue(const std::string& name, float dB) {
    _cachedValues[name] = dB;
    // A mixer that does not expose the name refuses it and keeps its values.
    for (const auto& mixer : mixers)
        if (mixer) (void)mixer->SetFloat(name, dB);
    // References still loading are skipped here; they get the value from the cache once
    // MixerLoaded runs.
    for (const auto& reference : addressableMixers)
        if (reference.IsDone())
            if (const auto mixer = reference.LoadedAsset()) (void)mixer->SetFloat(name, dB);
}

void AudioMixerControl::MixerLoaded(engine::AsyncOperationHandle<engine::AudioMixer> handle) {
    const engine::Ref<engine::AudioMixer> mixer = handle.Result();
    // A load without a result leaves _isLoaded as it was.
    if (!mixer) return;
    for (const auto& [name, dB] : _cachedValues) (void)mixer->SetFloat(name, dB);
    _isLoaded = true;
}

void AudioMixerControl::SaveAll() {
    if (!_context) return;
    GameProgressData<>* file = _context->BaseGameProgress();
    const std::shared_ptr<BaseGameProgress> progress = _context->BaseGameProgressValue();
    if (!file || !progress) return;
    for (const std::string* name : {&music, &fx, &master})
        progress->SetFloat(c_dataPrefix + *name, GetValue(*name));
    file->SaveValue(file->ValueUnsafe());
}
