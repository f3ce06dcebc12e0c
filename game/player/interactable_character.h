// InteractableCharacter: a character's side of the interactions between guests, pets and the
// player. It sits on a child object of its character.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"

class InteractableCharacter : public engine::Behaviour {
public:
    REFLECT_DERIVED(InteractableCharacter, engine::Behaviour)
};
