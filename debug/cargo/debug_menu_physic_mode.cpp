/*
 * Passes the toggle's state to the level's debug handles, looked up at each change. Handles that
 * have no player yet are skipped, so such a change is dropped, not kept for later.
 */
#include "debug/cargo/debug_menu_physic_mode.h"

#include "debug/cargo/cargo_debug_level.h"
#include "game/player/debug_mode_physic.h"

REFLECT_DEFINE(DebugMenuPhysicMode)

void DebugMenuPhysicMode::Init(const engine::Ref<DebugMenu>& menu) {
    _context = menu ? menu->Context() : nullptr;
    if (toggle) {
        const auto handler =
            engine::Action<bool>::Handler::Bind(this, &DebugMenuPhysicMode::SetPhysicMode);
        toggle->onValueChanged -= handler;
        toggle->onValueChanged += handler;
    }
}

void DebugMenuPhysicMode::SetPhysicMode(bool on) {
    const engine::Ref<DebugModePhysic> physic = cargo_debug::Physic(_context);
    if (physic && physic->Player()) physic->SetData(on);
}
