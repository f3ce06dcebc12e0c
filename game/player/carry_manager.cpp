#include "game/player/carry_manager.h"

REFLECT_DEFINE(CharacterController::CarryManager)

void CharacterController::CarryManager::Initialize(CharacterController&) {}

void CharacterController::CarryManager::Update(CharacterController&) {}

bool CharacterController::CarryManager::OnTriggerEnter(CharacterController&,
                                                       const engine::Ref<engine::Collider>&) {
    return false;
}

bool CharacterController::CarryManager::OnTriggerExit(CharacterController&,
                                                      const engine::Ref<engine::Collider>&) {
    return false;
}
