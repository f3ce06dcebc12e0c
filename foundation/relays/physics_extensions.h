// Rigid-body and rotation arithmetic shared by movers. Quaternions are (x, y, z, w) with the
// Hamilton product.
#pragma once
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

class PhysicsExtensions {
public:
    /// Moves the body (its kinematic move to a position) so that its world centre of mass lands
    /// on `centerOfMassPosition`.
    static void MoveByCenterOfMass(const engine::Ref<engine::Rigidbody>& body,
                                   const engine::Vector3& centerOfMassPosition);
    /// First-order integration of `rotation` by an angular velocity (radians per second) over
    /// `deltaTime`, normalised afterwards.
    static void ApplyAngularVelocity(engine::Quaternion& rotation, float deltaTime,
                                     const engine::Vector3& angularVelocityInRadians);
    /// The angular velocity that turns `rotation` into `targetRotation` in `deltaTime`; false
    /// when the first-order estimate disagrees with the true angle (set the rotation directly).
    [[nodiscard]] static bool TryCalculateRequiredAngularVelocity(
        const engine::Quaternion& rotation, const engine::Quaternion& targetRotation,
        float deltaTime, engine::Vector3& velocity);
    /// The centre of a box, capsule or sphere collider in its own space; zero for any other
    /// collider and for none.
    static engine::Vector3 GetLocalCenter(const engine::Ref<engine::Collider>& collider);
};
