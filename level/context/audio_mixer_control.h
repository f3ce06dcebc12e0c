// The audio volume settings: the music, effects and master volumes as linear values from 0 to 1,
// kept as decibel values of exposed mixer parameters and saved in the progress record under
// "audio:" followed by the parameter's name. Mixers are referenced directly or loaded when the
// context starts; a mixer loaded later receives every value set before.
#pragma once
#include <map>
#include <string>

#include "engine/assets/asset_reference.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/array.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "level/context/base_game_context_fwd.h"

class AudioMixerControl : public engine::Object {
public:
    /// The least linear volume that the decibel conversion distinguishes from silence.
    static constexpr float c_minValue = 0.0001f;
    /// The progress keys' prefix.
    static constexpr const char* c_dataPrefix = "audio:";

    /// Mixers referenced directly.
    engine::Array<engine::Ref<engine::AudioMixer>> mixers = nullptr;
    /// Mixers loaded when the context starts.
    engine::Array<engine::AssetReferenceTyped<engine::AudioMixer>> addressableMixers = nullptr;
    /// Names of the exposed parameters.
    std::string music = "Music";
    std::string fx = "FX";
    std::string master = "Master";

    /// Keeps `context`, starts loading the mixers of addressableMixers and applies the saved
    /// volumes.
    void Initialize(const engine::Ref<BaseGameContext<>>& context);
    /// Reads each volume from the progress record (1 when absent) and applies it, then saves
    /// all once.
    void UpdateAll();

    float Music() const { return GetValue(music); }
    void SetMusic(float value) { SetValue(music, value); }
    float FX() const { return GetValue(fx); }
    void SetFX(float value) { SetValue(fx, value); }
    float Master() const { return GetValue(master); }
    void SetMaster(float value) { SetValue(master, value); }

    /// The decibel values as set; setting them never saves.
    float MusicRaw() const { return Cached(music); }
    void SetMusicRaw(float dB) { SetMixerValue(music, dB); }
    float FXRaw() const { return Cached(fx); }
    void SetFXRaw(float dB) { SetMixerValue(fx, dB); }
    float MasterRaw() const { return Cached(master); }
    void SetMasterRaw(float dB) { SetMixerValue(master, dB); }

    /// Whether each volume change is saved at once; switching it on saves all.
    bool AutoSave() const { return _autoSave; }
    void SetAutoSave(bool value);
    /// Whether a loaded mixer has received the values.
    bool IsLoaded() const { return _isLoaded; }

    /// The linear volume of parameter `name`: from its decibel value, 0 dB when never set.
    float GetValue(const std::string& name) const;
    /// Sets parameter `name` to the linear volume `value` (0 gives -80 dB, 1 gives 0 dB) and,
    /// with AutoSave, saves all.
    void SetValue(const std::string& name, float value);

    static float ToDecibel(float linear);
    static float ToLinear(float dB);

private:
    float Cached(const std::string& name) const;
    void SetMixerValue(const std::string& name, float dB);
    void MixerLoaded(engine::AsyncOperationHandle<engine::AudioMixer> handle);
    /// Writes the three volumes into the progress record and asks the save file to save it;
    /// nothing without a context to save into.
    void SaveAll();

    bool _isLoaded = false;
    std::map<std::string, float> _cachedValues;
    engine::Ref<BaseGameContext<>> _context;
    bool _autoSave = true;

    REFLECT_DERIVED(AudioMixerControl, engine::Object, mixers, addressableMixers, music, fx, master)
};
