/*
 * Supplies the reflection definition that goes with the light's declaration.
 */
#include "engine/render/light.h"

REFLECT_DEFINE(engine::Light)
