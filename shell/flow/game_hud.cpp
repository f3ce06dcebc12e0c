/*
 * Ties the in-game display to the flow's current player. Preparing it subscribes to the player's
 * score and tier events and writes their present values; from then on the events alone keep the
 * texts up to date and play the effects. Button clicks go to the flow, and the display's own
 * events follow only if the flow agrees.
 */
#include "shell/flow/game_hud.h"

#include <memory>
#include <string>

#include "engine/base/errors.h"
#include "engine/core/text_format.h"
#include "engine/math/mathf.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(GameHud)

VarivAdovovOzozu::UI::MenuManager& GameHud::Flow() const {
    const auto flow = MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
    if (!flow) engine::detail::ThrowInvalidCast();
    return *flow;
}

void GameHud::Awake() {
    BaseMenu::Awake();
    if (pauseButton)
        pauseButton->onClick += engine::Action<>::Handler::Bind(this, &GameHud::PauseAction);
    if (restartButton)
        restartButton->onClick += engine::Action<>::Handler::Bind(this, &GameHud::RestartAction);
}

void GameHud::Prepare() {
    const engine::Ref<BaseLevelPlayer<>> player = Flow().CurrentPlayer();
    // Runs ahead of the extensions and throws when there is no player, which is why the session
    // can be read below without another check.
    Prepare(player);
    BaseMenu::Prepare();
    _currentSession = player->Session();
}

void GameHud::Prepare(const engine::Ref<BaseLevelPlayer<>>& player) {
    if (!player) engine::ThrowNullReference();
    const auto self = std::static_pointer_cast<GameHud>(shared_from_this());
    const auto onScore =
        BaseLevelPlayer<>::ScoreChange::Handler::BindWeak(self, &GameHud::ScoreChanged);
    const auto onTier =
        BaseLevelPlayer<>::ChallengeChange::Handler::BindWeak(self, &GameHud::ChallengeChanged);
    // Removing before adding keeps one subscription when the display is prepared again for the
    // same player; otherwise each change would play its effect twice.
    player->OnScoreChange -= onScore;
    player->OnScoreChange += onScore;
    player->OnLevelChallengeChange -= onTier;
    player->OnLevelChallengeChange += onTier;
    _challengeText.SetText(std::to_string(player->LevelChallenge()));
    _scoreText.SetText(engine::Format("{0}", player->Score()));
}

void GameHud::ScoreChanged(engine::Ref<BaseLevelPlayer<>>, float score) {
    // Rounded down, so 12.9 shows as 12 and a part of a point is not shown as a whole one.
    _scoreText.SetText(std::to_string(engine::Mathf::FloorToInt(score)));
    if (_scoreEffect) _scoreEffect->Play();
}

void GameHud::ChallengeChanged(engine::Ref<BaseLevelPlayer<>>, int32_t tier) {
    _challengeText.SetText(std::to_string(tier));
    if (_challengeEffect) _challengeEffect->Play();
}

void GameHud::PauseAction() {
    const engine::Ref<GameHud> self = engine::RefTo(this);
    if (Flow().PauseGame(self)) onPause.Invoke(self);
}

void GameHud::RestartAction() {
    const engine::Ref<GameHud> self = engine::RefTo(this);
    if (Flow().LevelRestart(engine::Any(engine::Ref<BaseMenu>(self)))) onRestart.Invoke(self);
}
