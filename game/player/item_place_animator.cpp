#include "game/player/item_place_animator.h"

REFLECT_DEFINE(CharacterController::ItemPlaceAnimator)

void CharacterController::ItemPlaceAnimator::Initialize() {}
