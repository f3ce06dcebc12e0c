// LineRendererPlus: a flexible strip (a rope, a chain, a tentacle) drawn as one skinned mesh over
// a chain of bone objects, the pieces, laid end to end along the local y axis. The strip is cut
// from up to three sprites of the skin material's main texture (a bottom cap, a middle part that
// repeats or tiles, a top cap); rows of vertices sit at authored fractions of every piece and are
// weighted to the neighbouring bones, so moving the pieces bends the strip. AddPhysics makes the
// strip a chain of 2D bodies hung on hinges.
//
// Rebuilding is lazy: a setter raises the pending rebuild level and enables the behaviour, whose
// next Update performs the highest pending level once and disables it again. All strips share
// one mesh builder.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/gradient.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/reflect/reflect.h"
#include "engine/render/bone_weight.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite.h"

class LineRendererPlus : public engine::Behaviour {
public:
    /// Rebuild levels, each including the ones below it.
    enum class ReconstructMode : int32_t {
        None = 0,
        ReconstructColors = 1,
        ReconstructMesh = 2,
        ReconstructPieces = 3,
        ReconstructAll = 4,
    };
    /// Bone influences per vertex: 2 or 4.
    enum class QualityMode : int32_t { Bone2 = 0, Bone4 = 1 };

    struct Piece {
        float length = 0.0f;

        REFLECT_STRUCT(LineRendererPlus::Piece, length)
    };

    struct Sprites {
        engine::Ref<engine::Sprite> middle;
        engine::Ref<engine::Sprite> bottom;
        engine::Ref<engine::Sprite> top;
        /// Tile the middle texture along the strip instead of repeating its geometry.
        bool loopMiddle = false;

        bool operator==(const Sprites& other) const {
            return middle == other.middle && bottom == other.bottom && top == other.top &&
                   loopMiddle == other.loopMiddle;
        }

        REFLECT_STRUCT(LineRendererPlus::Sprites, middle, bottom, top, loopMiddle)
    };

    struct PhysicalProperties {
        float pieceMass = 0.0f;
        /// Capsule diameter as a share of the strip's width.
        float thicknessMultiplayer = 0.0f;
        float pieceDrag = 0.0f;
        bool hasCollider = false;

        REFLECT_STRUCT(LineRendererPlus::PhysicalProperties, pieceMass, thicknessMultiplayer,
                       pieceDrag, hasCollider)
    };

    /// The body of one piece and its capsule (none without colliders).
    struct PiecePhysics {
        engine::Ref<engine::Rigidbody2D> body;
        engine::Ref<engine::CapsuleCollider2D> collider;
    };

    /// The cursor of one mesh build: which piece it is in and how far along the strip it is.
    struct StichProgress {
        int32_t boneIndex = 0;
        /// The length of strip reached.
        float offset = 0.0f;
        /// The position inside the current piece.
        float _height = 0.0f;
        engine::Array<float> _stitchPositions;
        int32_t _nextStitch = 0;
        /// Where the current piece starts along the strip.
        float _prevLength = 0.0f;

        /// A cursor at the strip's start; the first piece begins at its last stitch.
        static StichProgress Start(const engine::Array<float>& stitchPositions);
        /// Moves to the next row toward `target`: true when the row is at the target (or at the
        /// strip's end, when the pieces run out first), false when it is at a stitch before it.
        bool Advance(const LineRendererPlus& strip, float target);
        /// The bone weights of a row at the cursor.
        engine::BoneWeight Weight(const LineRendererPlus& strip) const;
    };

    /// Rebuild everything when the object is created.
    bool reconstructOnAwake = true;
    /// The colour along the strip, written to the vertices with HasColors. Set in code: the
    /// gradient is not part of the stored fields.
    engine::Gradient color;

    LineRendererPlus();

    /// Raises the pending level to `mode`.
    void Reconstruct(ReconstructMode mode);
    /// Performs the pending rebuild now.
    void ReconstructImmediate() { Update(); }
    /// Raises to ReconstructColors when the strip has colours.
    void RefreshColors();
    ReconstructMode PendingReconstruct() const { return _reconstructMode; }

