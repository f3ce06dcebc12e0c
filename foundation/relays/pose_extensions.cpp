/*
 * Both functions undo a pose in the reverse order of applying it: the position is subtracted
 * first, then the inverse rotation turns the remainder.
 */
#include "foundation/relays/pose_extensions.h"

using engine::Pose;
using engine::Quaternion;
using engine::Vector3;

Pose PoseExtensions::GetInverseTransformedBy(const Pose& pose, const Pose& source) {
    const Quaternion back = Quaternion::Inverse(source.rotation);
    return {back * (pose.position - source.position), back * pose.rotation};
}

Vector3 PoseExtensions::InverseTransformPoint(const Pose& pose, const Vector3& point) {
    return Quaternion::Inverse(pose.rotation) * (point - pose.position);
}
