#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(VarivAdovovOzozu::UI::MenuManager)
