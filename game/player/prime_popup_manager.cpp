#include "game/player/prime_popup_manager.h"

REFLECT_DEFINE(CharacterController::PrimePopupManager)

void CharacterController::PrimePopupManager::Initialize() {}
