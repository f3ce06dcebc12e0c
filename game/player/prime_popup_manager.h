// CharacterController::PrimePopupManager: the popup that offers a prime box for an advert.
#pragma once
#include "engine/reflect/reflect.h"
#include "game/player/character_controller.h"

class CharacterController::PrimePopupManager {
public:
    /// Prepares the popup, closed.
    void Initialize();

    REFLECT(CharacterController::PrimePopupManager)
};
