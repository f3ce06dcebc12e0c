// RotationTest: compares the physics engine's turning of a body with the rotation routine of
// PhysicsExtensions: each physics step the body is given `angularVelocity` (degrees per second)
// and the other transform is turned by the same velocity through the routine.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/reflect.h"

class RotationTest : public engine::Behaviour {
public:
    engine::Ref<engine::Rigidbody> testObject;
    engine::Ref<engine::Transform> rotationApplyObject;
    /// Degrees per second.
    engine::Vector3 angularVelocity;

    void FixedUpdate() override;

    REFLECT_DERIVED(RotationTest, engine::Behaviour, testObject, rotationApplyObject,
                    angularVelocity)
};
