/*
 * Bends copies of a reference mesh along a Bezier path, laid end to end. Reconstruct copies the
 * mesh into shared scratch, turns the chosen axis to x and sorts the vertices by x. Bend then
 * walks that order and the path together: the x gap between neighbouring vertices is how far the
 * path cursor advances. Setters only mark and enable the line, leaving the rebuild to Update. The
 * scratch holds one line's data at a time, so a rebuild claims it first.
 */
#include "effects/meshes/line3d.h"

#include <algorithm>
#include <string>

#include "effects/meshes/mesh_output.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "foundation/geometry/scratch_guard.h"
#include "foundation/relays/engine_extensions.h"
#include "foundation/relays/math_extensions.h"

REFLECT_DEFINE(Line3D)

using engine::Vector3;

namespace {

// Keeps the scale positive: with a zero x scale the walk would never advance along the path, and a
// negative one would reverse the x order it depends on.
constexpr float kMinimumMeshScale = 0.01f;
// A line longer than this many output vertices is cut: a path far longer than its mesh would
// otherwise grow the mesh without bound.
constexpr int32_t kMaxLineVertices = 1 << 18;

}  // namespace

struct Line3D::Scratch {
    /// The output being assembled.
    MeshBuilder _meshBuilder;
    /// The working copy of the reference mesh.
    MeshBuilder _meshData;
    ExposedList<int32_t> _vertexOrder;
    ExposedList<int32_t> _vertexReverseMap;
    Comparer _comparer;
    ScratchGuard guard{"A line is already being rebuilt."};
};

Line3D::Scratch& Line3D::Shared() {
    static Scratch scratch;
    return scratch;
}

// ---- Comparer and MeshEnumerator ---------------------------------------------------------------

int32_t Line3D::Comparer::Compare(int32_t a, int32_t b) const {
    const float xa = (*vertices)[a].x;
    const float xb = (*vertices)[b].x;
    if (xa < xb) return -1;
    return xa > xb ? 1 : 0;
}

Line3D::MeshEnumerator::MeshEnumerator(const engine::Bounds& bounds, const Vector3& scale)
    : _lastX(bounds.Min().x * scale.x),
      _xStart(bounds.Min().x * scale.x),
      _meshBounds(bounds),
      _scale(scale) {}

// _lastValidCount is taken before the append, so a vertex that proves to lie past the path's end
// stays out of every triangle. The scale applies after the turn to x, so its x stretches along the
// path whichever axis was chosen. At scale 2, vertices at x -1, 0 and 1 give distances 0, 2 and 2.
Vector3 Line3D::MeshEnumerator::AppendNext(const MeshBuilder& source,
                                           const ExposedList<int32_t>& order, MeshBuilder& output) {
    _lastValidCount = output.vertices.Count();
    const int32_t index = order.array[_nextIndex];
    output.AddFrom(source, index);
    const Vector3 at = Vector3::Scale(source.vertices[index], _scale);
    output.vertices[output.vertices.Count() - 1] = at;
    CurrentDistance = at.x - _lastX;
    _lastX = at.x;
    ++_nextIndex;
    return at;
}

void Line3D::MeshEnumerator::AddTriangles(const MeshBuilder& source,
                                          const ExposedList<int32_t>& reverseMap,
                                          MeshBuilder& output) const {
    // The number of vertices output before this repetition. If a mesh of 3 vertices is cut at the
    // second vertex of its second repetition, the output holds 5 and _nextIndex is 2, so base is
    // 3. _lastValidCount is then 4, and a triangle that needs the vertex of rank 1, output index
    // 4, is dropped.
    const int32_t base = output.vertices.Count() - _nextIndex;
    for (int32_t s = 0; s < source.subTriangles.Count(); ++s) {
        output.MoveToSpecificSubMesh(s);
        const engine::List<int32_t>& triangles = source.subTriangles.array[s];
        for (int32_t t = 0; t + 2 < triangles.Count(); t += 3) {
            const int32_t a = base + reverseMap.array[triangles[t]];
            const int32_t b = base + reverseMap.array[triangles[t + 1]];
            const int32_t c = base + reverseMap.array[triangles[t + 2]];
            if (a < _lastValidCount && b < _lastValidCount && c < _lastValidCount)
                output.AddTriangle(a, b, c);
        }
    }
}

