/*
 * Holds just the reflection definition, as the methods are inline.
 */
#include "shell/controls/single_pointer_control.h"

REFLECT_DEFINE(SinglePointerControl)
