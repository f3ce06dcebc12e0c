/*
 * Fills an engine mesh from a builder, widening its index format first when needed.
 */
#include "effects/meshes/mesh_output.h"

void MeshOutput::Write(const MeshBuilder& builder, const engine::Ref<engine::Mesh>& mesh) {
    if (builder.vertices.Count() > engine::Mesh::kMaxVertices16Bit)
        mesh->SetIndexFormat(engine::IndexFormat::UInt32);
    builder.BuildMesh(mesh);
}
