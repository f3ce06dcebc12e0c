/*
 * Dresses a polygon's outline in sprites, appending vertices, uvs and triangles to the caller's
 * mesh builder. The corners are cached in clockwise order, classed by the direction of their
 * normals and given a sprite quad where one fits; the runs between corners then become line
 * segments, and textured strips are laid along them. Strips and quads meet because each corner
 * stores how much of its two edges it covers and the normal at each joint. The steps share the
 * cache, the segment list and the visualizer pointer as member state, so they must run in the
 * order of DrawEdgesAndCorners. Cursors walk the cached loop under a step budget, and an outline
 * that exhausts it is drawn cut short, with a warning.
 */
#include "effects/meshes/polygon_edge_corner_module.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/meshes/polygon_skin_visualizer.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "foundation/geometry/geometry_utils.h"
#include "foundation/relays/math_extensions.h"

using engine::Vector2;
using CornerEdgeType = PolygonCalculatorEdgeCornerModule::CornerEdgeType;
using EdgeCursor = PolygonCalculatorEdgeCornerModule::CalculationDataCacheEnumerator;

namespace {

// A skin or global scale below this, zero and negative values included, is ignored by Metrics
// instead of shrinking the sprites to nothing.
constexpr float kEdgeMinimumScale = 0.0001f;
// Corners whose edges meet at more than this many degrees place their sprite unevenly.
constexpr float kSharpCornerAngle = 40.0f;

bool EdgeFinite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Tells which of the two uv maps in DrawCorner applies; opposite corners share one.
bool IsTopLeftOrBottomRight(CornerEdgeType type) {
    return type == CornerEdgeType::TopLeftCorner || type == CornerEdgeType::BottomRightCorner;
}

}  // namespace

// ---- CalculationCachePoint ---------------------------------------------------------------------

Vector2 PolygonCalculatorEdgeCornerModule::CalculationCachePoint::NextNormal() const {
    // The direction to the next point turned a quarter to the left. The cache is clockwise, so
    // this points out of the polygon: a top edge running along (1, 0) gives (0, 1).
    const Vector2& next = NextPoint().position;
    return Vector2(-(next.y - position.y), next.x - position.x).Normalized();
}

Vector2 PolygonCalculatorEdgeCornerModule::CalculationCachePoint::PrevNormal() const {
    const Vector2& prev = PrevPoint().position;
    return Vector2(-(position.y - prev.y), position.x - prev.x).Normalized();
}

// The turn of the outline at this point: 0 where it runs straight on, negative for a right turn.
// On the clockwise cache a right turn is a convex corner, so the corner of a square gives -90.
float PolygonCalculatorEdgeCornerModule::CalculationCachePoint::MiddleAngle() const {
    return Vector2::SignedAngle(PrevVector(), NextVector());
}

float PolygonCalculatorEdgeCornerModule::CalculationCachePoint::DistanceToNextPoint() const {
    return Vector2::Distance(position, NextPoint().position);
}

// ---- CalculationDataCacheEnumerator ------------------------------------------------------------

EdgeCursor::CalculationDataCacheEnumerator(const PointList& list)
    : CalculationDataCacheEnumerator(list, 0, 0) {}

// With start equal to end the cursor covers the whole loop, because the end is tested only after a
// move to the next point.
EdgeCursor::CalculationDataCacheEnumerator(const PointList& list, int32_t start, int32_t end)
    : CalculationDataCacheEnumerator(list, start, end, engine::Mathf::Infinity) {}

// The limit is a distance from the start point and binds MoveByUnits only; ForceMoveByUnits can
// pass it.
EdgeCursor::CalculationDataCacheEnumerator(const PointList& list, int32_t start, int32_t end,
                                           float totalLimit)
    : _list(&list),
      _startIndex(start),
      _endIndex(end),
      _totalProgressLimit(totalLimit),
      CurrentIndex(start) {}

Vector2 EdgeCursor::CurrentPosition() const {
    const CalculationCachePoint& point = CurrentPoint();
    return point.position + point.NextVector().Normalized() * _currentProgress;
}

// Standing on a point gives that point's own Normal(), so that a strip bends there without a gap;
// anywhere further along the edge, the edge's normal applies.
Vector2 EdgeCursor::CurrentNormal() const {
    const CalculationCachePoint& point = CurrentPoint();
    return MathExtensions::ApproximatelyClose(_currentProgress, 0.0f) ? point.Normal()
                                                                      : point.NextNormal();
}

// False means either that the end point was reached or that the budget ran out, so the move
// methods look at BudgetSpent() afterwards to tell the two apart. The end point does not hold the
// cursor: they walk on past it.
bool EdgeCursor::MoveToNextPoint() {
    if (!Spend()) return false;
    CurrentIndex = CurrentPoint().nextPointIndex;
    if (CurrentIndex == _endIndex) {
        _finished = true;
        return false;
    }
    return !_finished;
}

