/*
 * Draws a textured strip as a mesh skinned to a chain of piece transforms, so that moving the
 * pieces bends the strip, and can turn the pieces into hinged bodies. Setters store a value and
 * note how much has to be rebuilt; Update does that work and switches the component off again. The
 * rebuilds nest: making the pieces leads to laying them out, which leads to building the mesh,
 * while a colors-only rebuild reads the existing mesh back. They all fill one shared builder,
 * which must be left empty for the next strip.
 */
#include "level/components/line_renderer_plus.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/physics2d/joint2d.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "foundation/geometry/mesh_builder.h"

REFLECT_DEFINE(LineRendererPlus::Piece)
REFLECT_DEFINE(LineRendererPlus::Sprites)
REFLECT_DEFINE(LineRendererPlus::PhysicalProperties)
REFLECT_DEFINE(LineRendererPlus)

using engine::Vector2;
using engine::Vector3;

namespace {

// SetWidth and SetPieceLength raise smaller values to this, so neither size can become zero or
// negative: -2 is stored as 0.001.
constexpr float kMinimumSize = 0.001f;

/// The one builder of every strip; each build leaves it empty.
MeshBuilder& SharedBuilder() {
    static MeshBuilder builder;
    return builder;
}

/// The sprite's rectangle in texture space; a missing sprite spans the width with no height.
engine::Rect UVRect(const engine::Ref<engine::Sprite>& sprite) {
    // The zero height gives the missing part a length of zero, which PutSprite skips.
    if (!sprite) return {0.0f, 0.0f, 1.0f, 0.0f};
    const engine::Ref<engine::Texture> texture = sprite->Texture().As<engine::Texture>();
    if (!texture) engine::ThrowNullReference();
    const engine::Rect& rect = sprite->GetRect();
    const float w = static_cast<float>(texture->Width());
    const float h = static_cast<float>(texture->Height());
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

bool SameTexture(const engine::Ref<engine::Sprite>& sprite,
                 const engine::Ref<engine::Texture>& texture) {
    return sprite->Texture() == texture;
}

}  // namespace

// ---- StichProgress -----------------------------------------------------------------------------

LineRendererPlus::StichProgress LineRendererPlus::StichProgress::Start(
    const engine::Array<float>& stitchPositions) {
    StichProgress cursor;
    cursor._stitchPositions = stitchPositions;
    // The walk starts at the last stitch of the first piece, so earlier stitches of that piece get
    // no row. With stitches 0.25 and 0.75 on pieces of length 2, the first stitch row is at 1.5.
    cursor._nextStitch = stitchPositions.Length() - 1;
    return cursor;
}

// Moves to the next stitch or to target, whichever comes first, and returns true once the walk
// towards target is over. offset counts from the strip's start, _height from the start of the
// current piece.
bool LineRendererPlus::StichProgress::Advance(const LineRendererPlus& strip, float target) {
    float length = strip[boneIndex];
    if (_nextStitch >= _stitchPositions.Length()) {
        // With no stitch and no piece left the walk stops at the strip's end and reports it as
        // reached, which keeps the loop in PutSprite finite.
        if (boneIndex + 1 >= strip.PieceCount()) {
            offset = _prevLength + length;
            _height = length;
            return true;
        }
        _prevLength += length;
        ++boneIndex;
        _nextStitch = 0;
        length = strip[boneIndex];
    }
    const float h = length * _stitchPositions[_nextStitch];
    // The stitch is not used up here, so the next sprite still meets it. Just after a step to a
    // new piece the target can lie before that piece, making the height negative. With pieces of
    // 2, target 1.8 seen from the second piece gives -0.2, and the two-bone split still yields 0.6
    // and 0.4, as 1.8 in the first piece would.
    if (_prevLength + h >= target) {
        offset = target;
        _height = target - _prevLength;
        return true;
    }
    offset = _prevLength + h;
    _height = h;
    ++_nextStitch;
    return false;
}

engine::BoneWeight LineRendererPlus::StichProgress::Weight(const LineRendererPlus& strip) const {
    const int32_t b = boneIndex;
    const int32_t last = strip.PieceCount() - 1;
    const float f = _height / strip[b];
    engine::BoneWeight weight;
    // Half the weight stays on the piece itself and its height shares the other half between the
    // neighbours: at a quarter of the piece the weights are 0.375, 0.5 and 0.125. The end of one
    // piece and the start of the next give the same weights, so the bend has no step.
    if (strip.Quality() == QualityMode::Bone4) {
        weight.boneIndex0 = std::max(b - 1, 0);
        weight.boneIndex1 = b;
        weight.boneIndex2 = std::min(b + 1, last);
        weight.weight0 = 0.5f - 0.5f * f;
        weight.weight1 = 0.5f;
        weight.weight2 = 0.5f * f;
    } else if (f < 0.5f) {
        weight.boneIndex0 = std::max(b - 1, 0);
        weight.boneIndex1 = b;
        weight.weight0 = 0.5f - f;
        weight.weight1 = 0.5f + f;
    } else {
        weight.boneIndex0 = b;
        weight.boneIndex1 = std::min(b + 1, last);
        weight.weight0 = 1.5f - f;
        weight.weight1 = f - 0.5f;
    }
    return weight;
}

// ---- Settings ----------------------------------------------------------------------------------

LineRendererPlus::LineRendererPlus() = default;

void LineRendererPlus::Reconstruct(ReconstructMode mode) {
    // The larger pending mode wins, so a color change cannot cancel a waiting mesh rebuild. This
    // relies on the modes being ordered from the least work to the most.
    _reconstructMode = std::max(_reconstructMode, mode);
    SetEnabled(true);
}

void LineRendererPlus::RefreshColors() {
    if (_hasColors) Reconstruct(ReconstructMode::ReconstructColors);
}

engine::Array<float> LineRendererPlus::StitchPositions() const { return _stitchPositions; }

void LineRendererPlus::SetStitchPositions(const engine::Array<float>& positions) {
    // A null or empty array is ignored and the old stitches stay, as the walk along the strip
    // needs at least one.
    if (positions.IsNull() || positions.Length() == 0 || positions == _stitchPositions) return;
    _stitchPositions = positions;
    Reconstruct(ReconstructMode::ReconstructMesh);
}

void LineRendererPlus::SetQuality(QualityMode quality) {
    if (quality == _quality) return;
    _quality = quality;
    Reconstruct(ReconstructMode::ReconstructMesh);
}

void LineRendererPlus::SetHasColors(bool hasColors) {
    if (hasColors == _hasColors) return;
    _hasColors = hasColors;
    Reconstruct(ReconstructMode::ReconstructMesh);
}

void LineRendererPlus::SetSpriteSet(const Sprites& sprites) {
    if (sprites == _sprites) return;
    _sprites = sprites;
    Reconstruct(ReconstructMode::ReconstructMesh);
}

void LineRendererPlus::SetWidth(float width) {
    // Clamping before the comparison means that setting 0 again on a strip already at 0.001 starts
    // no rebuild.
    width = std::max(width, kMinimumSize);
    if (engine::Mathf::Approximately(width, _width)) return;
    _width = width;
    Reconstruct(ReconstructMode::ReconstructMesh);
}

void LineRendererPlus::SetPieceLength(float length) {
    length = std::max(length, kMinimumSize);
    if (engine::Mathf::Approximately(length, _pieceLength)) return;
    _pieceLength = length;
    // Lengths given to single pieces are dropped in favour of the common one. A call with a nearly
    // equal length returns above and keeps them.
    _isPropertiesValid = false;
    Reconstruct(ReconstructMode::ReconstructPieces);
}

void LineRendererPlus::SetPieceCount(int32_t count) {
    count = std::max(count, 1);
    if (count == _pieceCount) return;
    _pieceCount = count;
    _isPropertiesValid = false;
    Reconstruct(ReconstructMode::ReconstructAll);
}

float LineRendererPlus::operator[](int32_t index) const {
    return _isPropertiesValid ? _pieceProperties[index].length : _pieceLength;
}

void LineRendererPlus::Set(int32_t index, float length) {
    // The other pieces must hold the common length before one is changed, and the array must match
    // the piece count.
    ValidateProperties();
    Piece& piece = _pieceProperties[index];
    if (piece.length == length) return;
    piece.length = length;
    Reconstruct(ReconstructMode::ReconstructPieces);
}

void LineRendererPlus::ValidateProperties() {
    if (_isPropertiesValid) return;
    if (_pieceProperties.IsNull() || _pieceProperties.Length() != _pieceCount)
        _pieceProperties = engine::Array<Piece>(_pieceCount);
    for (Piece& piece : _pieceProperties) piece.length = _pieceLength;
    _isPropertiesValid = true;
}

// Reports the first problem found. The bottom and top sprites may be missing, but those present
// must share the material's main texture, because one material draws the whole mesh.
bool LineRendererPlus::IsValuesValid(std::string& error) const {
    const engine::Ref<engine::Material> material =
        _skin ? _skin->SharedMaterial() : engine::Ref<engine::Material>();
    const engine::Ref<engine::Texture> texture =
        material ? material->MainTexture() : engine::Ref<engine::Texture>();
    if (!_skin)
        error = "Skin must be set.";
    else if (!material)
        error = "Material of skin must be set.";
    else if (_stitchPositions.LengthOrZero() == 0)
        error = "_stitchPositions must have more than 0 elements.";
    else if (!texture)
        error = "Material of skin must have a main texture";
    else if (!_sprites.middle)
        error = "Middle sprite must be set.";
    else if (!SameTexture(_sprites.middle, texture) ||
             (_sprites.bottom && !SameTexture(_sprites.bottom, texture)) ||
             (_sprites.top && !SameTexture(_sprites.top, texture)))
        error = "Textures of all sprites must be the same with main texture of material.";
    else
        return true;
    return false;
}

// ---- Rebuilding --------------------------------------------------------------------------------

void LineRendererPlus::Awake() {
    SetEnabled(false);
    if (reconstructOnAwake) Reconstruct(ReconstructMode::ReconstructAll);
}

void LineRendererPlus::Update() {
    if (_reconstructMode != ReconstructMode::None) {
        std::string error;
        if (!IsValuesValid(error)) {
            engine::Debug::LogError(error);
            // The pending mode is kept, so the next change that enables the component retries at
            // least this rebuild. Switching off avoids logging the same error each frame.
            SetEnabled(false);
            return;
        }
        switch (_reconstructMode) {
            case ReconstructMode::ReconstructColors:
                RebuildColors();
                break;
            case ReconstructMode::ReconstructMesh:
                RebuildMesh();
                break;
            case ReconstructMode::ReconstructPieces:
                RebuildPieces();
                break;
            default:
                RebuildAll();
                break;
        }
    }
    _reconstructMode = ReconstructMode::None;
    SetEnabled(false);
}

void LineRendererPlus::RebuildAll() {
    const engine::Ref<engine::Transform> transform = GetTransform();
    // All children go, not just the pieces, and bodies or hinges added to old pieces go with them.
    // The loop runs over its own copy of the list, so destroying children cannot disturb it.
    const std::vector<engine::Transform*> children = transform->ChildrenRaw();
    for (engine::Transform* child : children) engine::Object::Destroy(child->GetGameObject());
    _pieces = engine::Array<engine::Ref<engine::Transform>>(_pieceCount);
    for (int32_t i = 0; i < _pieceCount; ++i) {
        _pieces[i] = engine::GameObject::Create("p " + std::to_string(i))->GetTransform();
        _pieces[i]->SetParent(transform, false);
    }
    // The bone indices in the vertex weights are indices into this array, so its order has to
    // follow the strip.
    _skin->SetBones(_pieces);
    _skin->SetRootBone(_pieces[0]);
    RebuildPieces();
}

void LineRendererPlus::RebuildPieces() {
    float y = 0.0f;
    for (int32_t i = 0; i < _pieces.LengthOrZero(); ++i) {
        // The pieces are laid straight up the y axis, as the mesh is built: lengths 2, 3 and 1 put
        // them at 0, 2 and 5 and make a total of 6.
        _pieces[i]->SetLocalPosition({0.0f, y, 0.0f});
        y += (*this)[i];
    }
    _totalLength = y;
    AddBindposes();
    RebuildMesh();
}

void LineRendererPlus::AddBindposes() const {
    MeshBuilder& builder = SharedBuilder();
    float y = 0.0f;
    for (int32_t i = 0; i < _pieces.LengthOrZero(); ++i) {
        // Takes a point of the straight mesh into the piece's own space: a vertex at 2.5 lies 0.5
        // up a piece that starts at 2.
        builder.bindposes.Add(engine::Matrix4x4::Translate({0.0f, -y, 0.0f}));
        y += (*this)[i];
    }
}

void LineRendererPlus::RebuildMesh() {
    MeshBuilder& builder = SharedBuilder();
    // A mesh-only rebuild keeps the skin's bind poses, which the pieces did not change.
    if (builder.bindposes.Count() == 0) AddBindposes();
    _skin->SetQuality(_quality == QualityMode::Bone4 ? engine::SkinQuality::Bone4
                                                     : engine::SkinQuality::Bone2);
    engine::Ref<engine::Mesh> mesh = _skin->SharedMesh();
    if (!mesh) {
        mesh = engine::Object::Create<engine::Mesh>();
        _skin->SetSharedMesh(mesh);
    }

    const engine::Rect bottomUV = UVRect(_sprites.bottom);
    engine::Rect middleUV = UVRect(_sprites.middle);
    const engine::Rect topUV = UVRect(_sprites.top);
    // The widest sprite fills the strip's width, and one factor scales the widths and heights of
    // all three. With a widest of 0.5 and a strip width of 2 the factor is 4, so a height of 0.25
    // becomes a length of 1.
    const float widest = std::max({bottomUV.width, middleUV.width, topUV.width});
    float bottom = bottomUV.height / widest * _width;
    const float middle = middleUV.height / widest * _width;
    float top = topUV.height / widest * _width;
    float rest;
    // End sprites too long for the strip shrink in proportion and leave no middle: 3 and 1 on a
    // strip of 2 become 1.5 and 0.5.
    if (bottom + top > _totalLength) {
        const float scale = _totalLength / (bottom + top);
        bottom *= scale;
        top *= scale;
        rest = 0.0f;
    } else {
        rest = _totalLength - bottom - top;
    }

    // One cursor serves all the sprites, each starting where the last ended, so they must be put
    // from bottom to top.
    StichProgress cursor = StichProgress::Start(_stitchPositions);
    PutSprite(cursor, bottomUV, _width * bottomUV.width / widest, bottom);
    const float middleWidth = _width * middleUV.width / widest;
    _middleUvHeight = rest * middleUV.height / middle;
    // The looped middle is one run whose texture span grows with its length: a rest of 5, a middle
    // of 2 and a height of 0.5 make v run from -1.25 to 0. That lies outside the texture, so the
    // picture repeats only where the texture's wrap mode does.
    if (_sprites.loopMiddle) {
        middleUV.height = _middleUvHeight;
        middleUV.y = -_middleUvHeight;
        PutSprite(cursor, middleUV, middleWidth, rest);
    } else {
        // A middle part without height would never use up the rest.
        while (middle > 0.0f && rest > middle) {
            PutSprite(cursor, middleUV, middleWidth, middle);
            rest -= middle;
        }
        // The last copy is squeezed, not cut: a rest of 5 with a middle of 2 gives two full copies
        // and a whole sprite pressed into the remaining 1. An exact fit also ends here, at full
        // length.
        PutSprite(cursor, middleUV, middleWidth, rest);
    }
    PutSprite(cursor, topUV, _width * topUV.width / widest, top);

    if (_hasColors) FillColors();
    builder.BuildMesh(mesh);
    // Leftover bind poses would make the next strip's rebuild skip adding its own.
    builder.Clear();
    _skin->SetLocalBounds(
        engine::Bounds(Vector3::Zero, {2.0f * _totalLength, 2.0f * _totalLength, 0.0f}));
}

void LineRendererPlus::PutSprite(StichProgress& cursor, const engine::Rect& uv, float width,
                                 float length) const {
    // Besides adding no empty rows, this keeps the division by length below valid.
    if (length == 0.0f) return;
    MeshBuilder& builder = SharedBuilder();
    const float start = cursor.offset;
    int32_t n = builder.vertices.Count();
    const auto addRow = [&](float y, float v) {
        const engine::BoneWeight weight = cursor.Weight(*this);
        builder.vertices.Add({-width / 2.0f, y, 0.0f});
        builder.vertices.Add({width / 2.0f, y, 0.0f});
        builder.uvs.Add({uv.XMin(), v});
        builder.uvs.Add({uv.XMax(), v});
        builder.boneWeights.Add(weight);
        builder.boneWeights.Add(weight);
    };
    // The first row repeats the place where the previous sprite ended, because the texture
    // coordinates differ there. Its weights come from the same cursor, so the seam stays closed
    // when the strip bends.
    addRow(start, uv.YMin());
    bool reached;
    do {
        reached = cursor.Advance(*this, start + length);
        const float o = cursor.offset;
        addRow(o, uv.YMin() + (uv.YMax() - uv.YMin()) * (o - start) / length);
        // n and n + 1 are the left and right ends of the lower row, n + 2 and n + 3 those of the
        // upper. Both triangles wind the same way, so they face the same side.
        builder.AddTriangle(n, n + 3, n + 1);
        builder.AddTriangle(n, n + 2, n + 3);
        n += 2;
    } while (!reached);
}

void LineRendererPlus::FillColors() const {
    MeshBuilder& builder = SharedBuilder();
    // Colors already in the builder would otherwise stay in front and shift the new ones off their
    // vertices.
    builder.colors.Clear();
    for (const Vector3& vertex : builder.vertices)
        builder.colors.Add(color.Evaluate(vertex.y / _totalLength));
}

void LineRendererPlus::RebuildColors() {
    MeshBuilder& builder = SharedBuilder();
    const engine::Ref<engine::Mesh>& mesh = _skin->SharedMesh();
    if (!mesh) engine::ThrowNullReference();
    // The builder was emptied after the last build, so the vertices that place the colors are read
    // back from the mesh.
    builder.FillValues(mesh);
    FillColors();
    mesh->SetColors(std::span<const engine::Color>(builder.colors.begin(), builder.colors.end()));
    builder.Clear();
}

// Fits the bounds to the mesh as built straight, not to its bent pose. The next mesh rebuild puts
// the wide bounds back.
void LineRendererPlus::CalculateBoundingBoxTight() {
    const engine::Ref<engine::Mesh>& mesh = _skin->SharedMesh();
    mesh->RecalculateBounds();
    _skin->SetLocalBounds(mesh->Bounds());
}

// ---- Layout and physics ------------------------------------------------------------------------

void LineRendererPlus::Initialize(std::span<const Vector2> positions, float width) {
    const int32_t n = static_cast<int32_t>(positions.size());
    if (n < 2)
        throw engine::ArgumentException("A strip is laid along 2 points or more, not " +
                                        std::to_string(n) + ".");
    // The count comes before the lengths, since changing it discards the lengths of single pieces.
    SetPieceCount(n - 1);
    SetWidth(width);
    for (int32_t i = 0; i < n - 1; ++i) Set(i, Vector2::Distance(positions[i], positions[i + 1]));
    // The mesh is bound to straight pieces first; moving them to the points afterwards is what
    // bends it.
    ReconstructImmediate();
    for (int32_t i = 0; i < n - 1 && i < _pieces.LengthOrZero(); ++i) {
        const Vector2 along = positions[i + 1] - positions[i];
        _pieces[i]->SetLocalPosition({positions[i].x, positions[i].y, 0.0f});
        // Turns the piece's y axis along its segment while z stays forward. From (0, 0) to (3, 4)
        // the piece is 5 long and points to (0.6, 0.8), so its far end meets the next point.
        _pieces[i]->SetLocalRotation(
            engine::Quaternion::LookRotation(Vector3::Forward, {along.x, along.y, 0.0f}));
    }
}

engine::Array<LineRendererPlus::PiecePhysics> LineRendererPlus::AddPhysics(
    const PhysicalProperties& properties) {
    ReconstructImmediate();
    ValidateProperties();
    const int32_t count = _pieces.LengthOrZero();
    engine::Array<PiecePhysics> physics(count);
    for (int32_t i = 0; i < count; ++i) {
        const engine::Ref<engine::GameObject> object = _pieces[i]->GetGameObject();
        const float length = (*this)[i];
        physics[i].body = object->AddComponent<engine::Rigidbody2D>();
        physics[i].body->SetMass(properties.pieceMass);
        physics[i].body->SetDrag(properties.pieceDrag);
        physics[i].body->SetCollisionDetectionMode(engine::CollisionDetectionMode2D::Continuous);
        if (properties.hasCollider) {
            const float thickness = _width * properties.thicknessMultiplayer;
            physics[i].collider = object->AddComponent<engine::CapsuleCollider2D>();
            physics[i].collider->SetDirection(engine::CapsuleDirection2D::Vertical);
            physics[i].collider->SetOffset({0.0f, length / 2.0f});
            // The capsule reaches half a thickness past both ends of the piece, so neighbours
            // overlap at the hinge: length 2 and thickness 0.5 cover -0.25 to 2.25.
            physics[i].collider->SetSize({thickness, thickness + length});
        }
    }
    // A second pass, because a hinge needs the next piece's body to exist. It pins the far end of
    // one piece to the origin of the next; the last piece gets no hinge, and a single piece none
    // at all.
    for (int32_t i = 0; i + 1 < count; ++i) {
        const auto hinge = _pieces[i]->GetGameObject()->AddComponent<engine::HingeJoint2D>();
        hinge->SetAutoConfigureConnectedAnchor(false);
        hinge->SetAnchor({0.0f, (*this)[i]});
        hinge->SetConnectedBody(physics[i + 1].body);
        hinge->SetConnectedAnchor(Vector2::Zero);
    }
    return physics;
}
