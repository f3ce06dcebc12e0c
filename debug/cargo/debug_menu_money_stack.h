// The debug menu's money-stack page: a toggle shows or hides the player's debug money stack.
#pragma once
#include "debug/menu/debug_menu.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/toggle.h"

class DebugMenuMoneyStack : public engine::Behaviour, public IDebugMenuExtension {
public:
    engine::Ref<engine::Toggle> toggle;

    void Init(const engine::Ref<DebugMenu>& menu) override;
    /// Activates or deactivates the stack; nothing without a level or a stack.
    void SetMoneyStackMode(bool on);

private:
    engine::Ref<GameContext> _context;

    REFLECT_DERIVED(DebugMenuMoneyStack, engine::Behaviour, toggle, PRIVATE(_context))
};
