/*
 * Makes the reflection registration of the base of all level components.
 */
#include "level/runtime/base_component.h"

REFLECT_DEFINE(BaseComponent)
