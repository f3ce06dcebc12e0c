/*
 * Turns play and stop calls on effect items into calls on the haptics package. Presets and
 * patterns go straight through, while continuous and transient vibrations are recorded with an end
 * time and repeated from Update. Continuous ones live in a manager shared by the advanced items,
 * each of which drives it from its own Update; transient ones queue in a module belonging to the
 * active scene. The two use different clocks: real time for continuous end times, physics time for
 * their repeat gap, and unscaled time for the transient queue.
 */
#include "services/haptics/haptic_effects.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/sdk/services.h"

REFLECT_DEFINE(BasicHapticEffectReusable)
REFLECT_DEFINE(AdvancedHapticEffectReusable)
REFLECT_DEFINE(AdvancedHapticEffectReusable::VibrationType)
REFLECT_DEFINE(TransientVibrationModule)

namespace {

using engine::sdk::HapticPreset;

engine::sdk::IHaptics& HapticsPackage() { return engine::sdk::Services::Haptics(); }

float Now() { return engine::Time::RealtimeSinceStartup(); }

struct SharedManagers {
    AdvancedHapticEffectReusable::ContinuousEffectManager continuous;
    AdvancedHapticEffectReusable::ContinuousAndroidEffectManager android;
};

SharedManagers& Shared() {
    static SharedManagers shared;
    // The initializer of this static runs once, so the reset hook is registered once. The hook
    // assigns fresh managers into the same object, which keeps references handed out earlier
    // valid.
    [[maybe_unused]] static const bool resets = [] {
        engine::PlayerLoop::AddResetHook([] { shared = SharedManagers(); });
        return true;
    }();
    return shared;
}

}  // namespace

void BasicHapticEffectReusable::OnPlay() { HapticsPackage().PlayPreset(hapticType); }

void BasicHapticEffectReusable::StopImmediately() { HapticsPackage().StopAll(true); }

bool AdvancedHapticEffectReusable::ContinuousEffectManager::IsPlaying() const {
    return _vibrationEndTime >= Now();
}

void AdvancedHapticEffectReusable::ContinuousEffectManager::Stop() {
    // The count is compared as it was before lowering: 1 means this call ends the last vibration.
    const int32_t count = _parallelPlayCount--;
    if (count == 1 && _vibrationEndTime >= Now()) {
        HapticsPackage().StopContinuous();
        _vibrationEndTime = 0.0f;
    }
}

void AdvancedHapticEffectReusable::ContinuousAndroidEffectManager::Play(float duration,
                                                                        HapticPreset kind) {
    // A kind already listed is extended from its stored end and not from now: an end of 12.0 with
    // 0.5 more seconds becomes 12.5. Update must have dropped an ended kind for its next play to
    // count from the present.
    if (float* end = vibrates.TryFind(kind)) {
        *end += duration;
    } else {
        vibrates.Add(kind, Now() + duration);
    }
}

void AdvancedHapticEffectReusable::ContinuousAndroidEffectManager::Update() {
    const float now = Now();
    // Ended kinds are collected first and removed afterwards, because removing from the dictionary
    // while iterating over it could upset the loop.
    _toDelete.clear();
    for (const auto& entry : vibrates)
        if (entry.value < now) _toDelete.push_back(entry.key);
    for (const HapticPreset kind : _toDelete) vibrates.Remove(kind);
    if (vibrates.Count() == 0) return;
    const float physicsTime = engine::Time::FixedTime();
    // Several items may call this in one frame; the gap lets just one of them play. With the last
    // play at 1.00, a call at 1.10 returns and one at 1.12 plays.
    if (physicsTime - _lastVibrationTime <= delay) return;
    // With several kinds running, the one the dictionary yields first is played and the others
    // merely run down their time.
    HapticsPackage().PlayPreset(vibrates.begin()->key);
    _lastVibrationTime = physicsTime;
}

AdvancedHapticEffectReusable::ContinuousEffectManager&
AdvancedHapticEffectReusable::s_continuousEffectManager() {
    return Shared().continuous;
}

AdvancedHapticEffectReusable::ContinuousAndroidEffectManager&
AdvancedHapticEffectReusable::s_continuousAndroidEffectManager() {
    return Shared().android;
}

void AdvancedHapticEffectReusable::OnPlay() {
    const VibrationType& type = AndroidVibrationType;
    switch (type.hapticType) {
        case HapticType::Preset:
            HapticsPackage().PlayPreset(type.presetHapticType);
            break;
        case HapticType::Continuous:
            // A second play before the stop must not extend the shared end time again.
            // StopContinuous clears the flag.
            if (_continuousStarted) break;
            _continuousStarted = true;
            s_continuousAndroidEffectManager().Play(type.duration, type.presetHapticType);
            break;
        case HapticType::Transient:
            // The instance id is the key under which StopOwnVibration later removes this entry,
            // and it makes a replay refresh the entry instead of adding another.
            TransientVibrationModule::Instance()->AddVibration(type.intensity, type.sharpness,
                                                               type.intensity, type.sharpness,
                                                               type.duration, GetInstanceID());
            break;
        case HapticType::Advanced: {
            engine::sdk::PatternHaptic pattern;
            pattern.pattern = type.AHAP;
            pattern.fallback = type.fallbackOld;
            HapticsPackage().PlayPattern(pattern);
            break;
        }
    }
}

