/*
 * Builds a flat skinned strip whose bones are a row of piece objects. ReConstruct replaces the
 * pieces, puts the renderer on the first and hands over to ReconstructMesh; the static overload
 * takes its heights from a callback and can fill other renderers too. It walks the pieces from the
 * start of the strip, with InitIndexes writing four vertices per piece and advancing the running
 * state in InputParams. The setters pick the cheapest sufficient step: a full rebuild, a new mesh
 * or new colours.
 */
#include "effects/physics/skinned_procedural.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/matrix4x4.h"
#include "foundation/relays/engine_extensions.h"

REFLECT_DEFINE(SkinnedProcedural::Piece)
REFLECT_DEFINE(SkinnedProcedural::BoneIndexes)
REFLECT_DEFINE(SkinnedProcedural::InputParams)
REFLECT_DEFINE(SkinnedProcedural)

using engine::Vector2;
using engine::Vector3;

namespace {

/// The lists of one strip build, shared by every strip and never shrunk.
struct SkinnedStripScratch {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<Vector3> normals;
    std::vector<engine::BoneWeight> weights;
    std::vector<int32_t> triangles;
    std::vector<engine::Matrix4x4> bindposes;
    std::vector<engine::Color> colors;
};

// One set of lists serves all builds, so builds must not overlap: a height callback that built
// another strip would overwrite the lists in use.
SkinnedStripScratch& SkinnedStripBuffers() {
    static SkinnedStripScratch scratch;
    return scratch;
}

/// `scale`, kept away from 0 (and from NaN), its sign kept.
float SkinnedStripTextureScale(float scale) {
    constexpr float kMin = SkinnedProcedural::kMinTextureScale;
    if (std::isnan(scale)) return kMin;
    if (std::fabs(scale) < kMin) return scale < 0.0f ? -kMin : kMin;
    return scale;
}

// A difference of 0.01 or less does not count as a change, and neither does NaN, since the
// comparison is then false.
bool SkinnedStripChanged(float from, float to) { return std::fabs(to - from) > 0.01f; }

}  // namespace

// ---- Pieces ------------------------------------------------------------------------------------

SkinnedProcedural::Piece::Piece(const engine::Ref<engine::Transform>& parent, const Vector2& pos,
                                const Vector2& nextPos, int32_t index)
    : _height(Vector2::Distance(pos, nextPos)) {
    tr = engine::GameObject::Create(std::to_string(index))->GetTransform();
    tr->SetParent(parent, true);
    tr->SetLocalPosition({pos.x, pos.y, 0.0f});
    tr->SetLocalScale(Vector3::One);
}

// ---- Building ----------------------------------------------------------------------------------

void SkinnedProcedural::ReConstruct() {
    const engine::Ref<engine::Transform> own = GetTransform();
    EngineExtensions::DestroyAllChildren(own);
    const int32_t count = _numberOfPieces;
    if (count < 2) {
        pieces = nullptr;
        return;
    }
    const auto point = [this](int32_t i) {
        return Vector2(0.0f, _pieceLength * static_cast<float>(i));
    };
    pieces = engine::Array<Piece>(count);
    // With 4 pieces of length 2 this loop places pieces at 0, 2 and 4; the last piece is then
    // added at 4 as well.
    for (int32_t i = 0; i + 1 < count; ++i) pieces[i] = Piece(own, point(i), point(i + 1), i);
    // The last piece stands at the second-to-last point, as tall as the others.
    pieces[count - 1] = Piece(own, point(count - 2), point(count - 1), count - 1);

    // Read before _skin is replaced below, so that the new renderer takes the old mesh over and it
    // is refilled rather than created again.
    const engine::Ref<engine::Mesh> mesh = _skin ? _skin->SharedMesh() : nullptr;
    engine::Array<engine::Ref<engine::Transform>> bones(count);
    for (int32_t i = 0; i < count; ++i) bones[i] = pieces[i].tr;
    _skin = pieces[0].tr->GetGameObject()->AddComponent<engine::SkinnedMeshRenderer>();
    _skin->SetSharedMaterial(_material);
    _skin->SetRootBone(pieces[0].tr);
    _skin->SetBones(std::move(bones));
    // Two bones suffice because InitIndexes gives each vertex two weights.
    _skin->SetQuality(engine::SkinQuality::Bone2);
    if (mesh) _skin->SetSharedMesh(mesh);
    ReconstructMesh();
}

void SkinnedProcedural::ReconstructMesh() {
    if (!_skin) engine::ThrowNullReference();
    InputParams p;
    p.material = _skin->Material();
    p.weightValue = 0.8f;
    p.boneWidth = _width;
    p.pieceLength = _pieceLength;
    // The vertices are offset along this vector, so x here makes the strip's width run along x.
    p.surfaceNormal = {1.0f, 0.0f, 0.0f};
    p.textureHeightMultiplayer = 1.0f;
    p.textureScale = SkinnedStripTextureScale(_textureScale);
    p.uvxCenter = _uvXCenter;
    const float length = ReconstructMesh(
        _skin, pieces.LengthOrZero(), [this](int32_t i) { return pieces[i].Height(); }, p, false,
        _color);
    // The box reaches one strip length each way from zero, leaving room for the strip to swing
    // about its root.
    _skin->SetLocalBounds(engine::Bounds(Vector3::Zero, {2.0f * length, 2.0f * length, 0.0f}));
}

