/*
 * Mentioning each type in a TypeOf call is what ties it into this program.
 */
#include "shell/content_types.h"

#include "shell/menus/base_menu.h"
#include "shell/menus/menu_extension.h"
#include "shell/menus/menu_manager.h"

void KnowShellContentTypes() {
    engine::TypeOf<BaseMenu>();
    engine::TypeOf<UI::MenuManager>();
    engine::TypeOf<MenuExtension>();
}