// Moves at most to the next point and reports the distance covered, so the caller can place
// vertices at every bend. With 5 desired and 2 left on the edge, actual is 2 and the caller asks
// again for the other 3. False means the budget is spent; at the limit the result is true with an
// actual of 0, which a caller's loop has to check for.
bool EdgeCursor::MoveByUnits(float desired, float& actual) {
    actual = 0.0f;
    if (!Spend()) return false;
    if (_currentTotalProgress >= _totalProgressLimit ||
        MathExtensions::ApproximatelyClose(_currentTotalProgress, _totalProgressLimit))
        return true;
    float step = std::min(desired, _totalProgressLimit - _currentTotalProgress);
    const float remaining = CurrentPoint().DistanceToNextPoint() - _currentProgress;
    // A step that ends almost on the next point counts as reaching it, which avoids a sliver of an
    // edge and a second vertex pair beside the bend.
    if (step < remaining && !MathExtensions::ApproximatelyClose(step, remaining)) {
        _currentProgress += step;
    } else {
        (void)MoveToNextPoint();
        // A budget spent on the way leaves the cursor where it was.
        if (BudgetSpent()) return false;
        // Progress counts from the current point, so it restarts at 0 there, while the total grows
        // by the full distance walked.
        _currentProgress = 0.0f;
        step = remaining;
    }
    actual = step;
    _currentTotalProgress += step;
    return true;
}

// Covers the whole distance across as many points as it takes. The result is the reverse of
// MoveByUnits: true means the budget is spent. For edges of 3 and 5 and a distance of 4, it uses
// up the 3, moves to the second point and stops with a progress of 1 and a total of 4.
bool EdgeCursor::ForceMoveByUnits(float distance) {
    if (!Spend()) return true;
    for (;;) {
        const float rest = CurrentPoint().DistanceToNextPoint() - _currentProgress;
        // Written as a negation so that a distance that is not a number ends the loop too. A
        // distance equal to the rest stays on this edge, at its far end.
        if (!(distance > rest)) break;
        if (!Spend()) return true;
        (void)MoveToNextPoint();
        if (BudgetSpent()) return true;
        _currentProgress = 0.0f;
        _currentTotalProgress += rest;
        distance -= rest;
    }
    _currentProgress += distance;
    _currentTotalProgress += distance;
    return false;
}

// ---- the module --------------------------------------------------------------------------------

PolygonCalculatorEdgeCornerModule PolygonCalculatorEdgeCornerModule::New() { return {}; }

void PolygonCalculatorEdgeCornerModule::DrawEdgesAndCorners(const Polygon& polygon,
                                                            const PolygonVisualizer& visualizer,
                                                            MeshBuilder& meshBuilder) {
    // Both pointers are borrowed for this draw; the steps below read them, so they must be set
    // first.
    _visualizer = &visualizer;
    _meshBuilder = &meshBuilder;
    _budgetCut = false;
    PopulateCalculationCache(polygon);
    CalculatePointType();
    SetCornerSprites();
    // Needs the sprites for their sizes, and can still turn a corner into a dummy, so it comes
    // before the segments are measured and merged.
    CalculateCornerVertexes();
    CalculateLineSegments();
    // Moves corner vertices and joint distances, so it has to finish before any strip or quad is
    // written.
    EliminateTooShortLineSegments();
    DrawEdges();
    DrawCorners();
    if (_budgetCut)
        engine::Debug::LogWarning("The edge skin of a polygon of " +
                                  std::to_string(_calculationDataCache.Count()) +
                                  " corners is cut: its outline takes more than " +
                                  std::to_string(EdgeCursor::kIterationLimit) + " steps to dress.");
}

void PolygonCalculatorEdgeCornerModule::PopulateCalculationCache(const Polygon& polygon) {
    _polygonSkinScale = polygon.skinScale;
    _calculationDataCache.Clear();
    const int32_t n = polygon.corners.LengthOrZero();
    const bool clockwise = Polygon::IsClockWise(polygon);
    for (int32_t k = 0; k < n; ++k) {
        CalculationCachePoint point;
        point._list = &_calculationDataCache;
        // A polygon given counterclockwise is read backwards. The normals then point outwards for
        // either winding, which the edge types and the inner or outer test depend on.
        point.position = polygon.corners[clockwise ? k : n - 1 - k].position;
        // The indices wrap round, so the first and last points are neighbours: with 4 corners,
        // point 0 has 3 before it and 1 after it.
        point.prevPointIndex = (k - 1 + n) % n;
        point.nextPointIndex = (k + 1) % n;
        _calculationDataCache.Add(point);
    }
}

