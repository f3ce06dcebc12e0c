// CharacterBody: moves and turns the physics body of its object so that it reaches a target in
// one physics step, and probes the ground under it each physics step. A kinematic body is moved
// through the physics engine's kinematic moves; a dynamic one by its velocities, or by clamped
// forces and torques. The probe stops (the behaviour disables itself) once the body sleeps.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/math/geometry.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/reflect.h"

class CharacterBody : public engine::Behaviour {
public:
    /// The layers the ground probe hits.
    int32_t groundLayers = 1;
    /// How far below the body the probe reaches (further while falling).
    float groundCheckDistance = 0.2f;

    /// Whether the last probe hit the ground.
    bool OnGround() const { return _onGround; }
    /// The normal of the last ground hit (straight up before any); kept when a probe misses.
    const engine::Vector3& GroundNormal() const { return _groundNormal; }
    const engine::Ref<engine::Rigidbody>& Rigidbody() const { return _rigidbody; }

    /// MoveTo(pose.position), then the rotation: a kinematic rotation move, or RotateTo.
    void MoveTo(const engine::Pose& pose);
    /// A kinematic move to `position`, or the velocity that reaches it in one physics step.
    void MoveTo(const engine::Vector3& position);
    /// Adds the force that would reach `position` in one physics step, without its part along
    /// `up` and at most `maxForce` strong.
    void MoveTo(const engine::Vector3& position, float maxForce, const engine::Vector3& up);
    /// The angular velocity that turns the body into `rotation` in one physics step; when none
    /// can be found the rotation is set directly and the body stops turning.
    void RotateTo(const engine::Quaternion& rotation);
    /// Adds a body-relative torque toward that angular velocity, at most `maxTorque` strong;
    /// nothing when none can be found.
    void RotateTo(const engine::Quaternion& rotation, float maxTorque);

    void Awake() override;
    /// The ground probe; afterwards a sleeping body disables this behaviour.
    void FixedUpdate() override;

private:
    void ProbeGround();

    engine::Ref<engine::Rigidbody> _rigidbody;
    bool _onGround = false;
    engine::Vector3 _groundNormal = engine::Vector3::Up;

    REFLECT_DERIVED(CharacterBody, engine::Behaviour, groundLayers, groundCheckDistance)
};
