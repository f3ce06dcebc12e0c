/*
 * Shows the outcome of a finished level and forwards its buttons to callbacks, so the screen
 * itself decides nothing about where the game goes next. Prepare fills the texts, and the three
 * actions only pass this screen along.
 */
#include "shell/flow/game_over_menu.h"

#include "engine/core/text_format.h"

REFLECT_DEFINE(GameOverMenu)

void GameOverMenu::Awake() {
    BaseMenu::Awake();
    if (goToMenuButton)
        goToMenuButton->onClick +=
            engine::Action<>::Handler::Bind(this, &GameOverMenu::GoToMenuAction);
    if (goToNextLevel)
        goToNextLevel->onClick +=
            engine::Action<>::Handler::Bind(this, &GameOverMenu::NextLevelAction);
    if (restartLevelButton)
        restartLevelButton->onClick +=
            engine::Action<>::Handler::Bind(this, &GameOverMenu::RestartLevelAction);
}

void GameOverMenu::Prepare(const engine::Ref<AGameContext>&, const LevelEndResults& results) {
    // Kept before the early return below, so Results() also answers for a loss.
    _results = results;
    const std::shared_ptr<LevelResult>& merged = results.MergedResult();
    if (!merged) {
        // Emptied so that the numbers of an earlier win do not stay on the screen.
        _scoreText.SetText("");
        _challengeText.SetText("");
        return;
    }
    // With the default format a score of 12 reads "x 12".
    _scoreText.SetText(engine::Format(scoreFormat, merged->score));
    _challengeText.SetText(engine::Format(challengeFormat, merged->levelChallenge));
    if (_scoreEffect) _scoreEffect->Play();
    if (_challengeEffect) _challengeEffect->Play();
}

void GameOverMenu::GoToMenuAction() { onMenuClicked.Invoke(engine::RefTo(this)); }

void GameOverMenu::NextLevelAction() {
    openNextLevel.Invoke(engine::Ref<BaseMenu>(engine::RefTo(this)));
}

// A won level has ended already and cannot end again as lost: the restart goes to the flow's
// own restart path.
void GameOverMenu::RestartLevelAction() {
    if (onRestartClicked) (void)onRestartClicked(engine::RefTo(this));
}