void Line3D::MeshEnumerator::Restart() {
    _nextIndex = 0;
    _lastValidCount = 0;
    // The next repetition's first vertex then has distance 0 and shares its path point with the
    // last vertex of this one, so repetitions meet without a gap.
    _lastX = _xStart;
}

// ---- Line3D ------------------------------------------------------------------------------------

void Line3D::EnsureInitialization() {
    if (_mr) return;
    _mr = EngineExtensions::GetOrAddComponent<engine::MeshRenderer>(GetGameObject());
    _mf = EngineExtensions::GetOrAddComponent<engine::MeshFilter>(GetGameObject());
}

engine::Ref<engine::MeshRenderer> Line3D::Renderer() {
    EnsureInitialization();
    return _mr;
}

engine::Ref<engine::MeshFilter> Line3D::MeshFilter() {
    EnsureInitialization();
    return _mf;
}

void Line3D::SetMesh(const engine::Ref<engine::Mesh>& mesh) {
    if (mesh == _mesh) return;
    _mesh = mesh;
    SetEnabled(true);
    _isDirty = true;
}

void Line3D::SetMeshScale(const Vector3& scale) {
    const Vector3 clamped(std::max(scale.x, kMinimumMeshScale),
                          std::max(scale.y, kMinimumMeshScale),
                          std::max(scale.z, kMinimumMeshScale));
    if (clamped == _meshScale) return;
    _meshScale = clamped;
    _isDirty = true;
    SetEnabled(true);
}

void Line3D::SetTileMode(Mode mode) {
    if (mode == _mode) return;
    _mode = mode;
    _isDirty = true;
    SetEnabled(true);
}

void Line3D::SetTileDirection(Direction direction) {
    if (direction == _direction) return;
    _direction = direction;
    _isDirty = true;
    SetEnabled(true);
}

void Line3D::Awake() {
    EnsureInitialization();
    SetEnabled(false);
    if (reconstructOnAwake) Reconstruct();
}

void Line3D::Update() {
    if (_isDirty) {
        // Cleared before the rebuild, so one that returns early, for want of a mesh for example,
        // is not tried again until the line is marked again.
        _isDirty = false;
        Reconstruct();
    }
    SetEnabled(false);
}

void Line3D::AlignEndPoints() {
    if (!path || path->PointCount() == 0) return;
    ExposedList<BezierPath3D::Point>& points = path->Points();
    for (const int32_t i : {0, points.Count() - 1}) {
        BezierPath3D::Point& p = points.array[i];
        p.leftControl.y = p.position.y;
        p.rightControl.y = p.position.y;
    }
}

Vector3 Line3D::LocalToWorld(const Axis& a, const Vector3& local) {
    return a.right * local.z + a.up * local.y + a.forward * local.x;
}

// Both turns are rotations by a quarter, not mirrorings, so the triangles keep their winding. The
// high end of the chosen axis goes to low x and so to the start of each repetition: for Y, (0, 2,
// 0) becomes (-2, 0, 0).
void Line3D::Swizzle(MeshBuilder& data, Direction direction) {
    if (direction == Direction::X) return;
    const auto turn = [direction](Vector3& v) {
        v = direction == Direction::Y ? Vector3(-v.y, v.x, v.z) : Vector3(-v.z, v.y, v.x);
    };
    for (Vector3& v : data.vertices) turn(v);
    for (Vector3& n : data.normals) turn(n);
}

// The order leads from rank to mesh vertex, the reverse map from mesh vertex to rank, which
// AddTriangles needs to renumber triangles. For x values 5, 1 and 3 the order is 1, 2, 0 and the
// map 2, 0, 1. Vertices of equal x may come in either order, as the distance between them is 0.
void Line3D::BuildVertexOrder(Scratch& scratch) {
    const int32_t n = scratch._meshData.vertices.Count();
    scratch._comparer.vertices = &scratch._meshData.vertices;
    scratch._vertexOrder.SetCountFast(n);
    scratch._vertexReverseMap.SetCountFast(n);
    for (int32_t i = 0; i < n; ++i) scratch._vertexOrder.array[i] = i;
    const Comparer& comparer = scratch._comparer;
    std::sort(scratch._vertexOrder.array.begin(), scratch._vertexOrder.array.begin() + n,
              [&comparer](int32_t a, int32_t b) { return comparer.Compare(a, b) < 0; });
    for (int32_t i = 0; i < n; ++i)
        scratch._vertexReverseMap.array[scratch._vertexOrder.array[i]] = i;
}

