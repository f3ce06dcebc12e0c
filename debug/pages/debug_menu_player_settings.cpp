#include "debug/pages/debug_menu_player_settings.h"

#include "engine/core/time.h"

REFLECT_DEFINE(DebugMenuPlayerSettings)

void DebugMenuPlayerSettings::Init(const engine::Ref<DebugMenu>& menu) {
    if (slider) {
        slider->onValueChanged += engine::Action<float>::Handler::Bind(
            this, &DebugMenuPlayerSettings::OnSliderValueChanged);
        slider->SetValue(0.0f);
    }
    if (timeScaleResetButton)
        timeScaleResetButton->onClick += engine::Action<>::Handler::Bind(
            this, &DebugMenuPlayerSettings::TimeScaleResetButtonAction);
}

void DebugMenuPlayerSettings::OnSliderValueChanged(float value) {
    engine::Time::SetTimeScale((value + 0.1f) * 10.0f);
}

void DebugMenuPlayerSettings::TimeScaleResetButtonAction() {
    if (slider) slider->SetValue(0.0f);
    engine::Time::SetTimeScale(1.0f);
}