// Sorts an outward normal into four quarters centred on the axes. The 225 degrees shift the left
// quarter to start at 0: a normal straight up is at -90 from right, gives 135 and is a top edge,
// while one pointing left gives 45 after the wrap at 360.
CornerEdgeType PolygonCalculatorEdgeCornerModule::GetEdgeType(const Vector2& normal) {
    const float a = std::fmod(Vector2::SignedAngle(normal, Vector2::Right) + 225.0f, 360.0f);
    if (a < 90.0f) return CornerEdgeType::LeftEdge;
    if (a < 180.0f) return CornerEdgeType::TopEdge;
    return a < 270.0f ? CornerEdgeType::RightEdge : CornerEdgeType::BottomEdge;
}

// The quarters here are centred on the diagonals, so the shift is 180: a normal towards the upper
// left is at -135 from right, gives 45 and is a top left corner.
CornerEdgeType PolygonCalculatorEdgeCornerModule::GetCornerType(const Vector2& normal) {
    const float a = Vector2::SignedAngle(normal, Vector2::Right) + 180.0f;
    if (a < 90.0f) return CornerEdgeType::TopLeftCorner;
    if (a < 180.0f) return CornerEdgeType::TopRightCorner;
    return a < 270.0f ? CornerEdgeType::BottomRightCorner : CornerEdgeType::BottomLeftCorner;
}

void PolygonCalculatorEdgeCornerModule::CalculatePointType() {
    for (int32_t i = 0; i < _calculationDataCache.Count(); ++i) {
        CalculationCachePoint& point = _calculationDataCache.array[i];
        const CornerEdgeType prev = GetEdgeType(point.PrevNormal());
        const CornerEdgeType next = GetEdgeType(point.NextNormal());
        // Only a change of edge type makes a corner. A bend between two edges of the same type,
        // such as normals at 60 and 120 degrees that both count as top, stays inside one run and
        // the strip bends with it.
        point.isCorner = prev != next;
        if (!point.isCorner) {
            point.cornerEdgeType = prev;
            continue;
        }
        const float middle = point.MiddleAngle();
        // The angle between the two edges, 180 for a straight line and 90 at a square's corner,
        // whichever way the outline turns.
        const float angle = 180.0f - std::fabs(middle);
        if (angle < _visualizer->minimumCornerAngle || angle > _visualizer->maximumCornerAngle) {
            point.cornerEdgeType = CornerEdgeType::Unassigned;
            point.cornerSprite = nullptr;
            // A dummy keeps isCorner, so it still separates two runs with different edge sprites,
            // but it gets no quad of its own.
            point.isDummyCorner = true;
            continue;
        }
        point.cornerEdgeType = GetCornerType(point.Normal());
        point.isOuterCorner = middle < 0.0f;
    }
}

const engine::Array<engine::Ref<engine::Sprite>>& PolygonCalculatorEdgeCornerModule::CornerSprites(
    CornerEdgeType type, bool outer) const {
    const PolygonVisualizer& v = *_visualizer;
    switch (type) {
        case CornerEdgeType::TopLeftCorner:
            return outer ? v.topLeftCornerSprites : v.topInnerLeftCornerSprites;
        case CornerEdgeType::TopRightCorner:
            return outer ? v.topRightCornerSprites : v.topInnerRightCornerSprites;
        case CornerEdgeType::BottomLeftCorner:
            return outer ? v.bottomLeftCornerSprites : v.bottomInnerLeftCornerSprites;
        default:
            return outer ? v.bottomRightCornerSprites : v.bottomInnerRightCornerSprites;
    }
}

const engine::Array<engine::Ref<engine::Sprite>>& PolygonCalculatorEdgeCornerModule::EdgeSprites(
    CornerEdgeType type) const {
    switch (type) {
        case CornerEdgeType::TopEdge:
            return _visualizer->topEdgeSprites;
        case CornerEdgeType::LeftEdge:
            return _visualizer->leftEdgeSprites;
        case CornerEdgeType::RightEdge:
            return _visualizer->rightEdgeSprites;
        default:
            return _visualizer->bottomEdgeSprites;
    }
}

float PolygonCalculatorEdgeCornerModule::EdgeOffset(CornerEdgeType type) const {
    switch (type) {
        case CornerEdgeType::TopEdge:
            return _visualizer->topEdgeOffset;
        case CornerEdgeType::LeftEdge:
            return _visualizer->leftEdgeOffset;
        case CornerEdgeType::RightEdge:
            return _visualizer->rightEdgeOffset;
        default:
            return _visualizer->bottomEdgeOffset;
    }
}

