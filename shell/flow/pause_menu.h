// PauseMenu: the pause screen. It shows the level's tier and score; its buttons only raise
// callbacks, which the screen flow fills.
#pragma once
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "shell/context/base_level_player.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/text_reference.h"

class PauseMenu : public BaseMenu {
public:
    using MenuCallback = engine::Action<engine::Ref<PauseMenu>>;
    using RestartCallback = engine::Func<bool, engine::Ref<PauseMenu>>;

    MenuCallback onContinueClicked;
    MenuCallback onMenuClicked;
    /// Answers whether the restart was accepted.
    RestartCallback onRestartClicked;

    /// Shows `player`'s challenge tier and score.
    void Prepare(const engine::Ref<BaseLevelPlayer<>>& player);
    using BaseMenu::Prepare;
    const TextReference& ScoreText() const { return _scoreText; }
    const TextReference& ChallengeText() const { return _challengeText; }

    void Awake() override;

private:
    void Restart();
    void ToMenu();
    void Continue();

    /// May be none.
    engine::Ref<engine::Button> _restartButton;
    engine::Ref<engine::Button> _mainMenuButton;
    engine::Ref<engine::Button> _continueButton;
    TextReference _scoreText;
    TextReference _challengeText;

    REFLECT_DERIVED(PauseMenu, BaseMenu, SERIALIZED(_restartButton), SERIALIZED(_mainMenuButton),
                    SERIALIZED(_continueButton), SERIALIZED(_scoreText), SERIALIZED(_challengeText))
};
