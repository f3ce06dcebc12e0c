// CharacterController::CarryManager: the player's carrying logic: taking boxes from the box
// areas, carrying them into the house and handing them on for opening and placing.
#pragma once
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "game/player/character_controller.h"

class CharacterController::CarryManager {
public:
    /// Speed factor while carrying.
    float carrySpeedRate = 1.0f;

    /// Whether an item or a box is in hand.
    bool IsCarryingAnything() const { return false; }

    /// Prepares the carrying state; runs after the character applied its walking speed.
    void Initialize(CharacterController& chr);
    /// The frame step of the carrying logic.
    void Update(CharacterController& chr);
    /// Whether the contact concerned carrying.
    bool OnTriggerEnter(CharacterController& chr, const engine::Ref<engine::Collider>& other);
    bool OnTriggerExit(CharacterController& chr, const engine::Ref<engine::Collider>& other);

    REFLECT(CharacterController::CarryManager, carrySpeedRate)
};
