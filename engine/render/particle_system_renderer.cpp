/*
 * Supplies the reflection definition for a component implemented in its header.
 */
#include "engine/render/particle_system_renderer.h"

REFLECT_DEFINE(engine::ParticleSystemRenderer)