// The choice depends on the place alone, so drawing the same polygon again picks the same sprites.
// Position (1.25, 0.5) gives 12 + 5 = 17, and with 3 sprites index 2. A missing or empty array
// gives null, and so can an empty entry.
engine::Ref<engine::Sprite> PolygonCalculatorEdgeCornerModule::GetRandomFromArray(
    const engine::Array<engine::Ref<engine::Sprite>>& sprites, const Vector2& position) {
    const int32_t n = sprites.LengthOrZero();
    if (n == 0) return nullptr;
    // Truncated toward zero, as whole numbers of tenths; far-off or non-finite places take
    // the first variant.
    const double sum = std::fabs(std::trunc(static_cast<double>(10.0f * position.x)) +
                                 std::trunc(static_cast<double>(10.0f * position.y)));
    if (!(sum < 1e15)) return sprites[0];
    return sprites[static_cast<int32_t>(std::fmod(sum, static_cast<double>(n)))];
}

void PolygonCalculatorEdgeCornerModule::SetCornerSprites() {
    for (int32_t i = 0; i < _calculationDataCache.Count(); ++i) {
        CalculationCachePoint& point = _calculationDataCache.array[i];
        if (!point.isCorner || point.isDummyCorner) continue;
        point.cornerSprite = GetRandomFromArray(
            CornerSprites(point.cornerEdgeType, point.isOuterCorner), point.position);
        // With no sprite for this kind of corner, it is treated as a dummy, and
        // CalculateCornerVertexes can rely on a sprite for all the corners it handles.
        if (point.cornerSprite) continue;
        point.cornerEdgeType = CornerEdgeType::Unassigned;
        point.isDummyCorner = true;
    }
}

// Size and pivot in level units. A rect 64 wide at 32 pixels per unit and a skin scale of 2 comes
// out 4 wide, before the global scale.
PolygonCalculatorEdgeCornerModule::SpriteMetrics PolygonCalculatorEdgeCornerModule::Metrics(
    const engine::Sprite& sprite) const {
    float scale = 1.0f / sprite.PixelsPerUnit();
    if (_polygonSkinScale >= kEdgeMinimumScale) scale *= _polygonSkinScale;
    if (_visualizer->globalScale >= kEdgeMinimumScale) scale *= _visualizer->globalScale;
    return {sprite.GetRect().Size() * scale, sprite.Pivot() * scale};
}

PolygonCalculatorEdgeCornerModule::SpriteUV PolygonCalculatorEdgeCornerModule::UVOf(
    const engine::Sprite& sprite) {
    // Two opposite corners are enough only for an upright rectangle in the texture.
    const auto uv = sprite.UV();  // bottom-left, top-left, top-right, bottom-right
    return {uv[0].x, uv[2].x, uv[0].y, uv[2].y};
}

// The extent of the sprite across the previous edge in x and across the next edge in y, as the
// corner code uses it. At an outer top right corner the previous edge is the top one, so the
// height comes first and the pair is swapped.
Vector2 PolygonCalculatorEdgeCornerModule::GetSpriteNextPrevSize(const SpriteMetrics& metrics,
                                                                 CornerEdgeType type) {
    const Vector2& s = metrics.size;
    return type == CornerEdgeType::TopRightCorner || type == CornerEdgeType::BottomLeftCorner
               ? Vector2(s.y, s.x)
               : s;
}

// How far the quad's inner vertex lies behind the previous edge (x) and the next edge (y). Edge
// offsets are fractions of the sprite's size: an outer top left sprite of 4 by 2 with pivot (2,
// 1), a left offset of 0.25 and no top offset gives x = 2 - 0.25 * 4 = 1 and y = 1.
Vector2 PolygonCalculatorEdgeCornerModule::PivotDistances(const SpriteMetrics& metrics,
                                                          CornerEdgeType type, bool outer) const {
    const float w = metrics.size.x, h = metrics.size.y;
    const float px = metrics.pivot.x, py = metrics.pivot.y;
    const float top = _visualizer->topEdgeOffset, left = _visualizer->leftEdgeOffset;
    const float right = _visualizer->rightEdgeOffset, bottom = _visualizer->bottomEdgeOffset;
    Vector2 first, offset;  // the distances, and the offsets as shares of the size
    switch (type) {
        case CornerEdgeType::TopLeftCorner:
            first = outer ? Vector2(w - px, py) : Vector2(h - py, px);
            offset = outer ? Vector2(-left, -top) : Vector2(top, left);
            break;
        case CornerEdgeType::TopRightCorner:
            first = outer ? Vector2(py, px) : Vector2(w - px, h - py);
            offset = outer ? Vector2(-top, -right) : Vector2(right, top);
            break;
        case CornerEdgeType::BottomLeftCorner:
            first = outer ? Vector2(py, px) : Vector2(px, py);
            offset = outer ? Vector2(-bottom, -left) : Vector2(left, bottom);
            break;
        case CornerEdgeType::BottomRightCorner:
            first = outer ? Vector2(px, h - py) : Vector2(py, w - px);
            offset = outer ? Vector2(-right, -bottom) : Vector2(bottom, right);
            break;
        default:
            first = Vector2(px, py);
            offset = Vector2(0.0f, -EdgeOffset(type));
            break;
    }
    const Vector2 size = GetSpriteNextPrevSize(metrics, type);
    return {first.x + offset.x * size.x, first.y + offset.y * size.y};
}

