/*
 * Starts one carry cycle per press and uses the button's interactable state as the lock between
 * presses. SetNextItem locks it, and the character's onItemPlaced event unlocks it through
 * OnCargoPlaced.
 */
#include "debug/cargo/debug_menu_auto_cargo.h"

#include "debug/cargo/cargo_debug_level.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"

REFLECT_DEFINE(DebugMenuAutoCargo)

void DebugMenuAutoCargo::Init(const engine::Ref<DebugMenu>& menu) {
    _context = menu ? menu->Context() : nullptr;
    if (button) {
        const auto handler =
            engine::Action<>::Handler::Bind(this, &DebugMenuAutoCargo::SetNextItem);
        button->onClick -= handler;
        button->onClick += handler;
    }
}

void DebugMenuAutoCargo::SetNextItem() {
    const engine::Ref<CharacterController> character = cargo_debug::Character(_context);
    // Both checks come before the button is disabled, so a press without a character or carry
    // manager cannot leave it locked.
    if (!character || !character->carryManager) return;
    if (button) button->SetInteractable(false);
    // The coroutine belongs to the character, not to this page.
    character->StartCoroutine(character->carryManager->SetNextItem(character, button));
    // One listener however often the button is pressed.
    const auto placed = CharacterController::CharacterEvent::Handler::Bind(
        this, &DebugMenuAutoCargo::OnCargoPlaced);
    character->onItemPlaced -= placed;
    character->onItemPlaced += placed;
}

void DebugMenuAutoCargo::OnCargoPlaced(engine::Ref<CharacterController>) {
    if (button) button->SetInteractable(true);
}
