// GameOverMenu: the screen after a won level. It shows the merged result's score and tier
// through its formats; its buttons only raise callbacks, which the screen flow fills.
#pragma once
#include <string>

#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "foundation/pools/reusable_item.h"
#include "shell/flow/menu_manager.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/text_reference.h"

class AGameContext;

class GameOverMenu : public BaseMenu {
public:
    using LevelEndResults = VarivAdovovOzozu::UI::MenuManager::LevelEndResults;

    engine::Action<engine::Ref<GameOverMenu>> onMenuClicked;
    /// Called with the screen, the menu that must be on top for the next level to open.
    engine::Action<engine::Ref<BaseMenu>> openNextLevel;
    /// Answers whether the restart was accepted.
    engine::Func<bool, engine::Ref<GameOverMenu>> onRestartClicked;
    /// Composite formats of the score and the tier.
    std::string scoreFormat = "x {0}";
    std::string challengeFormat = "x {0}";
    /// May be none.
    engine::Ref<engine::Button> goToMenuButton;
    engine::Ref<engine::Button> goToNextLevel;
    engine::Ref<engine::Button> restartLevelButton;

    const LevelEndResults& Results() const { return _results; }
    void SetResults(const LevelEndResults& results) { _results = results; }
    const TextReference& ScoreText() const { return _scoreText; }
    const TextReference& ChallengeText() const { return _challengeText; }
    engine::Ref<engine::Button> MenuButton() const { return goToMenuButton; }

    /// Keeps `results` and shows the merged result's score and tier, playing the two effects;
    /// after a loss (no merged result) the texts are emptied and nothing plays.
    void Prepare(const engine::Ref<AGameContext>& gameContext, const LevelEndResults& results);
    using BaseMenu::Prepare;

    void GoToMenuAction();
    void NextLevelAction();
    /// Asks for a restart through onRestartClicked.
    void RestartLevelAction();

    void Awake() override;

private:
    LevelEndResults _results;
    TextReference _scoreText;
    engine::Ref<AReusableItem> _scoreEffect;
    TextReference _challengeText;
    engine::Ref<AReusableItem> _challengeEffect;

    REFLECT_DERIVED(GameOverMenu, BaseMenu, scoreFormat, challengeFormat, SERIALIZED(_scoreText),
                    SERIALIZED(_scoreEffect), SERIALIZED(_challengeText),
                    SERIALIZED(_challengeEffect), goToMenuButton, goToNextLevel, restartLevelButton)
};
