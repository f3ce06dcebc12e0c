/*
 * Defines the reflection data of TextMesh, whose methods are all inline.
 */
#include "engine/render/text_mesh.h"

REFLECT_DEFINE(engine::TextMesh)
