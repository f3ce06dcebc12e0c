/*
 * Supplies the reflection definition that goes with the material's declaration.
 */
#include "engine/render/material.h"

REFLECT_DEFINE(engine::Material)