void PolygonCalculatorEdgeCornerModule::CalculateCornerVertexes() {
    for (int32_t i = 0; i < _calculationDataCache.Count(); ++i) {
        CalculationCachePoint& point = _calculationDataCache.array[i];
        if (point.isCorner && !point.isDummyCorner) CalculateCornerVertexes(point);
    }
}

void PolygonCalculatorEdgeCornerModule::CalculateCornerVertexes(CalculationCachePoint& corner) {
    const Vector2 m = corner.position;
    const Vector2 p = corner.PrevPoint().position;
    const Vector2 n = corner.NextPoint().position;
    // For an inner corner the normals are flipped to point into the polygon, so one construction
    // serves both kinds. There innerIntersectVertex ends up outside the outline and
    // outerIntersectVertex inside, which MergeCorners and DrawCorner have to allow for.
    const float sign = corner.isOuterCorner ? 1.0f : -1.0f;
    const Vector2 pn = corner.PrevNormal() * sign;
    const Vector2 nn = corner.NextNormal() * sign;
    const bool sharp = Vector2::Angle(nn, pn) > kSharpCornerAngle;
    const SpriteMetrics metrics = Metrics(*corner.cornerSprite);

    const Vector2 d = PivotDistances(metrics, corner.cornerEdgeType, corner.isOuterCorner);
    // At a gentle bend both sides take the average, for instance 2 and 2 instead of 1 and 3, so
    // that the quad is even about the corner.
    const float dPrev = sharp ? d.x : (d.x + d.y) * 0.5f;
    const float dNext = sharp ? d.y : (d.x + d.y) * 0.5f;
    // Shifts both edges back by their distances and takes the crossing. For an outer top left
    // corner at (0, 0) with distances of 1 and a size of 2, inner is (1, -1) and outer, below, is
    // (-1, 1); nextVertex is then (1, 1) and prevVertex (-1, -1).
    const Vector2 inner = GeometryUtils::LineIntersectionPoint(m - nn * dNext, n - nn * dNext,
                                                               m - pn * dPrev, p - pn * dPrev);
    const Vector2 s = GetSpriteNextPrevSize(metrics, corner.cornerEdgeType);
    const float sPrev = sharp ? s.x : (s.x + s.y) * 0.5f;
    const float sNext = sharp ? s.y : (s.x + s.y) * 0.5f;
    const Vector2 outer =
        GeometryUtils::LineIntersectionPoint(m + nn * (sNext - dNext), n + nn * (sNext - dNext),
                                             m + pn * (sPrev - dPrev), p + pn * (sPrev - dPrev));
    if (!EdgeFinite(inner) || !EdgeFinite(outer)) {
        // The outline folds back on itself here: there is no place for the quad.
        corner.cornerEdgeType = CornerEdgeType::Unassigned;
        corner.cornerSprite = nullptr;
        corner.isDummyCorner = true;
        return;
    }
    corner.innerIntersectVertex = inner;
    corner.nextVertex = inner + nn * sNext;
    corner.prevVertex = inner + pn * sPrev;
    corner.outerIntersectVertex = outer;
    // The length of the previous edge that the quad covers, found by projecting the inner vertex
    // back onto that edge's line. In the example above the foot is (0, -1), so the distance is 1.
    corner.prevEdgeStartDistance = Vector2::Distance(m, inner + pn * dPrev);
    corner.nextEdgeStartDistance = Vector2::Distance(m, inner + nn * dNext);
    // Multiplying by sign again undoes the flip for inner corners, so the stored joint normals
    // point out of the polygon like those of the strips.
    corner.prevEdgeEndNormal = (corner.prevVertex - inner).Normalized() * sign;
    corner.nextEdgeStartNormal = (corner.nextVertex - inner).Normalized() * sign;
}

