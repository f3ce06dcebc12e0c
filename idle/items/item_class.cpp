/*
 * Defines the reflection data of ItemClass, which adds no behaviour.
 */
#include "idle/items/item_class.h"

REFLECT_DEFINE(ItemClass)
