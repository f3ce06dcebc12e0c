/*
 * Supplies the reflection definition of MenuExtension, which adds no members itself.
 */
#include "shell/menus/menu_extension.h"

REFLECT_DEFINE(MenuExtension)
