#include "engine/render/mesh_renderer.h"

REFLECT_DEFINE(engine::MeshRenderer)
