/*
 * Copies one authored move wish every frame into whichever of two runner components the object
 * carries, or into both.
 */
#include "modules/runner/runner_input_source.h"

#include "modules/runner/road_runner_character.h"
#include "modules/runner/runner_controller.h"

REFLECT_DEFINE(SteadyRunnerInput)

void SteadyRunnerInput::Update() {
    if (const auto runner = GetComponent<RunnerController>()) runner->input.MoveInput = moveInput;
    if (const auto runner = GetComponent<RoadRunnerCharacter>())
        runner->input.MoveInput = moveInput;
}
