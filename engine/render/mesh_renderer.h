// MeshRenderer: shows the mesh of the MeshFilter on the same object with its materials.
#pragma once
#include "engine/reflect/reflect.h"
#include "engine/render/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
public:
    /// The world box around the mesh's bounds as the object's transform places them; a point
    /// at the object's position without a mesh.
    engine::Bounds Bounds() const override;

    REFLECT_DERIVED(MeshRenderer, Renderer)
};

}  // namespace engine
