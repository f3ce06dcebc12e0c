/*
 * Applies one angular velocity to a physics body and a plain transform.
 */
#include "effects/physics/rotation_test.h"

#include "engine/core/time.h"
#include "foundation/relays/physics_extensions.h"

REFLECT_DEFINE(RotationTest)

void RotationTest::FixedUpdate() {
    // The factor is pi / 180: 90 degrees become about 1.571 radians.
    const engine::Vector3 radians = angularVelocity * 0.017453292f;
    testObject->SetAngularVelocity(radians);
    engine::Quaternion rotation = rotationApplyObject->Rotation();
    PhysicsExtensions::ApplyAngularVelocity(rotation, engine::Time::FixedDeltaTime(), radians);
    rotationApplyObject->SetRotation(rotation);
}
