// The authored 2D outline of platforms and terrain pieces: a polygon of corners with its flags,
// and the utilities over it: winding, point lists, 2D polygon colliders (filled outlines, or
// thick strips around line-like shapes) and corner smoothing along a closed automatic Bezier
// path. Also the interfaces by which polygon visualizers draw polygons. Main thread only: the
// utilities reuse one scratch point list and one Bezier path.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/core/game_object.h"
#include "engine/core/list.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collider2d.h"
#include "engine/reflect/reflect.h"

class BezierPath3D;

struct Corner {
    engine::Vector2 position;

    Corner() = default;
    Corner(float x, float y) : position(x, y) {}

    REFLECT_STRUCT(Corner, position)
};

struct Polygon {
    /// The outline, in order.
    engine::Array<Corner> corners;
    /// The shape gets no collider.
    bool noCollider = false;
    /// Scale of the visual skin (read by visualizers).
    float skinScale = 0.0f;
    /// The outline is not closed (read by visualizers).
    bool openShape = false;
    /// The shape is a line: its collider is a strip around the corner path.
    bool noFill = false;
    /// Extrusion height (read by visualizers).
    float height = 0.0f;

    Polygon() = default;
    Polygon(engine::Array<Corner> corners, float skinScale, bool noCollider, bool openShape,
            bool noFill, float height)
        : corners(std::move(corners)),
          noCollider(noCollider),
          skinScale(skinScale),
          openShape(openShape),
          noFill(noFill),
          height(height) {}

    /// Whether the outline runs clockwise (y up); fewer than 3 corners and a zero area count
    /// as clockwise.
    static bool IsClockWise(const Polygon& polygon);
    /// Appends every corner position in order; with `closedShape` the first again at the end.
    void AddPositions2List(engine::List<engine::Vector2>& list, bool closedShape) const;

    REFLECT_STRUCT(Polygon, corners, noCollider, skinScale, openShape, noFill, height)
};

class PolygonUtilities {
public:
    /// Adds a polygon collider for `polygon` to `target`, its points turned by `rotation`: the
    /// outline for a filled shape, a strip `thicknessForNoFill` wide around the corner path for
    /// a `noFill` one. A shape that gives no points keeps the collider's default path.
    static engine::Ref<engine::PolygonCollider2D> AddCollider(
        const engine::Ref<engine::GameObject>& target, const Polygon& polygon,
        const engine::Quaternion& rotation, float thicknessForNoFill);
    /// The same without rotation.
    static engine::Ref<engine::PolygonCollider2D> AddCollider(
        const engine::Ref<engine::GameObject>& target, const Polygon& polygon,
        float thicknessForNoFill);
    /// Fills `output` with the outline of a strip `thickness` wide around the path `cs` (two
    /// corners or more): along the left side from the first corner to the last, then back
    /// along the right side.
    static void LineToPolygon(const engine::Array<Corner>& cs, float thickness,
                              engine::List<engine::Vector2>& output);
    /// The corners sampled along the closed automatic Bezier path through `oldCorners`, every
    /// 1 / `subdivisionCount` of a segment, from the first sample after the start to the end.
    static engine::Array<Corner> Subdivide(const engine::Array<Corner>& oldCorners,
                                           int32_t subdivisionCount, float cubicness);
    /// `input` itself for `subdivisionCount` below 2; otherwise a copy whose polygons have
    /// their corners subdivided.
    static engine::Array<Polygon> GetSubdividedPolygon(const engine::Array<Polygon>& input,
                                                       int32_t subdivisionCount, float cubicness);
    /// The corners reached walking `path` from its start every 1 / `subdivisionCount` of a
    /// segment (the start itself not included; the end included when a step lands on it).
    static engine::Array<Corner> SamplePath(const BezierPath3D& path, int32_t subdivisionCount);
    /// Cuts `list` to `newCount` entries or pads it with default values.
    template <class T>
    static void SetCount(engine::List<T>& list, int32_t newCount) {
        if (list.Count() > newCount) list.RemoveRange(newCount, list.Count() - newCount);
        while (list.Count() < newCount) list.Add(T{});
    }

    /// The scratch list of collider paths.
    static engine::List<engine::Vector2>& TempPoints();
    /// The path reused by every subdivision.
    static BezierPath3D& BezierCache();

private:
    static engine::Ref<engine::PolygonCollider2D> InternalAddCollider(
        const engine::Ref<engine::GameObject>& target, const Polygon& polygon,
        const engine::Quaternion& rotation, bool hasRotation, float thicknessForNoFill);
};

/// What a polygon visualizer made: its object and a tint.
class IPolygonRenderer {
public:
    virtual ~IPolygonRenderer() = default;
    virtual engine::Ref<engine::Transform> Transform() const = 0;
    virtual void SetColor(const engine::Color& color) = 0;
};

/// Draws polygons under a parent.
class IPolygonVisualizer {
public:
    virtual ~IPolygonVisualizer() = default;
    /// Draws `polygons` on a new object under `parent` at local `offset` and `rotation`.
    virtual std::shared_ptr<IPolygonRenderer> Visualize(
        engine::Array<Polygon>& polygons, const engine::Vector3& offset,
        const engine::Quaternion& rotation, bool final,
        const engine::Ref<engine::Transform>& parent, const engine::Color& color) = 0;
};
