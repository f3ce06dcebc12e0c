// The shape of a straight or curved road piece given by authored end points in its local space
// (point 0 the start facing back, point 1 the end facing forward).
#pragma once
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/math/geometry.h"
#include "modules/road/road_generator.h"

class BasicRoadPiece : public engine::Behaviour, public RoadGeneratorComponent::IRoadPiece {
public:
    engine::Array<engine::Pose> endPoints;
    /// Handle length as a fraction of the distance between the end points.
    float roadCubicness = 0.3f;

    /// The number of end points; 0 without any.
    int32_t EndPointCount() const override { return endPoints.LengthOrZero(); }
    engine::Pose GetLocalEndPoint(int32_t index) const override { return endPoints[index]; }
    /// The curve between the two end points placed by the piece's world pose (scale left out).
    void UpdateBezier(BezierPath3D& path, int32_t endpoint1, int32_t endpoint2) const override;
    /// The pose at `percentage` of the curve with the end points placed by `pose`.
    engine::Pose SampleFromPose(float percentage, const engine::Pose& pose, int32_t endpoint1,
                                int32_t endpoint2) const override;

    REFLECT_DERIVED(BasicRoadPiece, engine::Behaviour, endPoints, roadCubicness)
};
