// VarivAdovovOzozu::UI::MenuManager: the game's screen flow over the menu stack. It is the menu
// manager that the game context makes at start-up and hands the game to.
#pragma once
#include "engine/reflect/reflect.h"
#include "shell/menus/menu_manager.h"

namespace VarivAdovovOzozu::UI {

class MenuManager : public ::UI::MenuManager {
public:
    REFLECT_DERIVED(VarivAdovovOzozu::UI::MenuManager, ::UI::MenuManager)
};

}  // namespace VarivAdovovOzozu::UI
