// The edge section of a polygon skin: straight runs of the outline get strips of edge sprites
// that bend with the outline, and the points where the outline turns from one edge direction to
// another get corner sprites drawn as quads. Sprites come from the visualizer's per-direction
// sets, picked by position so that the same outline always looks the same. One polygon at a time
// is appended to a mesh builder's current sub-mesh; the module's lists are reused and never
// shrink.
//
// Outline points run clockwise, so normals point out of the polygon. Vertices are written at
// depth edgeZOffset when the visualizer joins its sections, else at depth 0.
#pragma once
#include <array>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/render/sprite.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/geometry/mesh_builder.h"
#include "level/components/polygon_model.h"

class PolygonVisualizer;

class PolygonCalculatorEdgeCornerModule {
public:
    enum class CornerEdgeType : int32_t {
        Unassigned = 0,
        TopEdge = 1,
        LeftEdge = 2,
        RightEdge = 3,
        BottomEdge = 4,
        TopLeftCorner = 5,
        TopRightCorner = 6,
        BottomLeftCorner = 7,
        BottomRightCorner = 8,
    };

    struct CalculationCachePoint;
    using PointList = ExposedList<CalculationCachePoint>;

    /// One point of the outline ring with what the drawing works out for it.
    struct CalculationCachePoint {
        const PointList* _list = nullptr;
        int32_t nextPointIndex = 0;
        int32_t prevPointIndex = 0;
        engine::Vector2 position;
        CornerEdgeType cornerEdgeType = CornerEdgeType::Unassigned;
        bool isCorner = false;
        bool isOuterCorner = false;
        bool isDummyCorner = false;
        engine::Vector2 nextVertex;
        engine::Vector2 outerIntersectVertex;
        engine::Vector2 innerIntersectVertex;
        engine::Vector2 prevVertex;
        /// Where the edge strip after the corner starts, from the corner along the outline.
        float nextEdgeStartDistance = 0.0f;
        /// Where the edge strip before the corner stops, back from the corner.
        float prevEdgeStartDistance = 0.0f;
        engine::Vector2 nextEdgeStartNormal;
        engine::Vector2 prevEdgeEndNormal;
        engine::Ref<engine::Sprite> cornerSprite;

        const CalculationCachePoint& NextPoint() const { return _list->array[nextPointIndex]; }
        const CalculationCachePoint& PrevPoint() const { return _list->array[prevPointIndex]; }
        engine::Vector2 NextVector() const { return NextPoint().position - position; }
        engine::Vector2 PrevVector() const { return position - PrevPoint().position; }
        /// The outward normal of the edge to the next point.
        engine::Vector2 NextNormal() const;
        /// The outward normal of the edge from the previous point.
        engine::Vector2 PrevNormal() const;
        engine::Vector2 Normal() const { return (PrevNormal() + NextNormal()).Normalized(); }
        /// The signed turn at the point in degrees; negative for a convex point.
        float MiddleAngle() const;
        float DistanceToNextPoint() const;
    };

    /// A run of the outline from one corner to the next.
    struct LineSegment {
        const PointList* _list = nullptr;
        int32_t startIndex = 0;
        int32_t endIndex = 0;
        CornerEdgeType edgeCornerEdgeType = CornerEdgeType::Unassigned;
        /// Outline length from start to end.
        float length = 0.0f;

        const CalculationCachePoint& StartPoint() const { return _list->array[startIndex]; }
        const CalculationCachePoint& EndPoint() const { return _list->array[endIndex]; }
        float DrawStartOffset() const { return StartPoint().nextEdgeStartDistance; }
        float DrawEndOffset() const { return EndPoint().prevEdgeStartDistance; }
        float DrawLength() const { return length - DrawStartOffset() - DrawEndOffset(); }
    };

    /// A cursor on the outline ring with a budget of steps: every move spends one step, and
    /// once the budget is spent every move fails, which ends any drawing that relies on it.
    struct CalculationDataCacheEnumerator {
        static constexpr int32_t kIterationLimit = 5000;

        const PointList* _list = nullptr;
        bool _finished = false;
        int32_t _startIndex = 0;
        int32_t _endIndex = 0;
        /// Distance from the current point along its next edge.
        float _currentProgress = 0.0f;
        /// Distance travelled since the start.
        float _currentTotalProgress = 0.0f;
        float _totalProgressLimit = 0.0f;
        int32_t _iterationLimit = kIterationLimit;
        int32_t CurrentIndex = 0;

        /// One full round from point 0.
        explicit CalculationDataCacheEnumerator(const PointList& list);
        CalculationDataCacheEnumerator(const PointList& list, int32_t start, int32_t end);
        CalculationDataCacheEnumerator(const PointList& list, int32_t start, int32_t end,
                                       float totalLimit);

        const CalculationCachePoint& CurrentPoint() const { return _list->array[CurrentIndex]; }
        engine::Vector2 CurrentPosition() const;
        /// The point's normal at the point itself, its next edge's normal past it.
        engine::Vector2 CurrentNormal() const;
        /// True once the budget is spent.
        bool BudgetSpent() const { return _iterationLimit < 0; }