    /// A copy of the row positions inside each piece (fractions of its length).
    engine::Array<float> StitchPositions() const;
    /// Ignored for none, an empty array or an array equal to the present one.
    void SetStitchPositions(const engine::Array<float>& positions);
    QualityMode Quality() const { return _quality; }
    void SetQuality(QualityMode quality);
    bool HasColors() const { return _hasColors; }
    void SetHasColors(bool hasColors);
    const Sprites& SpriteSet() const { return _sprites; }
    void SetSpriteSet(const Sprites& sprites);
    float Width() const { return _width; }
    /// At least 0.001.
    void SetWidth(float width);
    float PieceLength() const { return _pieceLength; }
    /// At least 0.001; drops the per-piece lengths.
    void SetPieceLength(float length);
    int32_t PieceCount() const { return _pieceCount; }
    /// At least 1; drops the per-piece lengths.
    void SetPieceCount(int32_t count);
    /// The length of piece `index`: its own when per-piece lengths are set, else PieceLength.
    float operator[](int32_t index) const;
    /// Gives piece `index` its own length (the others keep theirs).
    void Set(int32_t index, float length);
    /// Makes one length per piece, each PieceLength, unless they are set.
    void ValidateProperties();

    float MiddleUVHeight() const { return _middleUvHeight; }
    float TotalLength() const { return _totalLength; }
    const engine::Ref<engine::SkinnedMeshRenderer>& Skin() const { return _skin; }
    void SetSkin(const engine::Ref<engine::SkinnedMeshRenderer>& skin) { _skin = skin; }
    const engine::Ref<engine::Transform>& GetPiece(int32_t index) const { return _pieces[index]; }
    const engine::Array<engine::Ref<engine::Transform>>& GetPieces() const { return _pieces; }

    /// Lays the strip along the polyline `positions` (two or more points): one piece per pair of
    /// neighbouring points, each at its first point turned toward the next; rebuilt at once.
    /// Fewer than two points are an ArgumentException.
    void Initialize(std::span<const engine::Vector2> positions, float width);
    /// Rebuilds at once, then gives every piece a 2D body (and a capsule), each hung on the end
    /// of the previous one by a hinge; answers them in piece order.
    engine::Array<PiecePhysics> AddPhysics(const PhysicalProperties& properties);
    /// The skin's bounds become those of its mesh's vertices.
    void CalculateBoundingBoxTight();

    /// False with the first fault of the settings in `error`.
    [[nodiscard]] bool IsValuesValid(std::string& error) const;

    void Awake() override;
    /// Performs the pending rebuild (a failed check logs it and keeps it pending), then
    /// disables the behaviour.
    void Update() override;

private:
    void RebuildAll();
    void RebuildPieces();
    void RebuildMesh();
    void RebuildColors();
    /// One bind pose per piece for its rest place along the strip.
    void AddBindposes() const;
    /// Appends the rows of `sprite` (UV rectangle `uv`, `width` wide) over `length` of strip.
    void PutSprite(StichProgress& cursor, const engine::Rect& uv, float width, float length) const;
    void FillColors() const;

    ReconstructMode _reconstructMode = ReconstructMode::ReconstructAll;
    float _middleUvHeight = 0.0f;
    engine::Ref<engine::SkinnedMeshRenderer> _skin;
    engine::Array<engine::Ref<engine::Transform>> _pieces;
    engine::Array<float> _stitchPositions{1.0f};
    QualityMode _quality = QualityMode::Bone2;
    bool _hasColors = false;
    float _pieceLength = 1.0f;
    int32_t _pieceCount = 5;
    bool _isPropertiesValid = false;
    engine::Array<Piece> _pieceProperties;
    float _totalLength = 0.0f;
    Sprites _sprites;
    float _width = 1.0f;

    REFLECT_DERIVED(LineRendererPlus, engine::Behaviour, reconstructOnAwake,
                    SERIALIZED(_reconstructMode), SERIALIZED(_middleUvHeight), SERIALIZED(_skin),
                    SERIALIZED(_pieces), SERIALIZED(_stitchPositions), SERIALIZED(_quality),
                    SERIALIZED(_hasColors), SERIALIZED(_pieceLength), SERIALIZED(_pieceCount),
                    SERIALIZED(_isPropertiesValid), SERIALIZED(_pieceProperties),
                    SERIALIZED(_totalLength), SERIALIZED(_sprites), SERIALIZED(_width))
    REFLECT_MEMBER_ENUM(ReconstructMode, None, ReconstructColors, ReconstructMesh,
                        ReconstructPieces, ReconstructAll)
    REFLECT_MEMBER_ENUM(QualityMode, Bone2, Bone4)
};
