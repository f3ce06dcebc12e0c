/*
 * Emits the material's out-of-line reflection definition; its accessors are inline.
 */
#include "engine/physics2d/physics_material2d.h"

REFLECT_DEFINE(engine::PhysicsMaterial2D)
