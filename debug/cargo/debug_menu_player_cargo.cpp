/*
 * Stores a typed amount and, on the button press, turns it into two linked settings: the stack's
 * capacity and the take-delay flag. Without debug handles neither is touched, but the typed amount
 * is kept for a later press.
 */
#include "debug/cargo/debug_menu_player_cargo.h"

#include "debug/cargo/cargo_debug_level.h"
#include "debug/pages/debug_text_number.h"
#include "game/player/debug_mode_physic.h"
#include "idle/stacks/grid_item_stack.h"

REFLECT_DEFINE(DebugMenuPlayerCargo)

void DebugMenuPlayerCargo::Init(const engine::Ref<DebugMenu>& menu) {
    _context = menu ? menu->Context() : nullptr;
    if (inputField) {
        const auto handler = engine::Action<std::string>::Handler::Bind(
            this, &DebugMenuPlayerCargo::SetPlayerStackVariable);
        inputField->onValueChanged -= handler;
        inputField->onValueChanged += handler;
    }
    if (button) {
        const auto handler =
            engine::Action<>::Handler::Bind(this, &DebugMenuPlayerCargo::SetPlayerStack);
        button->onClick -= handler;
        button->onClick += handler;
    }
}

void DebugMenuPlayerCargo::SetPlayerStackVariable(const std::string& text) {
    int32_t amount = 0;
    if (TryParseDebugInt(text, amount)) _playerStackAmount = amount;
}

void DebugMenuPlayerCargo::SetPlayerStack() {
    const engine::Ref<DebugModePhysic> physic = cargo_debug::Physic(_context);
    if (!physic) return;
    // The delay is switched off first and back on below for small amounts: 5 gives no delay and a
    // capacity of 5, while 0 or -2 gives the delay and a capacity of 1.
    physic->SetCargoTakeDelay(false);
    // A capacity below one would leave the player unable to take any box.
    if (_playerStackAmount <= 1) {
        _playerStackAmount = 1;
        physic->SetCargoTakeDelay(true);
    }
    if (physic->GetGridItemStack()) physic->GetGridItemStack()->maxCount = _playerStackAmount;
}
