/*
 * Turns corner outlines into collider paths and smoothed corner arrays. A collider path is
 * gathered in one shared scratch list, either straight from the corners or as a strip built around
 * them, then copied out, turned if asked, and handed to the collider. Smoothing loads one
 * polygon's corners into a shared Bezier path, recomputes its controls and walks it in equal
 * steps. The next call overwrites both shared objects, so results are copied out before a method
 * returns.
 */
#include "level/components/polygon_model.h"

#include <vector>

#include "foundation/geometry/bezier_path3d.h"

REFLECT_DEFINE(Corner)
REFLECT_DEFINE(Polygon)

namespace {

engine::Vector2 PolygonLeftNormal(const engine::Vector2& v) { return {-v.y, v.x}; }

}  // namespace

bool Polygon::IsClockWise(const Polygon& polygon) {
    const int32_t n = polygon.corners.LengthOrZero();
    if (n < 3) return true;
    // Shoelace sum: s ends as twice the signed area, negative for a clockwise outline with y up.
    // For (0,0), (0,1), (1,1) the terms are 0, -1 and 0, so s is -1 and the answer is true.
    float s = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const engine::Vector2& a = polygon.corners[i].position;
        const engine::Vector2& b = polygon.corners[(i + 1) % n].position;
        s += a.x * b.y - a.y * b.x;
    }
    return s <= 0.0f;
}

// Does not clear the list, so a caller that reuses one must empty it first, as InternalAddCollider
// does.
void Polygon::AddPositions2List(engine::List<engine::Vector2>& list, bool closedShape) const {
    for (const Corner& corner : corners) list.Add(corner.position);
    if (closedShape && corners.LengthOrZero() > 0) list.Add(corners[0].position);
}

engine::List<engine::Vector2>& PolygonUtilities::TempPoints() {
    static engine::List<engine::Vector2> points;
    return points;
}

BezierPath3D& PolygonUtilities::BezierCache() {
    static BezierPath3D path;
    return path;
}

engine::Ref<engine::PolygonCollider2D> PolygonUtilities::AddCollider(
    const engine::Ref<engine::GameObject>& target, const Polygon& polygon,
    const engine::Quaternion& rotation, float thicknessForNoFill) {
    return InternalAddCollider(target, polygon, rotation, true, thicknessForNoFill);
}

engine::Ref<engine::PolygonCollider2D> PolygonUtilities::AddCollider(
    const engine::Ref<engine::GameObject>& target, const Polygon& polygon,
    float thicknessForNoFill) {
    return InternalAddCollider(target, polygon, engine::Quaternion::Identity, false,
                               thicknessForNoFill);
}

engine::Ref<engine::PolygonCollider2D> PolygonUtilities::InternalAddCollider(
    const engine::Ref<engine::GameObject>& target, const Polygon& polygon,
    const engine::Quaternion& rotation, bool hasRotation, float thicknessForNoFill) {
    const auto collider = target->AddComponent<engine::PolygonCollider2D>();
    engine::List<engine::Vector2>& points = TempPoints();
    points.Clear();
    if (polygon.noFill) {
        // A strip needs at least one segment. A line of 0 or 1 corners leaves the list empty, and
        // the collider is returned without a SetPath call.
        if (polygon.corners.LengthOrZero() >= 2)
            LineToPolygon(polygon.corners, thicknessForNoFill, points);
    } else {
        polygon.AddPositions2List(points, true);
    }
    if (points.Count() == 0) return collider;
    std::vector<engine::Vector2> path;
    path.reserve(static_cast<size_t>(points.Count()));
    for (const engine::Vector2& p : points) {
        if (hasRotation) {
            // The point is turned in 3D and its z dropped: 90 degrees about z takes (1,0) to
            // (0,1), while a tilt about x or y foreshortens the outline.
            const engine::Vector3 turned = rotation * engine::Vector3(p.x, p.y, 0.0f);
            path.emplace_back(turned.x, turned.y);
        } else {
            path.push_back(p);
        }
    }
    collider->SetPath(0, std::move(path));
    return collider;
}

