// A diagnostic behaviour for test scenes: moves a character controller (each frame) or a body
// (each physics step) at a fixed velocity and logs every contact it gets.
#pragma once
#include <string>

#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"

class CharacterControllerCollisionTests : public engine::Behaviour {
public:
    engine::Ref<engine::CharacterController> controller;
    engine::Ref<engine::Rigidbody> rigidbody;
    /// Units per second.
    engine::Vector3 velocity;

    /// Moves the controller, when set, by velocity x frame time.
    void Update() override;
    /// Sets the body's velocity, when a body is set.
    void FixedUpdate() override;
    /// Log "<this> -> OnCollisionEnter: <other collider>" and the like.
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;
    /// "name (CharacterControllerCollisionTests)".
    std::string ToString() const override;
};
