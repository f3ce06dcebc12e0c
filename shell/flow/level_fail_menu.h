// LevelFailMenu: a tap-to-retry screen. A tap anywhere on it (or, with endAutomatically, its
// preparation) ends the current level as lost, once per opening; the screen flow then restarts
// the level.
#pragma once
#include "engine/reflect/reflect.h"
#include "engine/ui/event_handlers.h"
#include "shell/menus/base_menu.h"

class LevelFailMenu : public BaseMenu, public engine::IPointerClickHandler {
public:
    /// End the level as soon as the screen is prepared.
    bool endAutomatically = false;

    /// Seconds the flow waits after the loss.
    static constexpr float kMenuDelay = 0.1f;

    /// The extensions, then the end of the level with endAutomatically.
    void Prepare() override;
    /// Ends the level as lost, unless this opening did already.
    void OnPointerClick(const engine::PointerEvent& eventData) override;

private:
    /// The screen flow's current player ends its level as lost (InvalidCastException when the
    /// menu's manager is not the screen flow).
    void EndLevel();

    bool _clickConsumed = false;

    REFLECT_DERIVED(LevelFailMenu, BaseMenu, endAutomatically, PRIVATE(_clickConsumed))
};
