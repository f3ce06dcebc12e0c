// A collider made of a triangle mesh: an engine Mesh, or a vertex list and a triangle index list.
// A convex mesh collider uses the hull of the vertices; a non-convex one uses the triangles
// themselves (contacts between two non-convex meshes are not detected). The lists are stored, so
// content may give them inline ("vertices", "triangles"); a stored shared mesh replaces them.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/array.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshCollider : public Collider {
public:
    /// Replaces the mesh. A triangle list whose length is not a multiple of three, or that
    /// names a vertex outside the list, is an argument error and changes nothing.
    void SetMesh(std::vector<Vector3> vertices, std::vector<int32_t> triangles);
    /// Takes the mesh's vertices and the triangles of all its sub-meshes as they are now; a
    /// mesh changed later is taken again by setting it again. None empties the collider.
    void SetSharedMesh(const Ref<Mesh>& mesh);
    Ref<Mesh> SharedMesh() const { return _sharedMesh; }
    std::span<const Vector3> Vertices() const {
        return {_vertices.Data(), static_cast<size_t>(_vertices.LengthOrZero())};
    }
    std::span<const int32_t> Triangles() const {
        return {_triangles.Data(), static_cast<size_t>(_triangles.LengthOrZero())};
    }
    bool Convex() const { return _convex; }
    void SetConvex(bool convex);

protected:
    const char* TypeName() const override { return "MeshCollider"; }
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
    Vector3 ClosestPointInShape(const Vector3& point, const Vector3& scale) const override;
    /// Takes the shared mesh again when there is one; else checks the stored lists as SetMesh does.
    void ApplyStoredShape() override;

private:
    Ref<Mesh> _sharedMesh;
    Array<Vector3> _vertices;
    Array<int32_t> _triangles;
    bool _convex = false;

    REFLECT_DERIVED(MeshCollider, Collider, SERIALIZED(_sharedMesh), SERIALIZED(_vertices),
                    SERIALIZED(_triangles), SERIALIZED(_convex))
};

}  // namespace engine