// Cuts the loop into runs at every corner, dummies included. The walk begins at point 0 whether or
// not it is a corner, and the end of the method repairs the cut this may leave inside a run.
void PolygonCalculatorEdgeCornerModule::CalculateLineSegments() {
    _calculatedLineSegments.Clear();
    const int32_t n = _calculationDataCache.Count();
    if (n == 0) return;
    const auto& points = _calculationDataCache.array;
    LineSegment current{&_calculationDataCache, 0, 0, GetEdgeType(points[0].NextNormal()), 0.0f};
    for (int32_t i = 0; i < n; ++i) {
        // The test comes before the length is added, so the edge that leaves a corner belongs to
        // the run starting there.
        if (i > 0 && points[i].isCorner) {
            current.endIndex = i;
            _calculatedLineSegments.Add(current);
            current = {&_calculationDataCache, i, i, GetEdgeType(points[i].NextNormal()), 0.0f};
        }
        current.length += points[i].DistanceToNextPoint();
    }
    current.endIndex = 0;
    _calculatedLineSegments.Add(current);
    if (points[0].isCorner) return;
    // Point 0 lies inside a run: the run's two halves, the first and the last segment, join.
    if (_calculatedLineSegments.Count() == 1) {
        _calculatedLineSegments.Clear();  // no corner at all: nothing to run between
        return;
    }
    const LineSegment last = _calculatedLineSegments.RemoveLast();
    LineSegment& first = _calculatedLineSegments.array[0];
    // With corners at points 1 to 4 of 5, the first run is 0 to 1 and the last 4 to 0; joined they
    // run from 4 to 1. Their edge types agree, since point 0 would otherwise be a corner. A lone
    // corner gives a run that starts and ends at the same point.
    first.startIndex = last.startIndex;
    first.length += last.length;
}

void PolygonCalculatorEdgeCornerModule::EliminateTooShortLineSegments() {
    // Runs backwards so that RemoveAt does not shift segments still to be visited.
    for (int32_t i = _calculatedLineSegments.Count() - 1; i >= 0; --i) {
        const LineSegment& segment = _calculatedLineSegments.array[i];
        if (!(segment.DrawLength() < _visualizer->minimumEdgeDrawLength)) continue;
        MergeCorners(_calculationDataCache.array[segment.startIndex],
                     _calculationDataCache.array[segment.endIndex]);
        _calculatedLineSegments.RemoveAt(i);
    }
}

// Closes the space left by a dropped segment: the facing sides of both quads move to the same
// midpoints, so the quads share a side. With a dummy at either end there is no second quad to
// meet, and nothing moves.
void PolygonCalculatorEdgeCornerModule::MergeCorners(CalculationCachePoint& start,
                                                     CalculationCachePoint& end) {
    if (start.isDummyCorner || end.isDummyCorner) return;
    // Inner and outer mean the polygon's inside and outside here. An inner corner's quad is built
    // with flipped normals, so its two vertices swap roles.
    const Vector2 startInner = start.isOuterCorner ? start.innerIntersectVertex : start.nextVertex;
    const Vector2 startOuter = start.isOuterCorner ? start.nextVertex : start.innerIntersectVertex;
    const Vector2 endInner = end.isOuterCorner ? end.innerIntersectVertex : end.prevVertex;
    const Vector2 endOuter = end.isOuterCorner ? end.prevVertex : end.innerIntersectVertex;
    const Vector2 innerMid = (startInner + endInner) * 0.5f;
    const Vector2 outerMid = (startOuter + endOuter) * 0.5f;
    start.nextVertex = start.isOuterCorner ? outerMid : innerMid;
    start.innerIntersectVertex = start.isOuterCorner ? innerMid : outerMid;
    end.prevVertex = end.isOuterCorner ? outerMid : innerMid;
    end.innerIntersectVertex = end.isOuterCorner ? innerMid : outerMid;

    // Moving the inner vertex also tilts the quad's far side. Where that side crosses the
    // neighbouring edge, and its normal, are worked out again so that the strip there still starts
    // or ends flush with the quad.
    start.prevEdgeStartDistance = Vector2::Distance(
        start.position,
        GeometryUtils::LineIntersectionPoint(start.prevVertex, start.innerIntersectVertex,
                                             start.position, start.PrevPoint().position));
    end.nextEdgeStartDistance = Vector2::Distance(
        end.position, GeometryUtils::LineIntersectionPoint(end.nextVertex, end.innerIntersectVertex,
                                                           end.position, end.NextPoint().position));
    start.prevEdgeEndNormal = (start.prevVertex - start.innerIntersectVertex).Normalized() *
                              (start.isOuterCorner ? 1.0f : -1.0f);
    end.nextEdgeStartNormal = (end.nextVertex - end.innerIntersectVertex).Normalized() *
                              (end.isOuterCorner ? 1.0f : -1.0f);
}

