// A collider made of a triangle mesh: an engine Mesh, or a vertex list and a triangle index list.
// A convex mesh collider uses the hull of the vertices; a non-convex one uses the triangles
// themselves (contacts between two non-convex meshes are not detected).
#pragma once
#include <cstdint>
#include <vector>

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
    const std::vector<Vector3>& Vertices() const { return _vertices; }
    const std::vector<int32_t>& Triangles() const { return _triangles; }
    bool Convex() const { return _convex; }
    void SetConvex(bool convex);

protected:
    const char* TypeName() const override { return "MeshCollider"; }
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
    Vector3 ClosestPointInShape(const Vector3& point, const Vector3& scale) const override;

private:
    Ref<Mesh> _sharedMesh;
    std::vector<Vector3> _vertices;
    std::vector<int32_t> _triangles;
    bool _convex = false;
};

}  // namespace engine
