/*
 * Ends the current level as lost through the flow's player, on a click or straight from
 * preparation. One flag, set anew by each preparation, lets only one of them do so.
 */
#include "shell/flow/level_fail_menu.h"

#include "engine/base/errors.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(LevelFailMenu)

void LevelFailMenu::Prepare() {
    BaseMenu::Prepare();
    _clickConsumed = endAutomatically;
    if (endAutomatically) EndLevel();
}

void LevelFailMenu::OnPointerClick(const engine::PointerEvent&) {
    if (_clickConsumed) return;
    // Set before the call, so a click arriving while the level ends is ignored.
    _clickConsumed = true;
    EndLevel();
}

void LevelFailMenu::EndLevel() {
    const auto flow = MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
    if (!flow) engine::detail::ThrowInvalidCast();
    const engine::Ref<BaseLevelPlayer<>> player = flow->CurrentPlayer();
    if (!player) engine::ThrowNullReference();
    (void)player->FinishGame(false, kMenuDelay);
}
