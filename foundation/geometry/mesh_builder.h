// MeshBuilder: stages a mesh on the processor side. Callers append vertices and their channels
// straight into the public lists and triangles into the current sub-mesh, then BuildMesh pushes
// everything into an engine mesh in one pass; FillValues goes the other way. A builder is kept
// and reused: Clear empties the lists without giving up their storage, and the index lists of
// sub-meshes beyond the count stay parked for the next build.
#pragma once
#include <cstdint>

#include "engine/core/list.h"
#include "engine/core/object.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"
#include "engine/render/bone_weight.h"
#include "engine/render/mesh.h"
#include "foundation/containers/exposed_list.h"

class MeshBuilder {
public:
    engine::List<engine::Vector3> vertices;
    engine::List<engine::Vector3> normals;
    /// One index list per sub-mesh; the count is the sub-mesh count.
    ExposedList<engine::List<int32_t>> subTriangles;
    engine::List<engine::Color> colors;
    engine::List<engine::Vector2> uvs;
    engine::List<engine::BoneWeight> boneWeights;
    engine::List<engine::Matrix4x4> bindposes;

    /// Empty lists and one empty sub-mesh, which is the current one.
    MeshBuilder();

    /// The index list of the current sub-mesh.
    engine::List<int32_t>& triangles() { return subTriangles.array[_subMeshIndex]; }

    /// Clear, then loads every channel, the bind poses and each sub-mesh's triangles of `mesh`;
    /// the current sub-mesh is left at the last one read.
    void FillValues(const engine::Ref<engine::Mesh>& mesh);
    /// Empties every list and sub-mesh (keeping their storage); one sub-mesh remains, current.
    void Clear();
    /// Clears `mesh` (marked dynamic) and sets it from the lists: the vertices; normals,
    /// colours, uvs and bone weights only when they number exactly as the vertices; the bind
    /// poses when there are any; then each sub-mesh's triangles. Without vertices the mesh stays
    /// empty. The mesh's own errors (an index outside the vertices) pass through.
    void BuildMesh(const engine::Ref<engine::Mesh>& mesh) const;
    /// Appends i1, i2, i3 to the current sub-mesh.
    void AddTriangle(int32_t i1, int32_t i2, int32_t i3);
    /// MoveToSpecificSubMesh with the current sub-mesh + 1.
    int32_t MoveToNextSubMesh() { return MoveToSpecificSubMesh(_subMeshIndex + 1); }
    /// Makes `index` the current sub-mesh, raising the sub-mesh count to index + 1 when it is
    /// lower (parked lists come back into use); the count never falls. A negative index is an
    /// argument-out-of-range error. Returns the new current sub-mesh.
    int32_t MoveToSpecificSubMesh(int32_t index);
    /// Appends vertex `index` of `source` (position and each channel that source fills; not
    /// its bind poses). An index outside a filled channel of source is an argument-out-of-range
    /// error raised before anything is appended.
    void AddFrom(const MeshBuilder& source, int32_t index);
    /// The axis-aligned box of the vertices (inside out, from +infinity to -infinity, when
    /// there are none).
    engine::Bounds CalculateBounds() const;

private:
    template <class T>
    static void AddTo(const engine::List<T>& source, engine::List<T>& target, int32_t index);

    int32_t _subMeshIndex = 0;
};
