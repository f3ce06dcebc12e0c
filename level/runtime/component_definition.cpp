/*
 * Makes the type registration from which concrete component definitions derive.
 */
#include "level/runtime/component_definition.h"

REFLECT_DEFINE(ComponentDefinition<>)