// The flag stays set for the rest of the draw, so many cut runs still give a single warning.
void PolygonCalculatorEdgeCornerModule::NoteCursor(const CalculationDataCacheEnumerator& cursor) {
    if (cursor.BudgetSpent()) _budgetCut = true;
}

// Walks the run at the sprites' natural widths, collects one per place until they cover it, and
// returns the factor that fits them. A run of 10 with sprites 4 wide takes three and returns 10 /
// 12, about 0.83. If the set fails early the factor can exceed 1, and the few sprites picked are
// stretched over the run.
float PolygonCalculatorEdgeCornerModule::PickEdgeSpritesToDraw(const LineSegment& segment) {
    const float length = segment.DrawLength();
    _edgeSpritesToDraw.Clear();
    EdgeCursor cursor(_calculationDataCache, segment.startIndex, segment.endIndex);
    bool spent = cursor.ForceMoveByUnits(segment.DrawStartOffset());
    const engine::Array<engine::Ref<engine::Sprite>>& set = EdgeSprites(segment.edgeCornerEdgeType);
    float sum = 0.0f;
    while (!spent) {
        const engine::Ref<engine::Sprite> sprite =
            GetRandomFromArray(set, cursor.CurrentPosition());
        if (!sprite) break;
        const float width = Metrics(*sprite).size.x;
        // A sprite without width covers nothing: it is left out, and the run ends with it.
        if (!(width > 0.0f)) break;
        _edgeSpritesToDraw.Add(sprite);
        spent = cursor.ForceMoveByUnits(width);
        sum += width;
        if (!(sum < length)) break;
    }
    NoteCursor(cursor);
    // Leaves before the division: without a sprite the sum is 0.
    if (_edgeSpritesToDraw.Count() == 0) return 0.0f;
    // The minimum can leave the sprites longer than the run. With 0.9 in the example above each is
    // 3.6 wide, and the limit in DrawLineSegment cuts the third off at 2.8.
    return std::max(length / sum, _visualizer->edgeSpriteMinimumStretchValue);
}

// At the two ends of the drawn part, the strip takes the normal of the corner quad's side instead
// of the outline's, so both share the same slant. A dummy has no quad, and the cursor's normal is
// used.
Vector2 PolygonCalculatorEdgeCornerModule::GetCurrentNormal(
    const LineSegment& segment, const CalculationDataCacheEnumerator& cursor) const {
    const CalculationCachePoint& start = segment.StartPoint();
    const CalculationCachePoint& end = segment.EndPoint();
    if (!start.isDummyCorner &&
        MathExtensions::ApproximatelyClose(cursor._currentTotalProgress, segment.DrawStartOffset()))
        return start.nextEdgeStartNormal;
    if (!end.isDummyCorner &&
        MathExtensions::ApproximatelyClose(cursor._currentTotalProgress,
                                           segment.length - segment.DrawEndOffset()))
        return end.prevEdgeEndNormal;
    return cursor.CurrentNormal();
}

// Joined sections share one object, so the edge's depth has to be put into the vertices
// themselves.
float PolygonCalculatorEdgeCornerModule::Depth() const {
    return _visualizer->joinInnerOuterAndWallMeshesIntoOneObject ? _visualizer->edgeZOffset : 0.0f;
}

// Adds one cross-section of a strip, the inner vertex first and then the outer; the triangle
// indices in DrawLineSegment rely on that order. The parameter t is the share of the sprite
// already laid, clamped so that rounding cannot read beyond its part of the texture.
void PolygonCalculatorEdgeCornerModule::AddStripPair(const Vector2& at, const Vector2& normal,
                                                     float below, float above, const SpriteUV& uv,
                                                     float t) {
    const float z = Depth();
    const Vector2 low = at - normal * below;
    const Vector2 high = at + normal * above;
    const float f = engine::Mathf::Clamp01(t);
    const float u = uv.xMin + (uv.xMax - uv.xMin) * f;
    _meshBuilder->vertices.Add({low.x, low.y, z});
    _meshBuilder->vertices.Add({high.x, high.y, z});
    _meshBuilder->uvs.Add({u, uv.yMin});
    _meshBuilder->uvs.Add({u, uv.yMax});
}

void PolygonCalculatorEdgeCornerModule::DrawEdges() {
    for (int32_t i = 0; i < _calculatedLineSegments.Count(); ++i)
        DrawLineSegment(_calculatedLineSegments.array[i]);
}

