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
    /// This filter's own copy of the mesh: on first use the shared mesh is copied (named
    /// "<name> (Instance)"; an empty mesh without one) and takes its place, so changes reach no
    /// other filter. Assigning another shared mesh drops the copy.
    Ref<engine::Mesh> Mesh();
    void SetMesh(const Ref<engine::Mesh>& mesh) { SetSharedMesh(mesh); }

private:
    Ref<engine::Mesh> _mesh;
    Ref<engine::Mesh> _instance;  // the copy this filter made

    REFLECT_DERIVED(MeshFilter, Component, SERIALIZED(_mesh))
};

}  // namespace engine
