// VarivAdovovOzozu::UI::MenuManager: the game's screen flow over the menu stack. It is the menu
// manager that the game context makes at start-up and hands the game to.
#pragma once
#include <cstdint>

#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/level_set.h"
#include "shell/menus/menu_manager.h"

namespace VarivAdovovOzozu::UI {

class MenuManager : public ::UI::MenuManager {
public:
    using PlayerCreated = engine::Action<engine::Ref<MenuManager>, engine::Ref<LevelPlayer>>;

    /// Raised with the manager and the new player each time a level player is made for a level.
    PlayerCreated onPlayerCreated;

    /// The level opened last.
    ALevelSet::ID LastOpenedId() const { return _lastId; }
    /// The 0-based place of the level opened last in the context's active catalogue; false
    /// when there is no context or catalogue, or the catalogue does not hold the level.
    [[nodiscard]] bool TryGetLastOpenedLinearIndex(int32_t& index) const;

private:
    ALevelSet::ID _lastId;

    REFLECT_DERIVED(VarivAdovovOzozu::UI::MenuManager, ::UI::MenuManager, PRIVATE(_lastId))
};

}  // namespace VarivAdovovOzozu::UI
