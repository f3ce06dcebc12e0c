// A road piece whose shape is a bent mesh line: the line's path, taken into the piece's space,
// is the piece's centre line, trimmed by `endOffset` of its first and last segment at the ends.
// End point 0 faces back out of the piece's start, end point 1 forward out of its end.
#pragma once
#include <cstdint>

#include "effects/meshes/line3d.h"
#include "engine/core/behaviour.h"
#include "engine/math/geometry.h"
#include "engine/math/matrix4x4.h"
#include "foundation/geometry/bezier_path3d.h"
#include "modules/road/road_generator.h"

class Line3DRoadPiece : public engine::Behaviour, public RoadGeneratorComponent::IRoadPiece {
public:
    /// Authoring values of a simple piece; nothing at run time reads them.
    struct SimpleSetup {
        bool enabled = false;
        float length = 0.0f;
        float deltaHeight = 0.0f;
        float turnDegree = 0.0f;

        REFLECT_STRUCT(Line3DRoadPiece::SimpleSetup, enabled, length, deltaHeight, turnDegree)
    };

    /// The line that gives the piece its shape and mesh.
    engine::Ref<Line3D> line;
    /// The fraction of the first and last segment trimmed off at each end.
    float endOffset = 0.05f;
    /// Level the line's end handles when the piece is created.
    bool alignEndPoints = false;
    SimpleSetup simpleSetup;

    /// Initialises, then levels the end handles when `alignEndPoints`.
    void Awake() override;
    /// Once: keeps the line-to-piece matrix and rebuilds the line. A missing line is a
    /// NullReferenceException.
    void EnsureInit() const;
    /// Levels the line's end handles and rebuilds it.
    void AlignEndPoints();
    /// AlignEndPoints when `alignEndPoints`.
    void OnChildDisabled();

    int32_t EndPointCount() const override { return 2; }
    /// End point 1 lies `endOffset` before the end of the last segment facing forward; any other
    /// index `endOffset` into the first segment facing back; both in the piece's space. A
    /// missing line or path is a NullReferenceException; a path of fewer than two points an
    /// ArgumentOutOfRangeException.
    engine::Pose GetLocalEndPoint(int32_t index) const override;
    /// Writes the line's path in world space, its first and last point moved `endOffset` along
    /// their segments; the end-point arguments are not used. Errors as GetLocalEndPoint.
    void UpdateBezier(BezierPath3D& path, int32_t endpoint1, int32_t endpoint2) const override;
    /// The pose at `percentage` of the line's path (scaled by the piece's local scale) for the
    /// piece placed at `pose`; `pose` itself without a line of at least two points.
    engine::Pose SampleFromPose(float percentage, const engine::Pose& pose, int32_t endpoint1,
                                int32_t endpoint2) const override;
    /// A pose in line space on the segment before point `index` at `1 - progress` facing
    /// forward, or, `reversed`, on the segment from it at `progress` facing back.
    engine::Pose BezierPose(int32_t index, float progress, bool reversed) const;

private:
    /// The line's path; NullReferenceException without a line or a path.
    const BezierPath3D& LinePath() const;

    // A cache filled on first use, so the queries of a template stay const.
    mutable BezierPath3D::NormalModule _normalCaluclator;
    mutable engine::Matrix4x4 _lineToLocal;
    mutable bool _initialized = false;

    REFLECT_DERIVED(Line3DRoadPiece, engine::Behaviour, line, endOffset, alignEndPoints,
                    simpleSetup, PRIVATE(_lineToLocal), PRIVATE(_initialized))
};
