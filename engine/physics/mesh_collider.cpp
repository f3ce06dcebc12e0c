/*
 * Stores a mesh as vertex and index lists and turns them into a Bullet shape, either a convex hull
 * or a triangle tree. Setters store the new data and then invalidate the shape, and BuildShape
 * makes one from whatever the lists hold at that time. Index checks happen when lists are set or
 * loaded, so BuildShape relies on them and does not check again.
 */
#include "engine/physics/mesh_collider.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/physics/detail/world.h"

REFLECT_DEFINE(engine::MeshCollider)

namespace engine {

namespace {

constexpr btScalar kHullMargin = 0.01f;

/// Holds the triangles that the mesh shape reads; the first base is made first.
struct TriangleStore {
    btTriangleMesh mesh;
};

// Bullet's mesh shape keeps a pointer to the triangle mesh, not a copy. Bases are destroyed in
// reverse order, so the shape goes before the triangles it reads.
class OwnedTriangleMeshShape : private TriangleStore, public btBvhTriangleMeshShape {
public:
    OwnedTriangleMeshShape(std::span<const Vector3> vertices, std::span<const int32_t> triangles,
                           const Vector3& scale)
        : btBvhTriangleMeshShape(Fill(mesh, vertices, triangles, scale), true) {}

private:
    static btTriangleMesh* Fill(btTriangleMesh& mesh, std::span<const Vector3> vertices,
                                std::span<const int32_t> triangles, const Vector3& scale) {
        auto at = [&](size_t k) {
            return detail::ToBt(Vector3::Scale(vertices[static_cast<size_t>(triangles[k])], scale));
        };
        // Six indices give triangles at i = 0 and i = 3; an incomplete group at the end would be
        // left out.
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
            mesh.addTriangle(at(i), at(i + 1), at(i + 2));
        return &mesh;
    }
};

std::unique_ptr<btConvexHullShape> BuildHull(std::span<const Vector3> vertices,
                                             const Vector3& scale) {
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update, which recalcLocalAabb then does once for the whole
    // hull instead of once per point.
    for (const Vector3& v : vertices) hull->addPoint(detail::ToBt(Vector3::Scale(v, scale)), false);
    hull->recalcLocalAabb();
    hull->setMargin(kHullMargin);
    return hull;
}

void CheckMesh(std::span<const Vector3> vertices, std::span<const int32_t> triangles) {
    if (triangles.size() % 3 != 0)
        throw ArgumentException("The triangle list must hold three vertex indices per triangle.");
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    for (int32_t index : triangles) {
        if (index < 0 || static_cast<size_t>(index) >= vertices.size())
            throw ArgumentException("A triangle names a vertex outside the vertex list.");
    }
}

}  // namespace

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int32_t> triangles) {
    // Checking before either list is assigned means a throw leaves the old mesh in place.
    CheckMesh(vertices, triangles);
    _vertices = Array<Vector3>(vertices.begin(), vertices.end());
    _triangles = Array<int32_t>(triangles.begin(), triangles.end());
    InvalidateShape();
}

void MeshCollider::SetSharedMesh(const Ref<Mesh>& mesh) {
    _sharedMesh = mesh;
    if (const Mesh* m = mesh.Get()) {
        SetMesh(m->Vertices(), m->Triangles());
    } else {
        SetMesh({}, {});
    }
}

void MeshCollider::ApplyStoredShape() {
    if (_sharedMesh) {
        // Passes a copy, so the argument is not the same object as the field that SetSharedMesh
        // assigns.
        SetSharedMesh(Ref<Mesh>(_sharedMesh));
    } else {
        CheckMesh(Vertices(), Triangles());
        InvalidateShape();
    }
}

void MeshCollider::SetConvex(bool convex) {
    if (_convex == convex) return;
    _convex = convex;
    InvalidateShape();
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vector3& scale) const {
    // A hull needs vertices alone, so a convex collider with no triangles still gets a real shape.
    // The scale is baked into the points.
    if (_convex) {
        if (Vertices().empty()) return std::make_unique<btEmptyShape>();
        return BuildHull(Vertices(), scale);
    }
    if (Triangles().empty()) return std::make_unique<btEmptyShape>();
    return std::make_unique<OwnedTriangleMeshShape>(Vertices(), Triangles(), scale);
}

Vector3 MeshCollider::ClosestPointInShape(const Vector3& point, const Vector3& scale) const {
    // A non-convex or empty mesh gives the point back unchanged.
    if (!_convex || Vertices().empty()) return point;
    const auto hull = BuildHull(Vertices(), scale);
    // A sphere of radius zero stands for the point, so the distance between two convex shapes
    // becomes the distance from point to hull.
    btSphereShape probe(0);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    btGjkPairDetector detector(hull.get(), &probe, &simplex, &penetration);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA.setIdentity();
    input.m_transformB.setIdentity();
    input.m_transformB.setOrigin(detail::ToBt(point));
    btPointCollector result;
    detector.getClosestPoints(input, result, nullptr);
    if (!result.m_hasResult || result.m_distance <= 0) return point;
    // The result lies on the probe, with a normal towards the hull, so walking the distance along
    // it reaches the hull. Margin aside, a point at x = 3 facing a side at x = 1 gives 3 + (-1) *
    // 2 = 1.
    return detail::FromBt(result.m_pointInWorld + result.m_normalOnBInWorld * result.m_distance);
}

}  // namespace engine
