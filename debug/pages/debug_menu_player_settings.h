// The debug menu's time-scale page: a slider from 0 to 1 sets the game's time scale from 1 to 11.
#pragma once
#include "debug/menu/debug_menu.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"

class DebugMenuPlayerSettings : public engine::Behaviour, public IDebugMenuExtension {
public:
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Button> timeScaleResetButton;

    void Init(const engine::Ref<DebugMenu>& menu) override;
    /// Time scale = (value + 0.1) x 10.
    void OnSliderValueChanged(float value);
    /// Slider 0, time scale 1.
    void TimeScaleResetButtonAction();

    REFLECT_DERIVED(DebugMenuPlayerSettings, engine::Behaviour, slider, timeScaleResetButton)
};