void AdvancedHapticEffectReusable::Stop() { (void)StopOwnVibration(); }

void AdvancedHapticEffectReusable::StopImmediately() {
    // A continuous or transient item ends its vibration through the shared manager or module;
    // presets and patterns have no entry to remove, so the package is told to stop everything.
    if (!StopOwnVibration()) HapticsPackage().StopAll(true);
}

bool AdvancedHapticEffectReusable::StopOwnVibration() {
    switch (AndroidVibrationType.hapticType) {
        case HapticType::Continuous:
            StopContinuous();
            return true;
        case HapticType::Transient:
            TransientVibrationModule::Instance()->RemoveVibration(GetInstanceID());
            return true;
        default:
            return false;
    }
}

void AdvancedHapticEffectReusable::StopContinuous() {
    // An item that started nothing must not clear the shared manager, since that would silence the
    // vibrations of other items. OnDisable relies on this check too.
    if (!_continuousStarted) return;
    _continuousStarted = false;
    s_continuousEffectManager().Stop();
    s_continuousAndroidEffectManager().Stop();
}

void AdvancedHapticEffectReusable::Update() { s_continuousAndroidEffectManager().Update(); }

void AdvancedHapticEffectReusable::OnDisable() { StopContinuous(); }

engine::Ref<TransientVibrationModule> TransientVibrationModule::Instance() {
    static engine::Ref<TransientVibrationModule> current;
    engine::Scene* scene = &engine::SceneManager::GetActiveScene();
    // The cached module is reused only while its scene is the active one; after a scene change the
    // search below runs again.
    if (current && current->GetGameObject()->GetScene() == scene) return current;
    current = nullptr;
    for (const auto& module : engine::Object::FindObjectsOfType<TransientVibrationModule>()) {
        if (module->GetGameObject()->GetScene() == scene) {
            current = module;
            return current;
        }
    }
    current = engine::GameObject::Create("TransientVibrationModule")
                  ->AddComponent<TransientVibrationModule>();
    return current;
}

void TransientVibrationModule::AddVibration(float androidIntensity, float androidSharpness,
                                            float iosIntensity, float iosSharpness, float duration,
                                            int32_t id) {
    const float endTime = engine::Time::UnscaledTime() + duration;
    // One entry per id: a replay updates it in place, so it keeps its position in the queue.
    const auto found = std::find_if(_effects.begin(), _effects.end(),
                                    [id](const PlayingEffect& e) { return e.id == id; });
    if (found != _effects.end()) {
        found->androidIntensity = androidIntensity;
        found->androidSharpness = androidSharpness;
        found->iosIntensity = iosIntensity;
        found->iosSharpness = iosSharpness;
        found->endTime = endTime;
    } else {
        _effects.push_back(
            {id, endTime, androidIntensity, androidSharpness, iosIntensity, iosSharpness});
    }
    // Update disables the module once the list is empty, so a new entry has to wake it.
    SetEnabled(true);
}

void TransientVibrationModule::RemoveVibration(int32_t id) {
    const auto found = std::find_if(_effects.begin(), _effects.end(),
                                    [id](const PlayingEffect& e) { return e.id == id; });
    if (found != _effects.end()) _effects.erase(found);
}

void TransientVibrationModule::Update() {
    const float now = engine::Time::UnscaledTime();
    if (now < _vibrationSmallCooldown) return;
    // The cooldown is also set when the list is empty, so an effect added right after that check
    // waits up to 0.1 s for its first pulse.
    _vibrationSmallCooldown = now + VIBRATION_INTERVAL;
    if (_effects.empty()) {
        SetEnabled(false);
        return;
    }
    const PlayingEffect first = _effects.front();
    engine::sdk::TransientHaptic haptic;
    haptic.iosIntensity = first.iosIntensity;
    haptic.iosSharpness = first.iosSharpness;
    haptic.androidIntensity = first.androidIntensity;
    haptic.androidSharpness = first.androidSharpness;
    HapticsPackage().PlayTransient(haptic);
    // The end is tested after playing, so even an entry of zero duration, or one that expired
    // while waiting in the queue, gives one pulse. With an end of 10.25 and updates at 10.0, 10.1,
    // 10.2 and 10.3, it pulses four times and leaves at 10.3.
    if (now >= first.endTime) _effects.erase(_effects.begin());
}