void PolygonCalculatorEdgeCornerModule::DrawLineSegment(const LineSegment& segment) {
    const float stretch = PickEdgeSpritesToDraw(segment);
    if (_edgeSpritesToDraw.Count() == 0) return;
    // The limit is where the end corner's quad begins, so the strip stops there even when the
    // stretched sprites are longer.
    EdgeCursor cursor(_calculationDataCache, segment.startIndex, segment.endIndex,
                      segment.length - segment.DrawEndOffset());
    (void)cursor.ForceMoveByUnits(segment.DrawStartOffset());
    const float offset = EdgeOffset(segment.edgeCornerEdgeType);
    for (int32_t s = 0; s < _edgeSpritesToDraw.Count(); ++s) {
        const engine::Sprite& sprite = *_edgeSpritesToDraw.array[s];
        const SpriteMetrics metrics = Metrics(sprite);
        const SpriteUV uv = UVOf(sprite);
        const float h = metrics.size.y;
        // A positive offset moves the strip outwards: with a height of 2, a pivot at 1 and an
        // offset of 0.25, it reaches 0.5 inwards and 1.5 outwards.
        const float below = metrics.pivot.y - offset * h;
        // Each sprite starts with its own pair, at the place where the previous one ended, because
        // its texture coordinates begin anew.
        AddStripPair(cursor.CurrentPosition(), GetCurrentNormal(segment, cursor), below, h - below,
                     uv, 0.0f);
        const float run = metrics.size.x * stretch;
        float rest = run;
        while (rest > 0.0f) {
            float moved = 0.0f;
            // No movement means the run is used up. A sprite that comes after that leaves just its
            // first pair, which no triangle uses.
            if (!cursor.MoveByUnits(rest, moved) || moved == 0.0f) break;
            rest -= moved;
            // The texture runs on through bends: for a run of 4 with a bend after 1.5, the pairs
            // lie at 0.375 and 1.
            AddStripPair(cursor.CurrentPosition(), GetCurrentNormal(segment, cursor), below,
                         h - below, uv, (run - rest) / run);
            const int32_t k = _meshBuilder->vertices.Count() - 2;
            // Here k is the new pair's inner vertex and k - 2 the previous pair's. Both triangles
            // wind clockwise, as those in DrawCorner do.
            _meshBuilder->AddTriangle(k - 2, k - 1, k);
            _meshBuilder->AddTriangle(k, k - 1, k + 1);
        }
    }
    NoteCursor(cursor);
}

void PolygonCalculatorEdgeCornerModule::DrawCorners() {
    for (int32_t i = 0; i < _calculationDataCache.Count(); ++i) {
        const CalculationCachePoint& point = _calculationDataCache.array[i];
        // Points inside a run carry an edge type and not Unassigned, so it is the missing sprite
        // that skips them.
        if (point.cornerEdgeType == CornerEdgeType::Unassigned || !point.cornerSprite) continue;
        DrawCorner(point);
    }
}

void PolygonCalculatorEdgeCornerModule::DrawCorner(const CalculationCachePoint& corner) {
    const float z = Depth();
    const int32_t a = _meshBuilder->vertices.Count();
    for (const Vector2& v : {corner.outerIntersectVertex, corner.nextVertex, corner.prevVertex,
                             corner.innerIntersectVertex})
        _meshBuilder->vertices.Add({v.x, v.y, z});
    const SpriteUV r = UVOf(*corner.cornerSprite);
    const Vector2 tl(r.xMin, r.yMax), tr(r.xMax, r.yMax), bl(r.xMin, r.yMin), br(r.xMax, r.yMin);
    // In the order outer intersection, next, previous, inner intersection.
    const bool tlOrBr = IsTopLeftOrBottomRight(corner.cornerEdgeType);
    // A bottom right corner shares the map of a top left one, and a bottom left that of a top
    // right, so bottom sprites are drawn turned by 180 degrees. Their upper side thus faces out of
    // the polygon, as it does in the strips along bottom edges.
    if (corner.isOuterCorner)
        _uvMapCache = tlOrBr ? std::array<Vector2, 4>{tl, tr, bl, br}
                             : std::array<Vector2, 4>{tr, br, tl, bl};
    else
        _uvMapCache = tlOrBr ? std::array<Vector2, 4>{br, tr, bl, tl}
                             : std::array<Vector2, 4>{bl, br, tl, tr};
    for (const Vector2& uv : _uvMapCache) _meshBuilder->uvs.Add(uv);
    // An inner corner's quad is mirrored by the flipped normals, so its triangles list the
    // vertices the other way round to keep the same winding.
    if (corner.isOuterCorner) {
        _meshBuilder->AddTriangle(a, a + 3, a + 2);
        _meshBuilder->AddTriangle(a, a + 1, a + 3);
    } else {
        _meshBuilder->AddTriangle(a, a + 2, a + 3);
        _meshBuilder->AddTriangle(a, a + 3, a + 1);
    }
}
