// The debug menu's cargo-man page: sets how many normal boxes the cargo man carries per trip
// (1 when none is typed) and raises the box area's limit by as many.
#pragma once
#include <cstdint>
#include <string>

#include "debug/menu/debug_menu.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"

class DebugMenuCargoMan : public engine::Behaviour, public IDebugMenuExtension {
public:
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::Button> button;

    void Init(const engine::Ref<DebugMenu>& menu) override;
    /// Keeps the amount `text` holds; a text that is no whole number keeps the old amount.
    void SetNormalCargoVariable(const std::string& text);
    /// Applies the amount to the level's cargo man and restarts its loop; nothing without one.
    void SetNormalCargo();
    int32_t NormalCargoAmount() const { return _normalCargoAmount; }

private:
    engine::Ref<GameContext> _context;
    int32_t _normalCargoAmount = 0;

    REFLECT_DERIVED(DebugMenuCargoMan, engine::Behaviour, inputField, button, PRIVATE(_context),
                    PRIVATE(_normalCargoAmount))
};
