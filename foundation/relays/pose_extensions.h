// Poses (a position and a rotation) seen from another pose.
#pragma once
#include "engine/math/geometry.h"

class PoseExtensions {
public:
    /// `pose` expressed in the frame of `source`.
    static engine::Pose GetInverseTransformedBy(const engine::Pose& pose,
                                                const engine::Pose& source);
    /// `point` in the local frame of `pose`.
    static engine::Vector3 InverseTransformPoint(const engine::Pose& pose,
                                                 const engine::Vector3& point);
};
