/*
 * Enlists the default PopupOpener and the BaseMenu PopupReference for reflection.
 */
#include "idle/upgraders/popup_opener.h"

REFLECT_ENLIST(PopupOpener<>)
REFLECT_ENLIST(PopupReference<BaseMenu>)
