/*
 * Gathers mesh data in separate vertex channels plus one triangle list per sub-mesh, and moves it
 * between a mesh and these lists. FillValues loads a mesh, AddFrom and AddTriangle append to what
 * is held, and BuildMesh writes everything out. An entry belongs to a vertex by its position in
 * the channel, so a channel is either empty or expected to be as long as the vertex list.
 */
#include "foundation/geometry/mesh_builder.h"

#include "engine/base/errors.h"
#include "engine/math/mathf.h"

using engine::Vector3;

namespace {

/// Whether `index` addresses an element of `channel`, or the channel is empty and not read.
template <class T>
bool Readable(const engine::List<T>& channel, int32_t index) {
    return channel.Count() == 0 || (index >= 0 && index < channel.Count());
}

}  // namespace

// Sub-mesh 0 exists from the start, so its list can be filled without a prior
// MoveToSpecificSubMesh.
MeshBuilder::MeshBuilder() { subTriangles.Add(engine::List<int32_t>()); }

void MeshBuilder::FillValues(const engine::Ref<engine::Mesh>& mesh) {
    Clear();
    mesh->GetVertices(vertices);
    mesh->GetNormals(normals);
    mesh->GetColors(colors);
    mesh->GetUVs(0, uvs);
    mesh->GetBoneWeights(boneWeights);
    mesh->GetBindposes(bindposes);
    if (mesh->SubMeshCount() == 0) return;
    mesh->GetTriangles(subTriangles.array[0], 0);
    for (int32_t s = 1; s < mesh->SubMeshCount(); ++s) {
        // Clear has reset the index to 0, so this step lands on s and creates its list before the
        // next line fills it. The last sub-mesh stays current afterwards.
        MoveToSpecificSubMesh(_subMeshIndex + 1);
        mesh->GetTriangles(subTriangles.array[s], s);
    }
}

void MeshBuilder::Clear() {
    vertices.Clear();
    normals.Clear();
    colors.Clear();
    boneWeights.Clear();
    bindposes.Clear();
    uvs.Clear();
    for (int32_t s = 0; s < subTriangles.Count(); ++s) subTriangles.array[s].Clear();
    subTriangles.SetCountFast(1);
    _subMeshIndex = 0;
}

void MeshBuilder::BuildMesh(const engine::Ref<engine::Mesh>& mesh) const {
    mesh->MarkDynamic();
    const int32_t n = vertices.Count();
    mesh->Clear(true);
    if (n == 0) return;
    mesh->SetVertices(vertices);
    // A channel whose length differs from the vertex count is left out of the mesh. Bindposes are
    // not per vertex, so they only need to be non-empty.
    if (normals.Count() == n) mesh->SetNormals(normals);
    if (colors.Count() == n) mesh->SetColors(colors);
    if (uvs.Count() == n) mesh->SetUVs(0, uvs);
    if (boneWeights.Count() == n) mesh->SetBoneWeights(boneWeights);
    if (bindposes.Count() > 0) mesh->SetBindposes(bindposes);
    mesh->SetSubMeshCount(subTriangles.Count());
    for (int32_t s = 0; s < subTriangles.Count(); ++s)
        mesh->SetTriangles(subTriangles.array[s], s, true, 0);
}

void MeshBuilder::AddTriangle(int32_t i1, int32_t i2, int32_t i3) {
    engine::List<int32_t>& list = triangles();
    list.Add(i1);
    list.Add(i2);
    list.Add(i3);
}

int32_t MeshBuilder::MoveToSpecificSubMesh(int32_t index) {
    if (index < 0) engine::ThrowArgumentOutOfRange("index");
    _subMeshIndex = index;
    if (subTriangles.Count() < index + 1) subTriangles.SetCountFast(index + 1);
    // Growing can leave several unset slots, not just the requested one: going from one list to
    // index 3 adds slots 1 to 3, and each null one gets a list here. Existing lists keep their
    // triangles.
    for (int32_t s = 0; s < subTriangles.Count(); ++s)
        if (subTriangles.array[s].IsNull()) subTriangles.array[s] = engine::List<int32_t>();
    return _subMeshIndex;
}

template <class T>
void MeshBuilder::AddTo(const engine::List<T>& source, engine::List<T>& target, int32_t index) {
    if (source.Count() > 0) target.Add(source[index]);
}

void MeshBuilder::AddFrom(const MeshBuilder& source, int32_t index) {
    // All channels are checked before the first append, so a bad index throws with this builder
    // unchanged. An empty source channel passes and adds nothing: from 10 vertices without
    // colours, index 9 appends a vertex but no colour.
    if (!Readable(source.vertices, index) || !Readable(source.normals, index) ||
        !Readable(source.colors, index) || !Readable(source.uvs, index) ||
        !Readable(source.boneWeights, index))
        engine::ThrowArgumentOutOfRange("index");
    AddTo(source.vertices, vertices, index);
    AddTo(source.normals, normals, index);
    AddTo(source.colors, colors, index);
    AddTo(source.uvs, uvs, index);
    AddTo(source.boneWeights, boneWeights, index);
}

engine::Bounds MeshBuilder::CalculateBounds() const {
    // Starting from inverted infinities lets the first vertex replace both corners, so the origin
    // is not drawn into the box.
    Vector3 min(engine::Mathf::Infinity, engine::Mathf::Infinity, engine::Mathf::Infinity);
    Vector3 max(engine::Mathf::NegativeInfinity, engine::Mathf::NegativeInfinity,
                engine::Mathf::NegativeInfinity);
    for (const Vector3& v : vertices) {
        min = Vector3::Min(min, v);
        max = Vector3::Max(max, v);
    }
    engine::Bounds bounds;
    bounds.SetMinMax(min, max);
    return bounds;
}
