// The player's vibration choice, kept in the player preferences (1 on, 0 off; absent reads as
// on) and applied to the haptics package's global switch.
#pragma once

class VibrationSettingManager {
public:
    /// The preference key.
    static constexpr const char* vibrationKey = "VibrationEnabled";

    /// Switches the haptics on or off and stores the choice (an error is logged when it cannot
    /// be written; the choice holds for the session).
    static void SetEnabled(bool enabled);
    /// Whether the stored choice is on.
    static bool GetEnabled();
    /// Applies the stored choice to the haptics package.
    static void Apply();
};
