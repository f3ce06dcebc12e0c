/*
 * Defines the reflection data of SpriteRenderer, whose methods are all inline.
 */
#include "engine/render/sprite_renderer.h"

REFLECT_DEFINE(engine::SpriteRenderer)
