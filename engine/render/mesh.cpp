/*
 * Stores and checks mesh data, and derives bounds, normals and tangents from it. Vertices come
 * first: the channel and triangle setters check against the current vertex count, and SetVertices
 * in turn checks the triangles already stored. Indices are kept with their base vertex added, so
 * the recalculations use them directly on the positions. Sub-mesh storage may be longer than the
 * live count, so loops go through LiveSubMeshes. Apart from SetTriangles, which refreshes the
 * bounds on request, changing the geometry does not update derived data.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/base/errors.h"

namespace engine {

namespace {

template <class T>
void CopyInto(const std::vector<T>& source, List<T>& out) {
    out.Clear();
    out.Reserve(static_cast<int32_t>(source.size()));
    for (const T& item : source) out.Add(item);
}

// An empty channel means absent and must stay so; resizing it too would turn a missing channel
// into one full of default values.
template <class T>
void Resize(std::vector<T>& channel, size_t count) {
    if (!channel.empty()) channel.resize(count);
}

void CheckUVChannel(int32_t channel) {
    if (channel < 0 || channel > 1) ThrowArgumentOutOfRange("channel");
}

[[noreturn]] void ThrowTooManyVertices() {
    throw ArgumentException("A mesh with 16-bit indices holds at most 65535 vertices.");
}

}  // namespace

// One stored sub-mesh matches the initial _subMeshCount of 1.
Mesh::Mesh() : _subMeshes(1) {}

void Mesh::SetVertices(std::span<const Vector3> vertices) {
    const auto count = static_cast<int64_t>(vertices.size());
    if (_indexFormat == engine::IndexFormat::UInt16 && count > kMaxVertices16Bit)
        ThrowTooManyVertices();
    // Both checks run before the first assignment, so a refused call leaves the mesh as it was.
    // Stored indices are never negative, so the upper bound is enough. To shrink a mesh below its
    // highest index, replace the triangles or call Clear first.
    for (const SubMesh& sub : LiveSubMeshes())
        for (int32_t index : sub.indices)
            if (index >= count)
                throw ArgumentException(
                    "The triangles refer to vertices beyond the new vertex count.");
    _vertices.assign(vertices.begin(), vertices.end());
    const auto n = _vertices.size();
    Resize(_normals, n);
    Resize(_tangents, n);
    Resize(_colors, n);
    Resize(_uv[0], n);
    Resize(_uv[1], n);
    Resize(_boneWeights, n);
}

// The length is checked before the channel is touched, so a failed call keeps the old values. An
// empty span passes whatever the vertex count and leaves the channel absent.
template <class T>
void Mesh::SetChannel(std::vector<T>& channel, std::span<const T> values, const char* message) {
    if (!values.empty() && values.size() != _vertices.size()) throw ArgumentException(message);
    channel.assign(values.begin(), values.end());
}

void Mesh::SetNormals(std::span<const Vector3> normals) {
    SetChannel(_normals, normals, "The normals must number as many as the vertices.");
}

void Mesh::SetTangents(std::span<const Vector4> tangents) {
    SetChannel(_tangents, tangents, "The tangents must number as many as the vertices.");
}

void Mesh::SetColors(std::span<const Color> colors) {
    SetChannel(_colors, colors, "The colours must number as many as the vertices.");
}

void Mesh::SetColors(std::span<const Color32> colors) {
    std::vector<Color> converted(colors.begin(), colors.end());
    SetColors(std::span<const Color>(converted));
}

std::vector<Color32> Mesh::Colors32() const {
    return std::vector<Color32>(_colors.begin(), _colors.end());
}

void Mesh::SetUVs(int32_t channel, std::span<const Vector2> uvs) {
    // Must come before the array access below, since _uv has only two entries.
    CheckUVChannel(channel);
    SetChannel(_uv[channel], uvs, "The texture coordinates must number as many as the vertices.");
}

void Mesh::SetBoneWeights(std::span<const BoneWeight> weights) {
    SetChannel(_boneWeights, weights, "The bone weights must number as many as the vertices.");
}

void Mesh::SetBindposes(std::span<const Matrix4x4> bindposes) {
    _bindposes.assign(bindposes.begin(), bindposes.end());
}

void Mesh::GetVertices(List<Vector3>& out) const { CopyInto(_vertices, out); }
void Mesh::GetNormals(List<Vector3>& out) const { CopyInto(_normals, out); }
void Mesh::GetTangents(List<Vector4>& out) const { CopyInto(_tangents, out); }
void Mesh::GetColors(List<Color>& out) const { CopyInto(_colors, out); }
void Mesh::GetColors(List<Color32>& out) const { CopyInto(Colors32(), out); }
void Mesh::GetUVs(int32_t channel, List<Vector2>& out) const {
    CheckUVChannel(channel);
    CopyInto(_uv[channel], out);
}
void Mesh::GetBoneWeights(List<BoneWeight>& out) const { CopyInto(_boneWeights, out); }
void Mesh::GetBindposes(List<Matrix4x4>& out) const { CopyInto(_bindposes, out); }

void Mesh::SetSubMeshCount(int32_t count) {
    if (count < 0) ThrowArgumentOutOfRange("count");
    if (static_cast<size_t>(count) > _subMeshes.size())
        _subMeshes.resize(static_cast<size_t>(count));
    // Dropped sub-meshes are emptied, not erased, so growing again finds them blank. Going from 3
    // to 1 clears entries 1 and 2; going back to 3 shows both empty.
    for (int32_t s = count; s < _subMeshCount; ++s) {
        _subMeshes[static_cast<size_t>(s)].indices.clear();
        _subMeshes[static_cast<size_t>(s)].baseVertex = 0;
    }
    _subMeshCount = count;
}

const Mesh::SubMesh& Mesh::SubMeshAt(int32_t submesh) const {
    // Tests the live count, not the storage size, so emptied sub-meshes beyond the count stay out
    // of reach.
    if (submesh < 0 || submesh >= SubMeshCount()) ThrowArgumentOutOfRange("submesh");
    return _subMeshes[static_cast<size_t>(submesh)];
}

void Mesh::SetTriangles(std::span<const int32_t> triangles, int32_t submesh, bool calculateBounds,
                        int32_t baseVertex) {
    // Called only for its range check; the writable entry is fetched after all checks have passed.
    SubMeshAt(submesh);
    if (baseVertex < 0) ThrowArgumentOutOfRange("baseVertex");
    if (triangles.size() % 3 != 0)
        throw ArgumentException("The number of triangle indices must be a multiple of 3.");
    const int64_t count = VertexCount();
    // The sum is taken in 64 bits so that a large index plus base cannot overflow. With baseVertex
    // 4, the indices 0, 1, 2 need at least 7 vertices and are stored as 4, 5, 6.
    for (int32_t index : triangles)
        if (index < 0 || static_cast<int64_t>(index) + baseVertex >= count)
            throw ArgumentException("A triangle refers to a vertex outside the mesh's vertices.");
    SubMesh& sub = _subMeshes[static_cast<size_t>(submesh)];
    sub.indices.assign(triangles.begin(), triangles.end());
    for (int32_t& index : sub.indices) index += baseVertex;
    sub.baseVertex = baseVertex;
    if (calculateBounds) RecalculateBounds();
}

const std::vector<int32_t>& Mesh::GetTriangles(int32_t submesh) const {
    return SubMeshAt(submesh).indices;
}

void Mesh::GetTriangles(List<int32_t>& out, int32_t submesh) const {
    CopyInto(SubMeshAt(submesh).indices, out);
}

// Already contained in the stored indices; adding it to the result of GetTriangles would count it
// twice.
int32_t Mesh::GetBaseVertex(int32_t submesh) const { return SubMeshAt(submesh).baseVertex; }

std::vector<int32_t> Mesh::Triangles() const {
    std::vector<int32_t> all;
    for (const SubMesh& sub : LiveSubMeshes())
        all.insert(all.end(), sub.indices.begin(), sub.indices.end());
    return all;
}

// Must be switched to UInt32 before SetVertices is given more than 65535 vertices.
void Mesh::SetIndexFormat(engine::IndexFormat format) {
    if (format == engine::IndexFormat::UInt16 && VertexCount() > kMaxVertices16Bit)
        ThrowTooManyVertices();
    _indexFormat = format;
}

void Mesh::RecalculateBounds() {
    if (_vertices.empty()) {
        _bounds = engine::Bounds();
        return;
    }
    // Starting from a real vertex, not from zero, keeps the origin out of the box of a mesh that
    // lies away from it.
    Vector3 min = _vertices.front(), max = _vertices.front();
    for (const Vector3& v : _vertices) {
        min = Vector3::Min(min, v);
        max = Vector3::Max(max, v);
    }
    _bounds.SetMinMax(min, max);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> sums(_vertices.size());
    for (const SubMesh& sub : LiveSubMeshes()) {
        const auto& t = sub.indices;
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const Vector3& a = _vertices[static_cast<size_t>(t[i])];
            const Vector3& b = _vertices[static_cast<size_t>(t[i + 1])];
            const Vector3& c = _vertices[static_cast<size_t>(t[i + 2])];
            // Its length is twice the triangle's area: the weight comes with the direction.
            const Vector3 face = Vector3::Cross(b - a, c - a);
            for (size_t k = 0; k < 3; ++k) sums[static_cast<size_t>(t[i + k])] += face;
        }
    }
    // Normalised by the exact length, so that the normals of very small shapes stay unit long.
    for (Vector3& n : sums) {
        const float length = n.Magnitude();
        // An unused vertex, or one whose faces cancel out, has length 0; dividing by it would give
        // NaN, so it gets the zero vector.
        n = length > 0.0f && std::isfinite(length) ? n / length : Vector3::Zero;
    }
    _normals = std::move(sums);
}

namespace {

/// `axis` made perpendicular to `normal` and unit long; false when nothing is left of it.
bool MeshTangentAlong(const Vector3& axis, const Vector3& normal, Vector3& tangent) {
    // Removes the part of the axis that runs along the normal, which must be unit long or zero.
    // Axis (1, 1, 0) with normal (0, 1, 0) has dot product 1 and leaves (1, 0, 0).
    const Vector3 t = axis - normal * Vector3::Dot(normal, axis);
    const float length = t.Magnitude();
    // Written as a negated comparison so that a NaN length is refused too. On false the output
    // tangent is left untouched.
    if (!(length > 1e-6f) || !std::isfinite(length)) return false;
    tangent = t / length;
    return true;
}

}  // namespace

// Sums per vertex the directions in which u and v grow over its triangles, then makes the u sum
// perpendicular to the normal and takes the sign of w from the v sum.
void Mesh::RecalculateTangents() {
    const size_t n = _vertices.size();
    // Scratch kept from call to call, so that a mesh rebuilt each frame allocates nothing.
    thread_local std::vector<Vector3> uGrowth, vGrowth, faceNormals;
    // The scratch still holds the previous call's values, so it is zeroed before summing;
    // faceNormals only when it will be used.
    uGrowth.assign(n, Vector3::Zero);
    vGrowth.assign(n, Vector3::Zero);
    const bool hasNormals = _normals.size() == n;
    const bool hasUV = _uv[0].size() == n;
    if (!hasNormals) faceNormals.assign(n, Vector3::Zero);
    for (const SubMesh& sub : LiveSubMeshes()) {
        const auto& t = sub.indices;
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const size_t a = static_cast<size_t>(t[i]), b = static_cast<size_t>(t[i + 1]),
                         c = static_cast<size_t>(t[i + 2]);
            const Vector3 e1 = _vertices[b] - _vertices[a];
            const Vector3 e2 = _vertices[c] - _vertices[a];
            if (!hasNormals) {
                const Vector3 face = Vector3::Cross(e1, e2);
                for (const size_t k : {a, b, c}) faceNormals[k] += face;
            }
            // Comes after the face normals, which are needed even without texture coordinates.
            if (!hasUV) continue;
            const Vector2 w1 = _uv[0][b] - _uv[0][a];
            const Vector2 w2 = _uv[0][c] - _uv[0][a];
            const float r = w1.x * w2.y - w2.x * w1.y;
            // r is twice the signed uv area of the triangle; at zero the uvs span no area and the
            // division below has no answer.
            if (r == 0.0f || !std::isfinite(r)) continue;
            // Solves e1 = u * w1.x + v * w1.y and e2 = u * w2.x + v * w2.y. With e1 (4, 0, 0), e2
            // (0, 3, 0), w1 (2, 0) and w2 (0, 1), r is 2, u is (2, 0, 0) and v is (0, 3, 0).
            const Vector3 u = (e1 * w2.y - e2 * w1.y) / r;
            const Vector3 v = (e2 * w1.x - e1 * w2.x) / r;
            for (const size_t k : {a, b, c}) {
                uGrowth[k] += u;
                vGrowth[k] += v;
            }
        }
    }
    _tangents.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Vector3 normal = hasNormals ? _normals[i] : faceNormals[i].Normalized();
        Vector3 tangent;
        float w = 1.0f;
        if (MeshTangentAlong(uGrowth[i], normal, tangent)) {
            // Mirrored uvs make v grow against normal x tangent, which gives -1.
            w = Vector3::Dot(Vector3::Cross(normal, tangent), vGrowth[i]) < 0.0f ? -1.0f : 1.0f;
        } else if (!MeshTangentAlong(Vector3::Right, normal, tangent)) {
            (void)MeshTangentAlong(Vector3::Up, normal, tangent);
        }
        _tangents[i] = Vector4(tangent.x, tangent.y, tangent.z, w);
    }
}

void Mesh::Clear(bool keepVertexLayout) {
    _vertices.clear();
    _normals.clear();
    _tangents.clear();
    _colors.clear();
    _uv[0].clear();
    _uv[1].clear();
    _boneWeights.clear();
    _bindposes.clear();
    SetSubMeshCount(1);
    // SetSubMeshCount(1) empties only the entries from 1 on, so the first is cleared by hand. It
    // exists even after a count of 0, because the storage never shrinks below one entry.
    _subMeshes.front().indices.clear();
    _subMeshes.front().baseVertex = 0;
    _bounds = engine::Bounds();
}

// Copies without checks, since the source already keeps the mesh rules. A field added to Mesh must
// be added here as well.
void Mesh::CopyFrom(const Mesh& source) {
    if (&source == this) return;
    _vertices = source._vertices;
    _normals = source._normals;
    _tangents = source._tangents;
    _colors = source._colors;
    _uv[0] = source._uv[0];
    _uv[1] = source._uv[1];
    _boneWeights = source._boneWeights;
    _bindposes = source._bindposes;
    _subMeshes = source._subMeshes;
    _subMeshCount = source._subMeshCount;
    _bounds = source._bounds;
    _indexFormat = source._indexFormat;
    _dynamic = source._dynamic;
}

}  // namespace engine
