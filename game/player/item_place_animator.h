// CharacterController::ItemPlaceAnimator: moves a placed item and its parts into place.
#pragma once
#include "engine/reflect/reflect.h"
#include "game/player/character_controller.h"

class CharacterController::ItemPlaceAnimator {
public:
    /// Prepares the animator with nothing to move.
    void Initialize();

    REFLECT(CharacterController::ItemPlaceAnimator)
};
