// MeshFilter: hands a mesh to the renderer on the same object.
#pragma once
#include "engine/core/component.h"
#include "engine/reflect/reflect.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    /// The mesh as assigned, shared with whoever else uses it; none until one is set.
    const Ref<engine::Mesh>& SharedMesh() const { return _mesh; }
    void SetSharedMesh(const Ref<engine::Mesh>& mesh) { _mesh = mesh; }

private:
    Ref<engine::Mesh> _mesh;

    REFLECT_DERIVED(MeshFilter, Component, SERIALIZED(_mesh))
};

}  // namespace engine
