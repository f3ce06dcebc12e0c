// A steady source of runner input: writes its authored move wish into the runner on its object
// every frame, so that a level can run a runner without a player.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/math/vector.h"

class SteadyRunnerInput : public engine::Behaviour {
public:
    /// x steers sideways, y runs forward (-1 to 1 each).
    engine::Vector2 moveInput{0.0f, 1.0f};

    /// Writes the wish into the object's road runner, if it has one.
    void Update() override;

    REFLECT_DERIVED(SteadyRunnerInput, engine::Behaviour, moveInput)
};
