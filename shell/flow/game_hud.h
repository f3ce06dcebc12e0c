// GameHud: the in-game display. It shows the level's score and challenge tier, playing an
// effect when either changes, and offers pause and restart, each through the screen flow.
#pragma once
#include <cstdint>

#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "foundation/pools/reusable_item.h"
#include "shell/context/base_level_player.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/text_reference.h"

namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class GameHud : public BaseMenu {
public:
    using HudEvent = engine::Action<engine::Ref<GameHud>>;

    /// May be none.
    engine::Ref<engine::Button> pauseButton;
    engine::Ref<engine::Button> restartButton;
    /// Raised after the flow accepted a restart or a pause asked from the display.
    HudEvent onRestart;
    HudEvent onPause;

    /// Prepares for the screen flow's current player (InvalidCastException when the menu's
    /// manager is not the screen flow), then the extensions.
    void Prepare() override;
    /// Shows the player's tier and score and follows their changes (each handler held once).
    virtual void Prepare(const engine::Ref<BaseLevelPlayer<>>& player);
    /// The level session the display was last prepared for.
    uint32_t CurrentSession() const { return _currentSession; }
    const TextReference& ScoreText() const { return _scoreText; }
    const TextReference& ChallengeText() const { return _challengeText; }

    /// Asks the flow to pause; onPause only when it accepted.
    void PauseAction();
    /// Asks the flow to restart the level; onRestart only when it accepted.
    void RestartAction();

    void Awake() override;

private:
    void ScoreChanged(engine::Ref<BaseLevelPlayer<>> player, float score);
    void ChallengeChanged(engine::Ref<BaseLevelPlayer<>> player, int32_t tier);
    VarivAdovovOzozu::UI::MenuManager& Flow() const;

    TextReference _scoreText;
    engine::Ref<AReusableItem> _scoreEffect;
    TextReference _challengeText;
    engine::Ref<AReusableItem> _challengeEffect;
    uint32_t _currentSession = 0;

    REFLECT_DERIVED(GameHud, BaseMenu, pauseButton, restartButton, SERIALIZED(_scoreText),
                    SERIALIZED(_scoreEffect), SERIALIZED(_challengeText),
                    SERIALIZED(_challengeEffect))
};
