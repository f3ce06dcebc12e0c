/*
 * Places the reflection definition of ElementReference, whose header names id as reflected.
 */
#include "foundation/containers/element_reference.h"

REFLECT_DEFINE(ElementReference)
