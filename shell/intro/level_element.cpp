/*
 * Defines the reflection data of LevelElement, whose constructor is inline.
 */
#include "shell/intro/level_element.h"

REFLECT_DEFINE(LevelElement)