void PolygonUtilities::LineToPolygon(const engine::Array<Corner>& cs, float thickness,
                                     engine::List<engine::Vector2>& output) {
    const int32_t n = cs.Length();
    if (n < 2) return;
    const float h = thickness * 0.5f;
    // Sized up front because the steps below write both sides by index: corner i has its left
    // point at i and its right point at 2n - 1 - i. For corners (0,0) and (4,0) with thickness 2,
    // h is 1 and the output is (0,1), (4,1), (4,-1), (0,-1).
    SetCount(output, 2 * n);
    const auto u = [&](int32_t i) { return (cs[i + 1].position - cs[i].position).Normalized(); };
    const engine::Vector2 first = PolygonLeftNormal(u(0));
    output[0] = cs[0].position + first * h;
    output[2 * n - 1] = cs[0].position - first * h;
    for (int32_t i = 1; i < n - 1; ++i) {
        // The sum of the two unit directions runs midway between them, and its left normal gives
        // the offset at the bend. Where the path doubles straight back the sum is zero and has no
        // direction, so the next segment's normal is used.
        const engine::Vector2 sum = u(i - 1) + u(i);
        const engine::Vector2 m = sum.x == 0.0f && sum.y == 0.0f
                                      ? PolygonLeftNormal(u(i))
                                      : PolygonLeftNormal(sum).Normalized();
        output[i] = cs[i].position + m * h;
        output[2 * n - 1 - i] = cs[i].position - m * h;
    }
    const engine::Vector2 last = PolygonLeftNormal(u(n - 2));
    output[n - 1] = cs[n - 1].position + last * h;
    output[n] = cs[n - 1].position - last * h;
}

engine::Array<Corner> PolygonUtilities::SamplePath(const BezierPath3D& path,
                                                   int32_t subdivisionCount) {
    std::vector<Corner> corners;
    // Too few points or a count of 0 or less gives an empty array; the test also keeps the
    // division below from a zero divisor.
    if (path.Points().Count() >= 2 && subdivisionCount > 0) {
        const float step = 1.0f / static_cast<float>(subdivisionCount);
        BezierPath3D::SegmentEnumerator walk = path.GetEnumerator(step);
        (void)walk.MoveForwardByPercent(step);  // the first move only starts the walk
        while (true) {
            const bool moved = walk.MoveForwardByPercent(step);
            // A step that lands on the end (up to rounding) reaches it.
            if (!moved && walk.Leftover() > step * 0.5f) break;
            const engine::Vector3 p = walk.CurrentPoint();
            corners.emplace_back(p.x, p.y);
            // A failed move that got this far has just added the end of the path, so the walk
            // stops after it.
            if (!moved) break;
        }
    }
    return engine::Array<Corner>(corners.begin(), corners.end());
}

engine::Array<Corner> PolygonUtilities::Subdivide(const engine::Array<Corner>& oldCorners,
                                                  int32_t subdivisionCount, float cubicness) {
    BezierPath3D& path = BezierCache();
    ExposedList<BezierPath3D::Point>& points = path.Points();
    points.SetCount(oldCorners.LengthOrZero());
    for (int32_t i = 0; i < oldCorners.LengthOrZero(); ++i) {
        // Reset in full, because the shared path may still hold control values from the polygon
        // smoothed before.
        points.array[i] = BezierPath3D::Point{};
        points.array[i].position = {oldCorners[i].position.x, oldCorners[i].position.y, 0.0f};
    }
    path.controlMode = BezierPath3D::ControlMode::Automatic;
    path.closed = true;
    path.autoControlLength = cubicness;
    // Comes after the positions, mode, closing and control length are set, since the automatic
    // controls are derived from them.
    path.UpdateControlsForAuto();
    return SamplePath(path, subdivisionCount);
}

engine::Array<Polygon> PolygonUtilities::GetSubdividedPolygon(const engine::Array<Polygon>& input,
                                                              int32_t subdivisionCount,
                                                              float cubicness) {
    if (subdivisionCount < 2 || input.IsNull()) return input;
    engine::Array<Polygon> output(input.Length());
    for (int32_t i = 0; i < input.Length(); ++i) {
        const Polygon& from = input[i];
        // The constructor takes skinScale before noCollider, unlike the field order. Bool and
        // float convert to each other silently, so swapped arguments would still compile.
        output[i] = Polygon(Subdivide(from.corners, subdivisionCount, cubicness), from.skinScale,
                            from.noCollider, from.openShape, from.noFill, from.height);
    }
    return output;
}
