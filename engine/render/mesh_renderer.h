// MeshRenderer: shows the mesh of the MeshFilter on the same object with its materials.
#pragma once
#include "engine/reflect/reflect.h"
#include "engine/render/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
    REFLECT_DERIVED(MeshRenderer, Renderer)
};

}  // namespace engine
