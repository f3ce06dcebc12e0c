#include "game/player/interactable_character.h"

REFLECT_DEFINE(InteractableCharacter)
