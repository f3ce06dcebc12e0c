// The debug menu's guide-arrow page: a toggle makes the player's arrow point at the place of the
// next piece after each box taken, and a slider sets the main camera's orthographic size.
#pragma once
#include "debug/menu/debug_menu.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

class DebugMenuArrow : public engine::Behaviour, public IDebugMenuExtension {
public:
    engine::Ref<engine::Toggle> toggle;
    engine::Ref<engine::Slider> cameraSlider;

    void Init(const engine::Ref<DebugMenu>& menu) override;
    /// Switches the guide arrow of the house's player; nothing without a house or its script.
    void SetHelperArrow(bool on);
    /// Sets the main camera's orthographic size; nothing without a main camera.
    void SetCameraOrthographicSize(float size);

private:
    engine::Ref<GameContext> _context;

    REFLECT_DERIVED(DebugMenuArrow, engine::Behaviour, toggle, cameraSlider, PRIVATE(_context))
};