        /// Steps to the next point; false on reaching the end index or when the budget is spent.
        [[nodiscard]] bool MoveToNextPoint();
        /// Moves up to `desired` without passing the next point or the total limit, writing the
        /// distance moved; false (0 moved) when the budget is spent.
        [[nodiscard]] bool MoveByUnits(float desired, float& actual);
        /// Walks `distance` around the ring ignoring the end and the limit; true only when the
        /// budget ran out.
        [[nodiscard]] bool ForceMoveByUnits(float distance);

    private:
        /// Spends one step; false when the budget was already spent.
        [[nodiscard]] bool Spend() { return _iterationLimit-- >= 0; }
    };

    /// A fresh module with empty scratch lists.
    static PolygonCalculatorEdgeCornerModule New();

    /// Appends the edge strips and corner quads of `polygon` to the current sub-mesh of
    /// `meshBuilder`. Missing sprites never fail: a corner without one draws no quad and an edge
    /// direction without any draws no strip. An outline too long for a cursor's budget is cut,
    /// with a warning.
    void DrawEdgesAndCorners(const Polygon& polygon, const PolygonVisualizer& visualizer,
                             MeshBuilder& meshBuilder);

    // The steps of a draw, in order, on the module's lists.
    void PopulateCalculationCache(const Polygon& polygon);
    void CalculatePointType();
    void SetCornerSprites();
    void CalculateCornerVertexes();
    void CalculateLineSegments();
    void EliminateTooShortLineSegments();
    void DrawEdges();
    void DrawCorners();

    /// The points of the last draw, clockwise.
    const PointList& Points() const { return _calculationDataCache; }
    /// The segments of the last draw.
    const ExposedList<LineSegment>& Segments() const { return _calculatedLineSegments; }
    /// The sprites picked for the last segment drawn.
    const ExposedList<engine::Ref<engine::Sprite>>& EdgeSpritesToDraw() const {
        return _edgeSpritesToDraw;
    }

    /// Element |trunc(10 x) + trunc(10 y)| mod n of `sprites`; none for none or an empty array.
    static engine::Ref<engine::Sprite> GetRandomFromArray(
        const engine::Array<engine::Ref<engine::Sprite>>& sprites, const engine::Vector2& position);
    /// The edge type of an outward normal.
    static CornerEdgeType GetEdgeType(const engine::Vector2& normal);
    /// The corner type of a corner's outward normal.
    static CornerEdgeType GetCornerType(const engine::Vector2& normal);
    /// Picks the edge sprites of `segment`, answering their stretch; none picked answers 0.
    float PickEdgeSpritesToDraw(const LineSegment& segment);

private:
    /// A sprite's size and pivot in world units at the polygon's skin scale.
    struct SpriteMetrics {
        engine::Vector2 size;
        engine::Vector2 pivot;
    };
    /// The four corners of a sprite's texture rectangle in uv space.
    struct SpriteUV {
        float xMin = 0.0f;
        float xMax = 1.0f;
        float yMin = 0.0f;
        float yMax = 1.0f;
    };

    SpriteMetrics Metrics(const engine::Sprite& sprite) const;
    static SpriteUV UVOf(const engine::Sprite& sprite);
    /// (W, H), or (H, W) for the top-right and bottom-left corners.
    static engine::Vector2 GetSpriteNextPrevSize(const SpriteMetrics& metrics, CornerEdgeType type);
    /// The pivot distances of a sprite drawn at a corner (or along an edge) of `type`.
    engine::Vector2 PivotDistances(const SpriteMetrics& metrics, CornerEdgeType type,
                                   bool outer) const;
    const engine::Array<engine::Ref<engine::Sprite>>& CornerSprites(CornerEdgeType type,
                                                                    bool outer) const;
    const engine::Array<engine::Ref<engine::Sprite>>& EdgeSprites(CornerEdgeType type) const;
    float EdgeOffset(CornerEdgeType type) const;
    void CalculateCornerVertexes(CalculationCachePoint& corner);
    void MergeCorners(CalculationCachePoint& start, CalculationCachePoint& end);
    void DrawLineSegment(const LineSegment& segment);
    engine::Vector2 GetCurrentNormal(const LineSegment& segment,
                                     const CalculationDataCacheEnumerator& cursor) const;
    void AddStripPair(const engine::Vector2& at, const engine::Vector2& normal, float below,
                      float above, const SpriteUV& uv, float t);
    void DrawCorner(const CalculationCachePoint& corner);
    float Depth() const;
    void NoteCursor(const CalculationDataCacheEnumerator& cursor);

    PointList _calculationDataCache;
    ExposedList<LineSegment> _calculatedLineSegments;
    ExposedList<engine::Ref<engine::Sprite>> _edgeSpritesToDraw;
    std::array<engine::Vector2, 4> _uvMapCache{};
    float _polygonSkinScale = 0.0f;
    const PolygonVisualizer* _visualizer = nullptr;
    MeshBuilder* _meshBuilder = nullptr;
    /// A cursor of this draw ran out of steps.
    bool _budgetCut = false;
};
