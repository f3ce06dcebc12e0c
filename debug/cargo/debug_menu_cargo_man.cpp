/*
 * Holds a typed amount until the button applies it to the cargo man of the running level. Typing
 * changes just the stored number; the press writes the limits and then asks the man to start its
 * loop, so the loop starts with the new values.
 */
#include "debug/cargo/debug_menu_cargo_man.h"

#include "debug/cargo/cargo_debug_level.h"
#include "debug/pages/debug_text_number.h"
#include "game/cargo/cargo_man.h"
#include "game/cargo/cargo_stack_component.h"

REFLECT_DEFINE(DebugMenuCargoMan)

void DebugMenuCargoMan::Init(const engine::Ref<DebugMenu>& menu) {
    _context = menu ? menu->Context() : nullptr;
    if (inputField) {
        const auto handler = engine::Action<std::string>::Handler::Bind(
            this, &DebugMenuCargoMan::SetNormalCargoVariable);
        inputField->onValueChanged -= handler;
        inputField->onValueChanged += handler;
    }
    if (button) {
        const auto handler =
            engine::Action<>::Handler::Bind(this, &DebugMenuCargoMan::SetNormalCargo);
        button->onClick -= handler;
        button->onClick += handler;
    }
}

void DebugMenuCargoMan::SetNormalCargoVariable(const std::string& text) {
    int32_t amount = 0;
    if (TryParseDebugInt(text, amount)) _normalCargoAmount = amount;
}

void DebugMenuCargoMan::SetNormalCargo() {
    // Zero stands for nothing typed; the 1 is stored, so NormalCargoAmount also reports it
    // afterwards.
    if (_normalCargoAmount == 0) _normalCargoAmount = 1;
    const engine::Ref<BaseLevelPlayer<>> player = cargo_debug::CurrentPlayer(_context);
    const auto supply = player ? CargoStackComponent::Get(player) : nullptr;
    const engine::Ref<CargoMan> man = supply ? supply->GetCargoMan() : nullptr;
    if (!man) return;
    man->maxNormalCarryCount = _normalCargoAmount;
    // The carry count is replaced but this limit accumulates: with a limit of 10 and an amount of
    // 3, two presses give 13, then 16.
    man->maxNormalCargoCountInDropZone += _normalCargoAmount;
    man->MutableLeftCounts().ModifyCount(CargoType::Normal, man->maxNormalCargoCountInDropZone);
    man->TryStartLoop();
}
