// The debug menu's automatic cargo page: its button runs the carry manager's take-and-open cycle
// on the house's player and stays disabled until a piece has been placed.
#pragma once
#include "debug/menu/debug_menu.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"

class CharacterController;

class DebugMenuAutoCargo : public engine::Behaviour, public IDebugMenuExtension {
public:
    engine::Ref<engine::Button> button;

    void Init(const engine::Ref<DebugMenu>& menu) override;
    /// Disables the button and starts the cycle on the house's player; nothing without one.
    void SetNextItem();
    /// Enables the button again.
    void OnCargoPlaced(engine::Ref<CharacterController> character);

private:
    engine::Ref<GameContext> _context;

    REFLECT_DERIVED(DebugMenuAutoCargo, engine::Behaviour, button, PRIVATE(_context))
};
