// The debug menu's physics-mode page: a toggle saves the debug physics mode for the next start
// of a house.
#pragma once
#include "debug/menu/debug_menu.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/toggle.h"

class DebugMenuPhysicMode : public engine::Behaviour, public IDebugMenuExtension {
public:
    engine::Ref<engine::Toggle> toggle;

    void Init(const engine::Ref<DebugMenu>& menu) override;
    /// Saves the mode through the level's debug handles; nothing without them.
    void SetPhysicMode(bool on);

private:
    engine::Ref<GameContext> _context;

    REFLECT_DERIVED(DebugMenuPhysicMode, engine::Behaviour, toggle, PRIVATE(_context))
};
