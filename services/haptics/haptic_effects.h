// Haptic feedback played like any other effect item. BasicHapticEffectReusable plays one preset;
// AdvancedHapticEffectReusable plays a preset, a continuous vibration, a transient vibration or
// an authored pattern. The haptics package plays each call once, so the game repeats transient
// vibrations itself (TransientVibrationModule, one per scene, every 0.1 s of unscaled time) and
// continuous ones (a manager shared by every advanced item, at most every 0.11 s of physics
// time). Neither item ever reports itself active, so a pool may hand it out again at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/dictionary.h"
#include "engine/reflect/reflect.h"
#include "engine/sdk/device.h"
#include "foundation/pools/reusable_item.h"

class BasicHapticEffectReusable : public AReusableItem {
public:
    engine::sdk::HapticPreset hapticType = engine::sdk::HapticPreset::Selection;

    void Stop() override {}
    /// Stops every haptic effect.
    void StopImmediately() override;
    bool IsActive() const override { return false; }

protected:
    /// Plays the preset.
    void OnPlay() override;

    REFLECT_DERIVED(BasicHapticEffectReusable, AReusableItem, hapticType)
};

class AdvancedHapticEffectReusable : public AReusableItem {
public:
    enum class HapticType : int32_t { Preset = 0, Continuous = 1, Transient = 2, Advanced = 3 };
    REFLECT_MEMBER_ENUM(HapticType, Preset, Continuous, Transient, Advanced)

    /// What the item plays on one platform.
    struct VibrationType {
        HapticType hapticType = HapticType::Preset;
        float intensity = 1.0f;  // 0 to 1
        float sharpness = 1.0f;  // 0 to 1
        float duration = 0.0f;   // seconds
        /// Played where the authored pattern cannot play.
        engine::sdk::HapticPreset fallbackOld = engine::sdk::HapticPreset::None;
        engine::sdk::HapticPreset presetHapticType = engine::sdk::HapticPreset::Selection;
        /// The authored pattern, in the platform's haptic-pattern text format.
        std::string AHAP;

        REFLECT_STRUCT(AdvancedHapticEffectReusable::VibrationType, hapticType, intensity,
                       sharpness, duration, fallbackOld, presetHapticType, AHAP)
    };

    /// The package's own continuous vibration (started on iOS only, so on this build nothing
    /// raises its count and its Stop has no effect).
    struct ContinuousEffectManager {
        int32_t _parallelPlayCount = 0;
        float _vibrationEndTime = 0.0f;  // real time

        bool IsPlaying() const;
        /// Lowers the count; the last one stops the package's continuous vibration when it
        /// still runs.
        void Stop();
    };

    /// Continuous vibrations as repeated presets: each preset kind until its end time.
    class ContinuousAndroidEffectManager {
    public:
        static constexpr float delay = 0.11f;

        /// The end time (real time since start-up) of each preset kind playing.
        engine::Dictionary<engine::sdk::HapticPreset, float> vibrates;

        /// Plays `kind` for `duration` more seconds (extending its end time when it plays).
        void Play(float duration, engine::sdk::HapticPreset kind);
        /// Drops the kinds that ended; while some still play, plays the first one's preset, at
        /// most once per `delay` of physics time.
        void Update();
        /// Ends every continuous vibration.
        void Stop() { vibrates.Clear(); }

    private:
        std::vector<engine::sdk::HapticPreset> _toDelete;
        float _lastVibrationTime = 0.0f;
    };

    VibrationType IOSVibrationType;
    /// What this build plays.
    VibrationType AndroidVibrationType;

    /// Shared by every advanced item for the whole run (an engine reset starts them afresh).
    static ContinuousEffectManager& s_continuousEffectManager();
    static ContinuousAndroidEffectManager& s_continuousAndroidEffectManager();

    /// Continuous: this item's continuous stop; transient: its entry leaves the module.
    void Stop() override;
    /// As Stop, but a preset or pattern stops every haptic effect.
    void StopImmediately() override;
    bool IsActive() const override { return false; }
    bool ContinuousStarted() const { return _continuousStarted; }

    /// Updates the shared continuous manager.
    void Update() override;
    /// The continuous stop.
    void OnDisable() override;

protected:
    void OnPlay() override;

private:
    /// Ends this item's continuous or transient vibration; false for the other kinds.
    [[nodiscard]] bool StopOwnVibration();
    /// When this item started a continuous vibration: every continuous vibration ends.
    void StopContinuous();

    bool _continuousStarted = false;

    REFLECT_DERIVED(AdvancedHapticEffectReusable, AReusableItem, IOSVibrationType,
                    AndroidVibrationType, PRIVATE(_continuousStarted))
};

/// The scene's transient vibrations: only the first entry plays, once every 0.1 s of unscaled
/// time (also while the game is paused), until its end time has passed; the next entries wait
/// their turn. The module disables itself when it finds its list empty.
class TransientVibrationModule : public engine::Behaviour {
public:
    static constexpr float VIBRATION_INTERVAL = 0.1f;

    struct PlayingEffect {
        int32_t id = 0;
        float endTime = 0.0f;  // unscaled time
        float androidIntensity = 0.0f;
        float androidSharpness = 0.0f;
        float iosIntensity = 0.0f;
        float iosSharpness = 0.0f;
    };

    /// The module of the current scene: the one present, else one on a new object named
    /// "TransientVibrationModule".
    static engine::Ref<TransientVibrationModule> Instance();

    /// Adds an entry for `id`, or refreshes its strengths and end time (now + `duration`);
    /// then enables the module.
    void AddVibration(float androidIntensity, float androidSharpness, float iosIntensity,
                      float iosSharpness, float duration, int32_t id);
    /// Removes the first entry of `id`, if any.
    void RemoveVibration(int32_t id);
    const std::vector<PlayingEffect>& Effects() const { return _effects; }

    void Update() override;

private:
    std::vector<PlayingEffect> _effects;
    float _vibrationSmallCooldown = 0.0f;

    REFLECT_DERIVED(TransientVibrationModule, engine::Behaviour)
};
