/*
 * Turns a bent mesh line into a road piece by reading end points, a world-space centre curve and
 * sample poses from the line's path. End points and samples go through `_lineToLocal`, the cached
 * matrix that EnsureInit fills, while UpdateBezier reads the line's current transform instead.
 * Awake and GetLocalEndPoint both call EnsureInit, so a template can be measured before its Awake
 * has run.
 */
#include "modules/road/line3d_road_piece.h"

#include <cmath>

#include "engine/base/errors.h"
#include "engine/core/transform.h"

REFLECT_DEFINE(Line3DRoadPiece::SimpleSetup)
REFLECT_DEFINE(Line3DRoadPiece)

using engine::Pose;
using engine::Quaternion;
using engine::Vector3;

void Line3DRoadPiece::Awake() {
    EnsureInit();
    if (alignEndPoints) AlignEndPoints();
}

void Line3DRoadPiece::EnsureInit() const {
    if (_initialized) return;
    // The product is the line's transform relative to the piece, so it holds while the two move
    // together; a later move of the line alone is not picked up.
    _lineToLocal =
        GetTransform()->WorldToLocalMatrix() * line->GetTransform()->LocalToWorldMatrix();
    line->EnsureInitialization();
    line->Update();
    // Set last, so that a throw above leaves the flag clear and the next call tries again.
    _initialized = true;
}

void Line3DRoadPiece::AlignEndPoints() {
    line->AlignEndPoints();
    line->SetDirty();
    line->Update();
}

void Line3DRoadPiece::OnChildDisabled() {
    if (alignEndPoints) AlignEndPoints();
}

const BezierPath3D& Line3DRoadPiece::LinePath() const {
    if (!line->path) engine::ThrowNullReference();
    return *line->path;
}

Pose Line3DRoadPiece::BezierPose(int32_t index, float progress, bool reversed) const {
    const BezierPath3D& path = LinePath();
    // With 4 points and an offset of 0.05, end point 1 arrives as index 3 and reads segment 2 at
    // 0.95, while end point 0 reads segment 0 at 0.05.
    const Vector3 position =
        reversed ? path.Evaluate(index, progress) : path.Evaluate(index - 1, 1.0f - progress);
    // Direction and up are read at t = 0 of `index`, so `progress` shifts the position but not the
    // facing.
    const Vector3 derivative = path.EvaluateDerivative(index, 0.0f);
    const Vector3 up = path.EvaluateNormal(_normalCaluclator, index, 0.0f);
    return {position, Quaternion::LookRotation(reversed ? -derivative : derivative, up)};
}

Pose Line3DRoadPiece::GetLocalEndPoint(int32_t index) const {
    EnsureInit();
    const Pose pose = index == 1 ? BezierPose(LinePath().PointCount() - 1, endOffset, false)
                                 : BezierPose(0, endOffset, true);
    return {_lineToLocal.MultiplyPoint3x4(pose.position), _lineToLocal.Rotation() * pose.rotation};
}

void Line3DRoadPiece::UpdateBezier(BezierPath3D& path, int32_t, int32_t) const {
    const BezierPath3D& source = LinePath();
    const engine::Matrix4x4 toWorld = line->GetTransform()->LocalToWorldMatrix();
    ExposedList<BezierPath3D::Point>& points = path.Points();
    points.ClearFast();
    const ExposedList<BezierPath3D::Point>& from = source.Points();
    for (int32_t i = 0; i < from.Count(); ++i) {
        const BezierPath3D::Point& p = from.array[i];
        points.Add({toWorld.MultiplyPoint3x4(p.position), toWorld.MultiplyPoint3x4(p.leftControl),
                    toWorld.MultiplyPoint3x4(p.rightControl), p.normalOffset});
    }
    // The end is trimmed on the path whose start was already moved.
    const int32_t count = points.Count();
    // `points` is the path's own list, so Evaluate already sees the copied points. Only the two
    // positions move; the handles stay as copied.
    const Vector3 start = path.Evaluate(0, endOffset);
    points.array[0].position = start;
    // With two points `count - 2` is 0, so both ends are cut from the same segment and the order
    // of the two cuts affects the result.
    const Vector3 end = path.Evaluate(count - 2, 1.0f - endOffset);
    points.array[count - 1].position = end;
    path.controlMode = source.controlMode;
    path.normalAlgorithm = source.normalAlgorithm;
}

Pose Line3DRoadPiece::SampleFromPose(float percentage, const Pose& pose, int32_t, int32_t) const {
    if (!line || !line->path || line->path->PointCount() < 2) return pose;
    const BezierPath3D& path = *line->path;
    // With 4 points a percentage of 0.5 gives p = 1.5, that is segment 1 at t = 0.5. Segments get
    // equal shares whatever their length.
    const float p = static_cast<float>(path.PointCount() - 1) * percentage;
    const float i = std::floor(p);
    const int32_t segment = static_cast<int32_t>(i);
    const Vector3 at = path.Evaluate(segment, p - i);
    const Quaternion facing = Quaternion::LookRotation(path.EvaluateDerivative(segment, p - i),
                                                       path.EvaluateNormal(segment, p - i));
    const Pose local(
        Vector3::Scale(_lineToLocal.MultiplyPoint3x4(at), GetTransform()->LocalScale()),
        _lineToLocal.Rotation() * facing);
    return local.GetTransformedBy(pose);
}
