// The debug menu's carry-capacity page: sets how many boxes the player carries at once. More
// than one also makes taking nearly instant; 1 or less restores one box and the normal delay.
#pragma once
#include <cstdint>
#include <string>

#include "debug/menu/debug_menu.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"

class DebugMenuPlayerCargo : public engine::Behaviour, public IDebugMenuExtension {
public:
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::Button> button;

    void Init(const engine::Ref<DebugMenu>& menu) override;
    /// Keeps the amount `text` holds; a text that is no whole number keeps the old amount.
    void SetPlayerStackVariable(const std::string& text);
    /// Applies the amount (at least 1) to the player's carry stack; nothing without a level.
    void SetPlayerStack();
    int32_t PlayerStackAmount() const { return _playerStackAmount; }

private:
    engine::Ref<GameContext> _context;
    int32_t _playerStackAmount = 0;

    REFLECT_DERIVED(DebugMenuPlayerCargo, engine::Behaviour, inputField, button, PRIVATE(_context),
                    PRIVATE(_playerStackAmount))
};
