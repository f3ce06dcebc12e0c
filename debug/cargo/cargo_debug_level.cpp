/*
 * Looks up the running level's parts afresh on each call, stepping from the context to the menu
 * manager, to its level player, and from there to the director or the debug handles. A null
 * context, menu manager or player gives a null result, so callers need to test just the final
 * reference.
 */
#include "debug/cargo/cargo_debug_level.h"

#include "game/player/character_controller.h"
#include "game/player/debug_mode_physic.h"
#include "shell/flow/menu_manager.h"

namespace cargo_debug {

engine::Ref<BaseLevelPlayer<>> CurrentPlayer(const engine::Ref<GameContext>& context) {
    const engine::Ref<VarivAdovovOzozu::UI::MenuManager> flow =
        context ? context->MenuManager() : nullptr;
    return flow ? flow->CurrentPlayer() : nullptr;
}

std::shared_ptr<GameComponentIdleShopping::Data> Director(const engine::Ref<GameContext>& context) {
    const engine::Ref<BaseLevelPlayer<>> player = CurrentPlayer(context);
    return player ? GameComponentIdleShopping::Get(player) : nullptr;
}

engine::Ref<CharacterController> Character(const engine::Ref<GameContext>& context) {
    // Goes through the director, so a level without one yields no character even while a player
    // exists.
    const auto director = Director(context);
    return director ? director->GetController() : nullptr;
}

engine::Ref<DebugModePhysic> Physic(const engine::Ref<GameContext>& context) {
    const engine::Ref<BaseLevelPlayer<>> player = CurrentPlayer(context);
    return player ? DebugModePhysic::Manager::Get(player)->debugModePhysic : nullptr;
}

}  // namespace cargo_debug
