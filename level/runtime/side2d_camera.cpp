/*
 * Moves a camera value toward its target at a speed that falls with the square root of the
 * remaining distance, each axis on its own.
 */
#include "level/runtime/side2d_camera.h"

#include <cmath>

float Side2DCamera::CameraApproach(float target, float current, float amount, float previous,
                                   float dt) {
    const float d = target - current;
    if (d == 0.0f) return target;
    const float distance = std::fabs(d);
    const float direct = distance / dt;
    // With amount 10, distance 5 and dt 0.02 the eased speed is sqrt(100) = 10 against a direct
    // speed of 250, so the step covers 0.2.
    float eased = std::sqrt(2.0f * amount * distance);
    // A negative amount gives NaN here; taking the direct speed instead makes the test below
    // succeed and returns the target.
    if (std::isnan(eased)) eased = direct;
    // Reaching the target within the step: land on it exactly.
    if (direct <= eased) return target;
    return current + (d > 0.0f ? eased : -eased) * dt;
}

engine::Vector3 Side2DCamera::CameraApproach(const engine::Vector3& target,
                                             const engine::Vector3& current,
                                             const engine::Vector3& amount,
                                             const engine::Vector3& previous, float dt) {
    return {CameraApproach(target.x, current.x, amount.x, previous.x, dt),
            CameraApproach(target.y, current.y, amount.y, previous.y, dt),
            CameraApproach(target.z, current.z, amount.z, previous.z, dt)};
}
