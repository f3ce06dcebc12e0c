// MoveModule: hand steering for a character that walks with the engine's character controller
// instead of a navigation agent: each frame it turns by the turn input and moves forward by the
// forward input, gravity applied by the controller. MoveModuleTests drives one from the arrow
// keys (or W, A, S, D) for trying a character out.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/physics/character_controller.h"
#include "engine/reflect/reflect.h"

class MoveModule : public engine::Behaviour {
public:
    /// Units per second at full forward input.
    float speed = 8.0f;
    /// Degrees per second at full turn input.
    float turnSpeed = 540.0f;

    /// x turns (positive: clockwise seen from above), y moves forward (a fraction of `speed`).
    const engine::Vector2& Input() const { return _input; }
    void SetInput(const engine::Vector2& input) { _input = input; }
    /// Input = (turn toward the horizontal part of `input`, its length); small angles already
    /// turn at the full rate.
    void SetWorldInput(const engine::Vector3& input);

    void Awake() override;
    /// Turns by Input.x x turnSpeed x the frame time, then moves the controller forward.
    void Update() override;

private:
    engine::Ref<engine::CharacterController> _controller;
    engine::Vector2 _input;

    REFLECT_DERIVED(MoveModule, engine::Behaviour, speed, turnSpeed)
};

class MoveModuleTests : public engine::Behaviour {
public:
    engine::Ref<MoveModule> moveModule;

    /// Hands the keys' direction, (horizontal, 0, vertical) at most 1 long, to the module.
    void Update() override;

private:
    REFLECT_DERIVED(MoveModuleTests, engine::Behaviour, moveModule)
};
