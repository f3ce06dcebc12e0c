/*
 * Runs the base start-up, then binds each button to the private method that raises its callback,
 * skipping absent optional ones.
 */
#include "shell/flow/main_menu.h"

REFLECT_DEFINE(MainMenu)
REFLECT_DEFINE(GenericMenu)

void MainMenu::Awake() {
    BaseMenu::Awake();
    playButton->onClick += engine::Action<>::Handler::Bind(this, &MainMenu::Play);
    if (levelsButton)
        levelsButton->onClick += engine::Action<>::Handler::Bind(this, &MainMenu::Levels);
    if (marketButton)
        marketButton->onClick += engine::Action<>::Handler::Bind(this, &MainMenu::Market);
}
