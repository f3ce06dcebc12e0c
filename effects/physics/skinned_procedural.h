// SkinnedProcedural: a textured strip built as a skinned mesh over a row of pieces, each a
// child object that serves as one bone. Every piece has four vertices, weighted between it and
// its neighbours, so the strip bends smoothly when the bones move. The strip exists after its
// first ReConstruct; each rebuild makes new piece objects and a new skinned renderer and keeps
// the mesh. Builds share process-wide scratch lists: main thread only, not reentrant.
#pragma once
#include <cstdint>
#include <span>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/render/bone_weight.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"

class SkinnedProcedural : public engine::Behaviour {
public:
    /// One bone of the strip.
    struct Piece {
        engine::Ref<engine::Transform> tr;

        Piece() = default;
        /// A piece as tall as the distance from `pos` to `nextPos`: a new object named by
        /// `index` in decimal under `parent`, at local (pos, 0) with scale 1.
        Piece(const engine::Ref<engine::Transform>& parent, const engine::Vector2& pos,
              const engine::Vector2& nextPos, int32_t index);
        /// The distance to the next point.
        float Height() const { return _height; }

    private:
        float _height = 0.0f;

        REFLECT_STRUCT(SkinnedProcedural::Piece, tr, SERIALIZED(_height))
    };

    struct BoneIndexes {
        int32_t previous = 0;
        int32_t current = 0;
        int32_t next = 0;

        REFLECT_STRUCT(SkinnedProcedural::BoneIndexes, previous, current, next)
    };

    /// The state of one mesh build, carried from piece to piece.
    struct InputParams {
        engine::Ref<engine::Material> material;
        BoneIndexes bi;
        int32_t pieceIndex = 0;
        float weightValue = 0.0f;
        float boneWidth = 0.0f;
        float pieceLength = 0.0f;
        /// The current piece's height.
        float phe = 0.0f;
        float startY = 0.0f;
        engine::Vector3 surfaceNormal;
        float surfaceOffset = 0.0f;
        float textureHeightMultiplayer = 0.0f;
        float textureScale = 0.0f;
        float uvxCenter = 0.0f;
        float uvyStart = 0.0f;

        REFLECT_STRUCT(SkinnedProcedural::InputParams, material, bi, pieceIndex, weightValue,
                       boneWidth, pieceLength, phe, startY, surfaceNormal, surfaceOffset,
                       textureHeightMultiplayer, textureScale, uvxCenter, uvyStart)
    };

    /// The smallest texture scale a build divides by; closer to 0 is taken as this.
    static constexpr float kMinTextureScale = 0.001f;

    /// Makes the pieces, the skinned renderer on piece 0 and the mesh anew.
    void ReConstruct();
    /// Rebuilds the mesh for the present pieces; NullReferenceException before ReConstruct.
    void ReconstructMesh();
    /// Builds the strip of `pieceCount` pieces, piece i `getPieceHeight(i)` tall, into the
    /// skin's mesh (a new one when it has none), coloured `color` when `useColor`; answers the
    /// strip's length.
    static float ReconstructMesh(const engine::Ref<engine::SkinnedMeshRenderer>& skin,
                                 int32_t pieceCount,
                                 const engine::Func<float, int32_t>& getPieceHeight, InputParams p,
                                 bool useColor, const engine::Color& color);
    /// Writes the four vertices of piece `p.pieceIndex` and moves `p` on past it (its height
    /// scaled by the texture multiplier, the texture's v start after it).
    static void InitIndexes(InputParams& p, std::span<engine::Vector3> verts,
                            std::span<engine::Vector2> uv, std::span<engine::Vector3> normals,
                            std::span<engine::BoneWeight> weights);
    /// Writes the triangles (v, v + 1, v + 2) and (v + 2, v + 1, v + 3) at `triStart`.
    static void AddRect(std::span<int32_t> tris, int32_t triStart, int32_t vertStart);
    /// Gives every vertex of `mesh` the colour `c`.
    static void SetColors(const engine::Ref<engine::Mesh>& mesh, const engine::Color& c);

    /// The bones: the skin's bones.
    const engine::Array<engine::Ref<engine::Transform>>& ControlTransforms() const;
    const engine::Ref<engine::SkinnedMeshRenderer>& Skin() const { return _skin; }
    /// Takes effect at the next ReConstruct.
    const engine::Ref<engine::Material>& Material() const { return _material; }
    void SetMaterial(const engine::Ref<engine::Material>& material) { _material = material; }
    float PieceLength() const { return _pieceLength; }
    /// A change of more than 0.01 rebuilds.
    void SetPieceLength(float length);
    float UVXCenter() const { return _uvXCenter; }
    /// A change of more than 0.01 rebuilds.
    void SetUVXCenter(float center);
    float TextureScale() const { return _textureScale; }
    /// Kept away from 0 (kMinTextureScale); a change of more than 0.01 rebuilds the mesh once
    /// the strip exists.
    void SetTextureScale(float scale);
    float Width() const { return _width; }
    /// A change of more than 0.01 rebuilds the mesh once the strip exists.
    void SetWidth(float width);
    int32_t NumberOfPieces() const { return _numberOfPieces; }
    /// 3 or more rebuilds with that many pieces; fewer are ignored.
    void SetNumberOfPieces(int32_t count);
    const engine::Color& Color() const { return _color; }
    /// A new colour is given to every vertex of the strip's mesh.
    void SetColor(const engine::Color& color);

private:
    engine::Ref<engine::Material> _material;
    engine::Ref<engine::SkinnedMeshRenderer> _skin;

public:
    engine::Array<Piece> pieces;

private:
    float _pieceLength = 0.5f;
    int32_t _numberOfPieces = 10;
    float _uvXCenter = 0.5f;
    engine::Color _color{0.5f, 0.5f, 0.5f, 0.5f};
    float _textureScale = 1.0f;
    float _width = 0.0f;

    REFLECT_DERIVED(SkinnedProcedural, engine::Behaviour, SERIALIZED(_material), SERIALIZED(_skin),
                    pieces, SERIALIZED(_pieceLength), SERIALIZED(_numberOfPieces),
                    SERIALIZED(_uvXCenter), SERIALIZED(_color), SERIALIZED(_textureScale),
                    SERIALIZED(_width))
};
