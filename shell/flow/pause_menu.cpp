/*
 * Awake binds whichever of the three buttons exist, and each click then passes this menu to its
 * callback; Prepare takes one reading of the player's tier and score, so the texts stay as they
 * are until it is called again.
 */
#include "shell/flow/pause_menu.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/core/text_format.h"

REFLECT_DEFINE(PauseMenu)

void PauseMenu::Awake() {
    BaseMenu::Awake();
    if (_restartButton)
        _restartButton->onClick += engine::Action<>::Handler::Bind(this, &PauseMenu::Restart);
    if (_mainMenuButton)
        _mainMenuButton->onClick += engine::Action<>::Handler::Bind(this, &PauseMenu::ToMenu);
    if (_continueButton)
        _continueButton->onClick += engine::Action<>::Handler::Bind(this, &PauseMenu::Continue);
}

void PauseMenu::Prepare(const engine::Ref<BaseLevelPlayer<>>& player) {
    if (!player) engine::ThrowNullReference();
    _challengeText.SetText(std::to_string(player->LevelChallenge()));
    _scoreText.SetText(engine::Format("{0}", player->Score()));
}

void PauseMenu::Restart() {
    // Without a handler the click does nothing. The handler's answer is dropped, so a refused
    // restart changes nothing here.
    if (onRestartClicked) (void)onRestartClicked(engine::RefTo(this));
}

void PauseMenu::ToMenu() { onMenuClicked.Invoke(engine::RefTo(this)); }

void PauseMenu::Continue() { onContinueClicked.Invoke(engine::RefTo(this)); }
