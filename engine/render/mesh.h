// Mesh: vertex data and triangle lists of one renderable shape, held on the processor side for
// tests to read (nothing is drawn). Every per-vertex channel is either empty or holds exactly
// one entry per vertex, and every triangle index refers to an existing vertex; an operation that
// would break either rule throws ArgumentException and changes nothing.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/list.h"
#include "engine/core/object.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"
#include "engine/render/bone_weight.h"

namespace engine {

/// Width of the stored triangle indices.
enum class IndexFormat : int32_t { UInt16 = 0, UInt32 = 1 };

class Mesh : public Object {
public:
    /// The most vertices a mesh with 16-bit indices may hold.
    static constexpr int32_t kMaxVertices16Bit = 65535;

    /// An empty mesh with one empty sub-mesh and 16-bit indices.
    Mesh();

    int32_t VertexCount() const { return static_cast<int32_t>(_vertices.size()); }

    /// Replaces the positions. Other non-empty channels are cut or padded (with zeros) to the
    /// new count. Fails when the count exceeds the index format's limit or when a triangle
    /// refers to a vertex the new count no longer holds.
    void SetVertices(std::span<const Vector3> vertices);
    const std::vector<Vector3>& Vertices() const { return _vertices; }
    void GetVertices(List<Vector3>& out) const;

    // Per-vertex channels: an empty input removes the channel; any other length than the vertex
    // count is refused.
    void SetNormals(std::span<const Vector3> normals);
    const std::vector<Vector3>& Normals() const { return _normals; }
    void GetNormals(List<Vector3>& out) const;
    void SetTangents(std::span<const Vector4> tangents);
    const std::vector<Vector4>& Tangents() const { return _tangents; }
    void GetTangents(List<Vector4>& out) const;
    /// Colours are one channel: the byte form is stored as its float equivalent (c / 255).
    void SetColors(std::span<const Color> colors);
    void SetColors(std::span<const Color32> colors);
    const std::vector<Color>& Colors() const { return _colors; }
    std::vector<Color32> Colors32() const;
    void GetColors(List<Color>& out) const;
    void GetColors(List<Color32>& out) const;
    /// Texture coordinates of channel 0 or 1; other channels are an argument-out-of-range error.
    void SetUVs(int32_t channel, std::span<const Vector2> uvs);
    const std::vector<Vector2>& UV() const { return _uv[0]; }
    const std::vector<Vector2>& UV2() const { return _uv[1]; }
    void GetUVs(int32_t channel, List<Vector2>& out) const;
    void SetBoneWeights(std::span<const BoneWeight> weights);
    const std::vector<BoneWeight>& BoneWeights() const { return _boneWeights; }
    void GetBoneWeights(List<BoneWeight>& out) const;

    /// Bind poses of the skin's bones; any number, independent of the vertices.
    void SetBindposes(std::span<const Matrix4x4> bindposes);
    const std::vector<Matrix4x4>& Bindposes() const { return _bindposes; }
    void GetBindposes(List<Matrix4x4>& out) const;

    int32_t SubMeshCount() const { return _subMeshCount; }
    /// Grows with empty sub-meshes or drops the last ones; a negative count is refused.
    void SetSubMeshCount(int32_t count);
    /// Sets the triangles of sub-mesh `submesh` (three indices each, `baseVertex` >= 0 added to
    /// every index). Fails for a sub-mesh outside the count, a length that is not a multiple of
    /// 3, or an index (plus the base) outside the vertices. Recomputes the bounds on request.
    void SetTriangles(std::span<const int32_t> triangles, int32_t submesh,
                      bool calculateBounds = true, int32_t baseVertex = 0);
    /// The indices of one sub-mesh with its base vertex added; a sub-mesh outside the count is
    /// an argument-out-of-range error.
    const std::vector<int32_t>& GetTriangles(int32_t submesh) const;
    void GetTriangles(List<int32_t>& out, int32_t submesh) const;
    int32_t GetBaseVertex(int32_t submesh) const;
    /// The indices of every sub-mesh in order.
    std::vector<int32_t> Triangles() const;

    engine::IndexFormat IndexFormat() const { return _indexFormat; }
    /// Switching to 16-bit indices fails while the mesh holds more than 65535 vertices.
    void SetIndexFormat(engine::IndexFormat format);

    const engine::Bounds& Bounds() const { return _bounds; }
    void SetBounds(const engine::Bounds& bounds) { _bounds = bounds; }
    /// The bounds become the box of all vertices (an empty box at the origin without vertices).
    void RecalculateBounds();
    /// Each vertex normal becomes the normalised sum of the face normals of the triangles that
    /// use it, each weighted by its triangle's area; a triangle (a, b, c) faces the side from
    /// which it runs clockwise. Vertices used by no triangle get the zero vector.
    void RecalculateNormals();
    /// Each vertex tangent (x, y, z) becomes the direction in which uv channel 0's u grows over
    /// the triangles that use the vertex, made perpendicular to the vertex normal and unit long;
    /// w is -1 where (normal x tangent) runs against the growth of v, else 1. Without normals the
    /// ones RecalculateNormals would give are used (and not stored); where the uvs give no
    /// direction (none, or degenerate) the tangent is the x axis, or else the y axis, made
    /// perpendicular to the normal, with w 1.
    void RecalculateTangents();

    /// Marks the mesh as frequently updated.
    void MarkDynamic() { _dynamic = true; }
    bool IsDynamic() const { return _dynamic; }

    /// Removes every vertex, channel and triangle: one empty sub-mesh and empty bounds remain.
    /// The index format and the dynamic mark stay.
    void Clear(bool keepVertexLayout = true);

    /// Becomes a copy of `source`: every channel, sub-mesh, bound, index format and the dynamic
    /// mark (the name stays).
    void CopyFrom(const Mesh& source);

private:
    struct SubMesh {
        std::vector<int32_t> indices;  // base vertex already added
        int32_t baseVertex = 0;
    };

    const SubMesh& SubMeshAt(int32_t submesh) const;
    /// The live sub-meshes (the storage beyond them is kept for reuse).
    std::span<const SubMesh> LiveSubMeshes() const {
        return {_subMeshes.data(), static_cast<size_t>(_subMeshCount)};
    }
    template <class T>
    void SetChannel(std::vector<T>& channel, std::span<const T> values, const char* message);

    std::vector<Vector3> _vertices;
    std::vector<Vector3> _normals;
    std::vector<Vector4> _tangents;
    std::vector<Color> _colors;
    std::vector<Vector2> _uv[2];
    std::vector<BoneWeight> _boneWeights;
    std::vector<Matrix4x4> _bindposes;
    std::vector<SubMesh> _subMeshes;  // at least _subMeshCount; emptied ones beyond it
    int32_t _subMeshCount = 1;
    engine::Bounds _bounds;
    engine::IndexFormat _indexFormat = engine::IndexFormat::UInt16;
    bool _dynamic = false;
};

}  // namespace engine
