// A button on a screen of the flow that opens one of the flow's extra menus in its place.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"

/// Opens the flow's extra menu `menuIndex` in place of its screen when the button is clicked,
/// the screen is the top and the flow is idle, as the main menu opens the shop; a shop opened so
/// goes back to the main menu with its back button. A click at any other time does nothing.
class ExtraMenuButton : public engine::Behaviour {
public:
    engine::Ref<engine::Button> button;
    int32_t menuIndex = 0;

    void Awake() override;

private:
    void Open();

    REFLECT_DERIVED(ExtraMenuButton, engine::Behaviour, button, menuIndex)
};