float SkinnedProcedural::ReconstructMesh(const engine::Ref<engine::SkinnedMeshRenderer>& skin,
                                         int32_t pieceCount,
                                         const engine::Func<float, int32_t>& getPieceHeight,
                                         InputParams p, bool useColor, const engine::Color& color) {
    engine::Ref<engine::Mesh> mesh = skin->SharedMesh();
    if (mesh)
        mesh->Clear();
    else
        mesh = engine::Object::Create<engine::Mesh>();
    const int32_t count = std::max(pieceCount, 0);
    const auto vertexCount = static_cast<size_t>(4 * count);
    SkinnedStripScratch& s = SkinnedStripBuffers();
    s.vertices.assign(vertexCount, Vector3::Zero);
    s.uvs.assign(vertexCount, Vector2::Zero);
    s.normals.assign(vertexCount, Vector3::Zero);
    s.weights.assign(vertexCount, engine::BoneWeight{});
    // Room for two quads per piece: its own and the one joining it to the next. The last piece has
    // no joint, so its final six indices stay 0 and form triangles without area.
    s.triangles.assign(static_cast<size_t>(12 * count), 0);
    s.bindposes.assign(static_cast<size_t>(count), engine::Matrix4x4::Identity);

    p.textureScale = SkinnedStripTextureScale(p.textureScale);
    // The texture height of a quarter piece. The first row of vertices sits a quarter up its
    // piece, so v starts there as well: a piece length of 2 with factor and scale 1 gives 0.5.
    const float a = p.textureHeightMultiplayer * p.pieceLength * 0.25f / p.textureScale;
    p.uvyStart += a;
    float length = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        // Undoes the bone's rest position, so that vertices become relative to their bone: a piece
        // starting at y = 4 gets a shift of -4.
        s.bindposes[static_cast<size_t>(i)] = engine::Matrix4x4::Translate({0.0f, -length, 0.0f});
        p.pieceIndex = p.bi.current = i;
        p.bi.next = i + 1;
        AddRect(s.triangles, 12 * i, 4 * i);
        // The joining quad starts at this piece's upper row and ends at the next one's lower row.
        // The last piece has no successor, so its next bone is itself.
        if (i + 1 < count)
            AddRect(s.triangles, 12 * i + 6, 4 * i + 2);
        else
            p.bi.next = count - 1;
        // Set anew for each piece because InitIndexes overwrites phe.
        p.phe = getPieceHeight(i);
        InitIndexes(p, s.vertices, s.uvs, s.normals, s.weights);
        // Changed only after InitIndexes, whose lower row still has to be weighted to the piece
        // before.
        p.bi.previous = i;
        length += p.phe;
        p.startY = length;
    }
    if (count > 0) {
        // The strip's ends reach its first and last points.
        for (size_t k : {size_t{0}, size_t{1}}) {
            s.vertices[k].y = 0.0f;
            s.uvs[k].y -= a;
            s.vertices[vertexCount - 1 - k].y = length;
            s.uvs[vertexCount - 1 - k].y += a;
        }
    }

    // Must come before the triangles, whose indices would not fit into 16 bits.
    if (static_cast<int32_t>(vertexCount) > engine::Mesh::kMaxVertices16Bit)
        mesh->SetIndexFormat(engine::IndexFormat::UInt32);
    mesh->SetVertices(s.vertices);
    mesh->SetTriangles(s.triangles, 0);
    mesh->SetNormals(s.normals);
    mesh->SetUVs(0, s.uvs);
    mesh->SetBindposes(s.bindposes);
    mesh->SetBoneWeights(s.weights);
    if (useColor) SetColors(mesh, color);
    skin->SetSharedMesh(mesh);
    return length;
}