void Line3D::Reconstruct() {
    EnsureInitialization();
    if (!path || path->PointCount() < 2) {
        _mr->SetEnabled(false);
        return;
    }
    if (!_mesh) return;
    // Looked up at each rebuild, so a collider added since the last one is found.
    _collider = GetComponent<engine::MeshCollider>();
    if (!_mr->Enabled()) _mr->SetEnabled(true);

    Scratch& scratch = Shared();
    const ScratchGuard::Scope claim = scratch.guard.Claim();
    scratch._meshBuilder.Clear();
    scratch._meshData.FillValues(_mesh);
    Swizzle(scratch._meshData, _direction);
    const engine::Bounds bounds = scratch._meshData.CalculateBounds();
    // Without length along x no vertex would move the cursor, and Bend would pile up copies until
    // the vertex budget ran out. The negated test catches NaN too.
    if (!(bounds.Size().x > 0.0f)) {
        scratch._meshData.Clear();
        return;
    }
    BuildVertexOrder(scratch);
    if (!Bend(scratch, bounds))
        engine::Debug::LogWarning("The line on '" + GetGameObject()->Name() + "' reached " +
                                  std::to_string(kMaxLineVertices) +
                                  " vertices; the rest of its path stays bare.");
    WriteOutput(scratch._meshBuilder);
    scratch._meshBuilder.Clear();
    scratch._meshData.Clear();
}

bool Line3D::Bend(Scratch& scratch, const engine::Bounds& bounds) const {
    const MeshBuilder& data = scratch._meshData;
    MeshBuilder& output = scratch._meshBuilder;
    const int32_t count = data.vertices.Count();
    const bool hasNormals = data.normals.Count() > 0;
    MeshEnumerator walk(bounds, _meshScale);
    BezierPath3D::SegmentEnumerator cursor = path->GetEnumerator(1.0f);
    (void)cursor.MoveForward(0.0f);
    Axis axis(cursor.CurrentDirection(), cursor.CurrentNormal());
    bool atEnd = false;
    for (;;) {
        // Every vertex so far has been placed, so all count as valid. Right after a full
        // repetition _nextIndex is 0, base equals the vertex count and no triangle is added twice.
        if (output.vertices.Count() >= kMaxLineVertices) {
            walk._lastValidCount = output.vertices.Count();
            walk.AddTriangles(data, scratch._vertexReverseMap, output);
            return false;
        }
        const Vector3 at = walk.AppendNext(data, scratch._vertexOrder, output);
        if (walk.CurrentDistance > 0.0f) {
            // A vertex that lands on the path's end (within rounding) is still placed there.
            if (atEnd || !cursor.MoveForward(walk.CurrentDistance)) {
                // Once atEnd is set, further vertices at the same x still go on the end point, and
                // the first one beyond it stops the walk.
                if (atEnd || !MathExtensions::ApproximatelyClose(cursor.Leftover(), 0.0f)) break;
                atEnd = true;
            }
            axis = Axis(cursor.CurrentDirection(), cursor.CurrentNormal());
        }
        const int32_t last = output.vertices.Count() - 1;
        // at.x is left out because the cursor has already travelled it; only the offsets across
        // the path remain.
        output.vertices[last] = cursor.CurrentPoint() + axis.up * at.y + axis.right * at.z;
        if (hasNormals) {
            const Vector3 n = output.normals[last];
            output.normals[last] = axis.forward * n.x + axis.up * n.y + axis.right * n.z;
        }
        if (walk._nextIndex == count) {
            walk._lastValidCount = output.vertices.Count();
            walk.AddTriangles(data, scratch._vertexReverseMap, output);
            walk.Restart();
        }
    }
    walk.AddTriangles(data, scratch._vertexReverseMap, output);
    return true;
}

void Line3D::WriteOutput(const MeshBuilder& built) {
    engine::Ref<engine::Mesh> mesh = _mf->SharedMesh();
    if (!mesh) {
        mesh = engine::Object::Create<engine::Mesh>();
        _mf->SetSharedMesh(mesh);
    }
    MeshOutput::Write(built, mesh);
    if (_collider) _collider->SetSharedMesh(mesh);
}
