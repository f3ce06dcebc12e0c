/*
 * Listens to a character's take and placement events so that its arrow shows where the next piece
 * goes. SetHelperArrow subscribes the take handler. A take aims the arrow and arms the drop
 * handler, which disarms itself, stops the arrow and may aim and arm again. The drop handler
 * therefore listens only from an aiming until the next placement or until the arrow is switched
 * off.
 */
#include "game/player/debug_menu_character_script.h"

#include "game/cargo/cargo_stack_component.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"
#include "game/player/debug_mode_physic.h"
#include "idle/stacks/grid_item_stack.h"

REFLECT_DEFINE(DebugMenuCharacterScript)

namespace {

using DebugArrowHandler = CharacterController::CharacterEvent::Handler;

engine::Ref<GridItemStack> DebugArrowCarryStack(const engine::Ref<DebugModePhysic>& physic) {
    return physic ? physic->GetGridItemStack() : nullptr;
}

}  // namespace

void DebugMenuCharacterScript::SetHelperArrow(bool on,
                                              const engine::Ref<BaseLevelPlayer<>>& player) {
    // The first player is kept and later calls do not replace it; it is stored even when there is
    // no controller yet.
    if (!_player) _player = player;
    if (!characterController) return;
    const auto take = DebugArrowHandler::Bind(this, &DebugMenuCharacterScript::OnCargoTake);
    // Removing first means that switching on twice still leaves one subscription.
    characterController->onBoxTake -= take;
    if (on) {
        characterController->onBoxTake += take;
        return;
    }
    // A placement still awaited must not bring the arrow back.
    characterController->onItemPlaced -=
        DebugArrowHandler::Bind(this, &DebugMenuCharacterScript::OnCargoDrop);
    if (characterController->arrowModule) characterController->arrowModule->Stop();
}

void DebugMenuCharacterScript::OnCargoTake(engine::Ref<CharacterController> character) {
    const engine::Ref<GridItemStack> stack = DebugArrowCarryStack(debugModePhysic);
    // Further boxes of a several-box load keep the arrow of the first.
    if (stack && stack->ItemCount() > 1) return;
    PointAtNextPlace(character);
}

void DebugMenuCharacterScript::OnCargoDrop(engine::Ref<CharacterController> character) {
    if (!character) return;
    character->onItemPlaced -=
        DebugArrowHandler::Bind(this, &DebugMenuCharacterScript::OnCargoDrop);
    if (character->arrowModule) character->arrowModule->Stop();
    const engine::Ref<GridItemStack> stack = DebugArrowCarryStack(debugModePhysic);
    // With a capacity of 1 the next take aims the arrow, so nothing happens here. With a capacity
    // of 3 and two boxes left, no new take may come, so it aims at once.
    if (stack && stack->maxCount > 1 && character->carryManager &&
        character->carryManager->CurrentBoxCount() > 0)
        PointAtNextPlace(character);
}

void DebugMenuCharacterScript::PointAtNextPlace(const engine::Ref<CharacterController>& character) {
    if (!character || !_player) return;
    const auto& carry = character->carryManager;
    const CargoType type = carry && carry->Box() ? carry->Box()->Type() : CargoType::Normal;
    const auto supply = CargoStackComponent::Get(_player);
    bool root = false;
    CargoTracker::Item next;
    if (supply && supply->TrySelectNextItem(type, root, next) && next.item &&
        character->arrowModule) {
        // A piece that has an instance is aimed at where that instance stands now, otherwise at
        // its stored position.
        const engine::Vector3 at =
            next.item->Instance() ? next.item->Instance()->Position() : next.item->position;
        character->arrowModule->SetTarget(at, 0.0f, false);
    }
    const auto drop = DebugArrowHandler::Bind(this, &DebugMenuCharacterScript::OnCargoDrop);
    // Several takes can come before one placement; without this removal the drop handler would run
    // once for each.
    character->onItemPlaced -= drop;
    character->onItemPlaced += drop;
}
