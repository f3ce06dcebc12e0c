#include "engine/render/mesh_filter.h"

REFLECT_DEFINE(engine::MeshFilter)
