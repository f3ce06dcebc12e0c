/*
 * Places two authored end points, picked by index, with a pose and hands them to the road
 * generator's curve functions, with roadCubicness setting the handle length.
 */
#include "modules/road/basic_road_piece.h"

#include "engine/core/transform.h"

REFLECT_DEFINE(BasicRoadPiece)

void BasicRoadPiece::UpdateBezier(BezierPath3D& path, int32_t endpoint1, int32_t endpoint2) const {
    // Read on each call, so a piece that has moved gives a curve at its new place.
    const engine::Pose world(GetTransform()->Position(), GetTransform()->Rotation());
    RoadGeneratorComponent::UpdateBezier(path, endPoints[endpoint1].GetTransformedBy(world),
                                         endPoints[endpoint2].GetTransformedBy(world),
                                         roadCubicness);
}

engine::Pose BasicRoadPiece::SampleFromPose(float percentage, const engine::Pose& pose,
                                            int32_t endpoint1, int32_t endpoint2) const {
    // Uses only the given pose, so a piece can be sampled where it does not stand.
    return RoadGeneratorComponent::SampleBezier(endPoints[endpoint1].GetTransformedBy(pose),
                                                endPoints[endpoint2].GetTransformedBy(pose),
                                                roadCubicness, percentage);
}
