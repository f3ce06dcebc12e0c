/*
 * Defines reflection for PhysicsMaterial, whose accessors are inline in its header.
 */
#include "engine/physics/physics_material.h"

REFLECT_DEFINE(engine::PhysicsMaterial)
