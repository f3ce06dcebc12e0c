/*
 * Builds one mesh from a set of polygons, with outline normals derived from the outward directions
 * of the edges. Each polygon of three or more corners is put in clockwise order, passed to the
 * shared triangulator and added to the builder as vertices with edge normals; points added by the
 * triangulator follow with their own normals, then the triangles. Vertices and normals must grow
 * in step, since the same index addresses both. A single flush at the end fills the mesh and
 * empties the builder for the next drawing.
 */
#include "level/components/polygon_visualizer.h"

#include <cmath>
#include <span>

#include "engine/core/game_object.h"

REFLECT_DEFINE(BasicPolygonVisualizer::NormalBender)
REFLECT_DEFINE(BasicPolygonVisualizer)

namespace {

template <class T>
std::span<const T> VisualizerSpan(const engine::List<T>& list) {
    // The span borrows the list's storage, so it must be used before the list is changed or
    // cleared.
    return {list.begin(), static_cast<size_t>(list.Count())};
}

engine::Vector2 VisualizerLeft(const engine::Vector2& v) { return {-v.y, v.x}; }

}  // namespace

// ---- MeshBuilder and NormalBender --------------------------------------------------------------

void BasicPolygonVisualizer::MeshBuilder::AddVertices(const ExposedList<engine::Vector2>& points) {
    for (const engine::Vector2& p : points) _vertices.Add({p.x, p.y, 0.0f});
}

void BasicPolygonVisualizer::MeshBuilder::AddTriangles(const ExposedList<int32_t>& indices,
                                                       int32_t startingOffset) {
    // The triangulator numbers each polygon's points from 0, while the mesh holds them all in a
    // row. After a first polygon of 4 vertices, the triangle 0, 1, 2 of the second becomes 4, 5,
    // 6.
    for (const int32_t index : indices) _triangles.Add(index + startingOffset);
}

void BasicPolygonVisualizer::MeshBuilder::Flush(engine::Ref<engine::Mesh>& mesh) {
    // The mesh is taken by reference so that one created here reaches the caller, which then
    // assigns it to the filter.
    if (!mesh) mesh = engine::Object::Create<engine::Mesh>();
    mesh->Clear(true);
    // 16-bit indices cannot address more vertices than this limit, so the wider format is set
    // before the triangles are.
    if (_vertices.Count() > engine::Mesh::kMaxVertices16Bit)
        mesh->SetIndexFormat(engine::IndexFormat::UInt32);
    mesh->SetVertices(VisualizerSpan(_vertices));
    mesh->SetUVs(0, VisualizerSpan(_uvs));
    mesh->SetTriangles(VisualizerSpan(_triangles), 0);
    mesh->SetNormals(VisualizerSpan(_normals));
    _vertices.Clear();
    _triangles.Clear();
    _normals.Clear();
    _uvs.Clear();
}

// Gives the length left for the x and y part of a unit vector with this z: 0.6 leaves 0.8. z must
// lie between -1 and 1, or the root is not a number.
void BasicPolygonVisualizer::NormalBender::Initialize() { _xyMult = std::sqrt(1.0f - z * z); }

// ---- BasicPolygonVisualizer --------------------------------------------------------------------

std::shared_ptr<IPolygonRenderer> BasicPolygonVisualizer::Visualize(
    engine::Array<Polygon>& polygons, const engine::Vector3& offset,
    const engine::Quaternion& rotation, bool final, const engine::Ref<engine::Transform>& parent,
    const engine::Color& color) {
    const engine::Ref<engine::GameObject> object = engine::GameObject::Create("polygon");
    const engine::Ref<engine::Transform> transform = object->GetTransform();
    transform->SetParent(parent, false);
    transform->SetLocalPosition(offset);
    transform->SetLocalRotation(rotation);
    const auto mr = object->AddComponent<engine::MeshRenderer>();
    const auto mf = object->AddComponent<engine::MeshFilter>();
    UpdateVisuals(mr, mf, polygons);
    return std::make_shared<Renderer>(transform);
}

void BasicPolygonVisualizer::UpdateVisuals(const engine::Ref<engine::Object>& obj,
                                           engine::Array<Polygon>& polygons) {
    engine::Ref<engine::GameObject> object = obj.As<engine::GameObject>();
    // Accepts the object itself or one of its components; anything else, or an object without both
    // a renderer and a filter, is left untouched.
    if (!object)
        if (const auto component = obj.As<engine::Component>()) object = component->GetGameObject();
    if (!object) return;
    const auto mr = object->GetComponent<engine::MeshRenderer>();
    const auto mf = object->GetComponent<engine::MeshFilter>();
    if (mr && mf) UpdateVisuals(mr, mf, polygons);
}

