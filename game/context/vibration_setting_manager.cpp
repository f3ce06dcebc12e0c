/*
 * Keeps no state of its own: the stored preference is the choice, and the haptics switch is set
 * from it or together with it.
 */
#include "game/context/vibration_setting_manager.h"

#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/sdk/services.h"

void VibrationSettingManager::SetEnabled(bool enabled) {
    // Switched before the write, so a failed write does not keep the haptics from following the
    // player.
    engine::sdk::Services::Haptics().SetHapticsActive(enabled);
    try {
        engine::PlayerPrefs::SetInt(vibrationKey, enabled ? 1 : 0);
    } catch (const engine::IOException& error) {
        engine::Debug::LogError(std::string("The vibration choice cannot be stored: ") +
                                error.what());
    }
}

bool VibrationSettingManager::GetEnabled() {
    // A stored value other than 1, such as 2, reads as off.
    return engine::PlayerPrefs::GetInt(vibrationKey, 1) == 1;
}

void VibrationSettingManager::Apply() {
    engine::sdk::Services::Haptics().SetHapticsActive(GetEnabled());
}
