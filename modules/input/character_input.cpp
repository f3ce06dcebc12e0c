/*
 * Button updates change the current value only; Consumed and Reset bring the previous one level
 * with it.
 */
#include "modules/input/character_input.h"

#include <limits>
#include <string>

#include "engine/base/errors.h"

CharacterInput::CharacterInput() {
    _actions.ensureSize(2);
    _axises.ensureSize(0);
}

void CharacterInput::UpdateAction(int32_t index, bool value) {
    // Tested before the range check, because the jump index is itself negative.
    if (index == JUMP_ACTION_ID) {
        Jump._value = value;
        return;
    }
    if (index < 0)
        throw engine::ArgumentOutOfRangeException("There is no action button " +
                                                  std::to_string(index) + ".");
    // With three buttons, index 5 asks for size 6 and grows the array to 9.
    _actions.ensureSize(index + 1);
    _actions.elements[static_cast<size_t>(index)]._value = value;
}

void CharacterInput::Consumed() {
    Jump = Jump.Consumed();
    for (Button& button : _actions.elements) button = button.Consumed();
}

void CharacterInput::Reset() {
    Jump = Button();
    MoveInput = engine::Vector2::Zero;
    for (Button& button : _actions.elements) button = Button();
    RemoveTarget();
}

void CharacterInput::RemoveTarget() {
    _target = nullptr;
    // NaN marks the position as unset: ordered comparisons with it are false.
    _targetPosition.x = std::numeric_limits<float>::quiet_NaN();
}