void BasicPolygonVisualizer::UpdateVisuals(const engine::Ref<engine::MeshRenderer>& mr,
                                           const engine::Ref<engine::MeshFilter>& mf,
                                           engine::Array<Polygon>& polygons) {
    mr->SetSharedMaterial(material);
    Triangulator& triangulator = Triangulator::Instance();
    // A mesh already on the filter is refilled in place, so other users of that mesh see the
    // change too. Without one, Flush creates it.
    engine::Ref<engine::Mesh> mesh = mf->SharedMesh();
    for (int32_t i = 0; i < polygons.LengthOrZero(); ++i) {
        Polygon& polygon = polygons[i];
        // Replaces null corners in the caller's own polygon with an empty array, so that the
        // length can be read next.
        if (polygon.corners.IsNull()) polygon.corners = engine::Array<Corner>();
        if (polygon.corners.Length() <= 2) continue;
        UpdateCorners(polygon);
        ExposedList<engine::Vector2>& points = triangulator.Points();
        for (const Corner& corner : _corners) points.Add(corner.position);
        // Taken before this polygon's vertices are added, as the base for its extra normals and
        // its triangles.
        const int32_t first = _builder.CurrentVertexCount();
        _builder.AddVertices(points);
        AddEdgeNormals(points);
        const ExposedList<int32_t>& indices = triangulator.Triangulate(triangulationMode);
        _builder.AddVertices(triangulator.ExtraPoints());
        AddExtraNormals(triangulator.ExtraEdges(), first);
        _builder.AddTriangles(indices, first);
    }
    _builder.Flush(mesh);
    mf->SetSharedMesh(mesh);
}

void BasicPolygonVisualizer::UpdateCorners(const Polygon& polygon) {
    const engine::Array<Corner>& corners = polygon.corners;
    const int32_t n = corners.LengthOrZero();
    float s = 0.0f;
    for (int32_t j = 0; j < n; ++j) {
        const engine::Vector2& a = corners[(j + n - 1) % n].position;
        const engine::Vector2& b = corners[j].position;
        // Summed over the edges, this is positive for a clockwise outline with y up: (0,0), (0,1),
        // (1,1) gives -1 + 0 + 2 = 1. Other outlines are copied in reverse, so corner 3 of 4 comes
        // first.
        s += (b.x - a.x) * (a.y + b.y);
    }
    _corners.Clear();
    for (int32_t j = 0; j < n; ++j) _corners.Add(corners[s > 0.0f ? j : n - 1 - j]);
}

void BasicPolygonVisualizer::AddEdgeNormals(const ExposedList<engine::Vector2>& edgePoints) {
    edgeNormals.Initialize();
    engine::List<engine::Vector3>& normals = _builder.Normals();
    const int32_t first = normals.Count();
    const int32_t n = edgePoints.Count();
    // Placeholders, so that the loop below can write by index.
    for (int32_t k = 0; k < n; ++k) normals.Add(engine::Vector3::Zero);
    for (int32_t k = 0; k < n; ++k) {
        const engine::Vector2& prev = edgePoints.array[(k + n - 1) % n];
        const engine::Vector2& at = edgePoints.array[k];
        const engine::Vector2& next = edgePoints.array[(k + 1) % n];
        // On a clockwise outline the left side of each edge is the outside, so the sum points
        // outward between both edges. At (0,1) of a clockwise unit square, (-1,0) and (0,1) give
        // about (-0.71, 0.71).
        const engine::Vector2 sum =
            VisualizerLeft(at - prev).Normalized() + VisualizerLeft(next - at).Normalized();
        normals[first + k] = edgeNormals.Bend(sum.Normalized());
    }
}

void BasicPolygonVisualizer::AddExtraNormals(
    const ExposedList<Triangulator::ExtraEdgeDetails>& details, int32_t offset) {
    engine::List<engine::Vector3>& normals = _builder.Normals();
    while (normals.Count() < _builder.CurrentVertexCount()) normals.Add({0.0f, 0.0f, -1.0f});
    for (const Triangulator::ExtraEdgeDetails& d : details) {
        const engine::Vector3 n1 = normals[offset + d.p1];
        const engine::Vector3 n2 = normals[offset + d.p2];
        // Replaces the default normal of a point lying between two others with a blend of theirs:
        // a lerp of 0.25 lies a quarter of the way from n1 to n2. The indices count from the
        // polygon's first vertex, hence the offset.
        normals[offset + d.index] = n1 + (n2 - n1) * d.lerp;
    }
}
