/*
 * Forwards the toggle's state to the active state of the wallet stack object. The debug handles
 * are fetched at each change, so a toggle made while no level runs has no effect and is not
 * remembered.
 */
#include "debug/cargo/debug_menu_money_stack.h"

#include "debug/cargo/cargo_debug_level.h"
#include "engine/core/game_object.h"
#include "game/player/debug_mode_physic.h"

REFLECT_DEFINE(DebugMenuMoneyStack)

void DebugMenuMoneyStack::Init(const engine::Ref<DebugMenu>& menu) {
    _context = menu ? menu->Context() : nullptr;
    if (toggle) {
        const auto handler =
            engine::Action<bool>::Handler::Bind(this, &DebugMenuMoneyStack::SetMoneyStackMode);
        toggle->onValueChanged -= handler;
        toggle->onValueChanged += handler;
    }
}

void DebugMenuMoneyStack::SetMoneyStackMode(bool on) {
    const engine::Ref<DebugModePhysic> physic = cargo_debug::Physic(_context);
    if (physic && physic->MoneyWalletStack()) physic->MoneyWalletStack()->SetActive(on);
}