void SkinnedProcedural::InitIndexes(InputParams& p, std::span<Vector3> verts, std::span<Vector2> uv,
                                    std::span<Vector3> normals,
                                    std::span<engine::BoneWeight> weights) {
    const int32_t k = 4 * p.pieceIndex;
    // The last of the four slots is checked in each list before anything is written or p is
    // advanced.
    for (const size_t size : {verts.size(), uv.size(), normals.size(), weights.size()})
        engine::CheckIndex(k + 3, static_cast<long long>(size));
    const auto at = static_cast<size_t>(k);
    const float h = p.phe;
    // The rows lie inside the piece, away from the joints where bones meet: start 4 and height 2
    // give 4.5 and 5.5.
    const float low = p.startY + 0.25f * h;
    const float high = p.startY + 0.75f * h;
    // surfaceOffset slides the strip sideways: a width of 2 spans -1 to 1 at offset 0, and 0 to 2
    // at offset 0.5.
    const float left = p.boneWidth * (p.surfaceOffset - 0.5f);
    const float right = p.boneWidth * (p.surfaceOffset + 0.5f);
    const Vector3& n = p.surfaceNormal;
    verts[at] = {left * n.x, low, left * n.z};
    verts[at + 1] = {right * n.x, low, right * n.z};
    verts[at + 2] = {left * n.x, high, left * n.z};
    verts[at + 3] = {right * n.x, high, right * n.z};

    p.phe = h * p.textureHeightMultiplayer;
    const float scale = SkinnedStripTextureScale(p.textureScale);
    // Half the piece's texture height, the distance between its two rows. uvyStart later moves on
    // by twice that, to the next piece's lower row.
    const float e = p.phe * 0.5f / scale;
    const float half = p.boneWidth * 0.5f / scale;
    uv[at] = {p.uvxCenter - half, p.uvyStart};
    uv[at + 1] = {p.uvxCenter + half, p.uvyStart};
    uv[at + 2] = {p.uvxCenter - half, p.uvyStart + e};
    uv[at + 3] = {p.uvxCenter + half, p.uvyStart + e};
    p.uvyStart += 2.0f * e;

    for (size_t i = at; i < at + 4; ++i) normals[i] = {0.0f, 0.0f, -1.0f};

    // Mirrors small values so that the first bone carries at least half: 0.2 and 0.8 both give
    // 0.8. The lower row then follows the previous piece most, the upper row the current one.
    const float b = p.weightValue < 0.5f ? 1.0f - p.weightValue : p.weightValue;
    engine::BoneWeight lower;
    lower.boneIndex0 = p.bi.previous;
    lower.weight0 = b;
    lower.boneIndex1 = p.bi.current;
    lower.weight1 = 1.0f - b;
    engine::BoneWeight upper;
    upper.boneIndex0 = p.bi.current;
    upper.weight0 = b;
    upper.boneIndex1 = p.bi.next;
    upper.weight1 = 1.0f - b;
    weights[at] = weights[at + 1] = lower;
    weights[at + 2] = weights[at + 3] = upper;
}

void SkinnedProcedural::AddRect(std::span<int32_t> tris, int32_t triStart, int32_t vertStart) {
    // Subtracting 5 makes room for all six indices: with 12 entries the highest start allowed is
    // 6.
    engine::CheckIndex(triStart, static_cast<long long>(tris.size()) - 5);
    const auto t = static_cast<size_t>(triStart);
    const int32_t v = vertStart;
    tris[t] = v;
    tris[t + 1] = v + 1;
    tris[t + 2] = v + 2;
    // Shares the diagonal v + 1 to v + 2 with the first triangle and winds the same way, so both
    // face the same side.
    tris[t + 3] = v + 2;
    tris[t + 4] = v + 1;
    tris[t + 5] = v + 3;
}

void SkinnedProcedural::SetColors(const engine::Ref<engine::Mesh>& mesh, const engine::Color& c) {
    std::vector<engine::Color>& colors = SkinnedStripBuffers().colors;
    // The count comes from the mesh, so its vertices must be set beforehand.
    colors.assign(static_cast<size_t>(mesh->VertexCount()), c);
    mesh->SetColors(std::span<const engine::Color>(colors));
}

// ---- Properties --------------------------------------------------------------------------------

const engine::Array<engine::Ref<engine::Transform>>& SkinnedProcedural::ControlTransforms() const {
    // Needs a renderer, so the strip must have been built; the bones are in piece order.
    return _skin->Bones();
}

void SkinnedProcedural::SetPieceLength(float length) {
    if (!SkinnedStripChanged(_pieceLength, length)) return;
    // Piece positions depend on the length, so new pieces are needed, not just a new mesh.
    _pieceLength = length;
    ReConstruct();
}

void SkinnedProcedural::SetUVXCenter(float center) {
    if (!SkinnedStripChanged(_uvXCenter, center)) return;
    _uvXCenter = center;
    ReConstruct();
}

void SkinnedProcedural::SetTextureScale(float scale) {
    // Limited before the comparison, so that asking again for a too small scale does not rebuild
    // the mesh. Without a renderer the value is not stored.
    scale = SkinnedStripTextureScale(scale);
    if (!SkinnedStripChanged(_textureScale, scale) || !_skin) return;
    _textureScale = scale;
    ReconstructMesh();
}

void SkinnedProcedural::SetWidth(float width) {
    const float old = _width;
    // Stored even when the change is too small to rebuild; the next mesh build uses it.
    _width = width;
    if (SkinnedStripChanged(old, width) && _skin) ReconstructMesh();
}

void SkinnedProcedural::SetNumberOfPieces(int32_t count) {
    // Smaller counts are ignored and the strip stays as it is. An unchanged count still rebuilds.
    if (count < 3) return;
    _numberOfPieces = count;
    ReConstruct();
}

void SkinnedProcedural::SetColor(const engine::Color& color) {
    if (color == _color) return;
    _color = color;
    // Recolours the existing vertices without touching the geometry.
    if (_skin && _skin->SharedMesh()) SetColors(_skin->SharedMesh(), _color);
}
