// Writing a staged mesh into an engine mesh, shared by the mesh generators.
#pragma once
#include "engine/core/object.h"
#include "engine/render/mesh.h"
#include "foundation/geometry/mesh_builder.h"

class MeshOutput {
public:
    /// BuildMesh of `builder` into `mesh`, switched to 32-bit indices first when the vertices
    /// outnumber what 16-bit indices reach.
    static void Write(const MeshBuilder& builder, const engine::Ref<engine::Mesh>& mesh);
};
