/*
 * Both extensions read the level's score and attainable total from the flow's current player and
 * the saved total from its game context, then format them into text. Prepare finds the flow
 * through the menu and may subscribe to the player's score changes; each change makes them read
 * the values again instead of using the event's arguments. Timed counts advance only when Update
 * ticks the extension's own manager with unscaled time, so stopped game time does not hold them.
 * CoinExtension keeps one shown amount, while ScoreExtension blends three values from a start set
 * to a target set.
 */
#include "shell/flow/score_extensions.h"

#include <utility>

#include "engine/base/errors.h"
#include "engine/core/text_format.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(CoinExtension)
REFLECT_DEFINE(ScoreExtension)

using engine::Mathf;

namespace {

/// The saved total score of `flow`'s game context; 0 without a record.
float SavedTotal(const VarivAdovovOzozu::UI::MenuManager* flow) {
    const engine::Ref<AGameContext> context = flow ? flow->Context() : nullptr;
    const auto progress = context ? context->GameProgressValue() : nullptr;
    return progress ? progress->TotalScore() : 0.0f;
}

engine::Color WithAlpha(engine::Color color, float alpha) {
    color.a = alpha;
    return color;
}

}  // namespace

// --- CoinExtension -------------------------------------------------------------------------

engine::Ref<BaseLevelPlayer<>> CoinExtension::Player() const {
    // Asked anew on each use, so a player that replaces the old one is picked up without being
    // stored here.
    return _menuManager ? _menuManager->CurrentPlayer() : engine::Ref<BaseLevelPlayer<>>();
}

void CoinExtension::Prepare(const engine::Ref<BaseMenu>& menu) {
    _menuManager = menu ? menu->MenuManager().As<VarivAdovovOzozu::UI::MenuManager>() : nullptr;
    const engine::Ref<BaseLevelPlayer<>> player = Player();
    if (!player) return;
    if (!ignoreScoreChanges) {
        // Held once however often the screen is prepared for this player.
        const auto handler = BaseLevelPlayer<>::ScoreChange::Handler::BindWeak(
            std::static_pointer_cast<CoinExtension>(shared_from_this()),
            &CoinExtension::ScoreChanged);
        player->OnScoreChange -= handler;
        player->OnScoreChange += handler;
    }
    UpdateScore(player->Score());
}

void CoinExtension::UpdateScore(float score) {
    // Kept even without a player or text, because later counts start from it. With a score of 30,
    // a level total of 100 and 500 saved, the arguments are 30, 100, 500 and 470.
    _lastScore = score;
    const engine::Ref<BaseLevelPlayer<>> player = Player();
    const float levelTotal = player ? player->TotalScore() : 0.0f;
    const float saved = PlayersTotal();
    if (scoreText)
        scoreText->SetText(
            engine::Format(formatString, _lastScore, levelTotal, saved, saved - _lastScore));
}

void CoinExtension::UpdateScore() {
    if (_menuManager) UpdateScore(_lastScore);
}

float CoinExtension::PlayersTotal() const { return SavedTotal(_menuManager.Get()); }

void CoinExtension::ScoreChanged(engine::Ref<BaseLevelPlayer<>>, float) {
    const engine::Ref<BaseLevelPlayer<>> player = Player();
    if (player) UpdateScore(player->Score());
    // Only a score change restarts the highlight; Prepare and the counting steps go through
    // UpdateScore and leave this time alone.
    _lastCoinCollectedTime = engine::Time::TimeSeconds();
}

bool CoinExtension::ChangeCoinsWithAnimation(float changeAmount, float animationTime,
                                             ActionManager::ActionComplete onFinish,
                                             engine::Delegate<void(float)> amountChanged) {
    // The change is relative to the amount shown now: at 40, a change of -15 counts to 25.
    return ChangeValueWithAnimation(_lastScore + changeAmount, animationTime, std::move(onFinish),
                                    std::move(amountChanged));
}

bool CoinExtension::ChangeValueWithAnimation(float newValue, float animationTime,
                                             ActionManager::ActionComplete onFinish,
                                             engine::Delegate<void(float)> amountChanged) {
    // A refused call drops both callbacks without calling them.
    if (!_coinAction.IsFinished()) return false;
    const float start = _lastScore;
    _coinAction = _actionManager->DoTimedAction(
        animationTime,
        [this, start, newValue,
         changed = std::move(amountChanged)](const ActionManager::UpdateParams& p) {
            // From 10 to 20 at progress 0.26 the blend is 12.6, so 13 is shown and the listener
            // hears 3.
            const float value = Mathf::Round(Mathf::LerpUnclamped(start, newValue, p.progress));
            UpdateScore(value);
            if (changed) changed(value - start);
        },
        std::move(onFinish));
    return true;
}

void CoinExtension::Update() {
    // Ticked before the curve check, so counting also works without a fade curve.
    _actionManager->Update(engine::Time::UnscaledDeltaTime());
    if (fadeCurve.Length() == 0) return;
    const float alpha = fadeCurve.Evaluate(engine::Time::TimeSeconds() - _lastCoinCollectedTime);
    if (group) {
        group->SetAlpha(alpha);
        return;
    }
    if (image) image->SetColor(WithAlpha(image->GetColor(), alpha));
    if (scoreText) scoreText->SetColor(WithAlpha(scoreText->GetColor(), alpha));
}

// --- ScoreExtension ------------------------------------------------------------------------

void ScoreExtension::Prepare(const engine::Ref<BaseMenu>& menu) {
    if (!_initialized) {
        _initialized = true;
        _routineManager = std::make_unique<RoutineManager>();
    }
    if (!menu) engine::ThrowNullReference();
    _menuManager = menu->MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
    if (!_menuManager) engine::detail::ThrowInvalidCast();
    UpdateScores();
    const engine::Ref<BaseLevelPlayer<>> player = _menuManager->CurrentPlayer();
    if (!subscribeLevelScoreChanges || !player) return;
    const auto handler = BaseLevelPlayer<>::ScoreChange::Handler::BindWeak(
        std::static_pointer_cast<ScoreExtension>(shared_from_this()),
        &ScoreExtension::ScoreChanged);
    player->OnScoreChange -= handler;
    player->OnScoreChange += handler;
}

void ScoreExtension::ScoreChanged(engine::Ref<BaseLevelPlayer<>>, float) { UpdateScores(); }

void ScoreExtension::RefreshTargets() {
    const engine::Ref<BaseLevelPlayer<>> player =
        _menuManager ? _menuManager->CurrentPlayer() : engine::Ref<BaseLevelPlayer<>>();
    _targetScores[0] = player ? player->Score() : 0.0f;
    _targetScores[1] = player ? player->TotalScore() : 0.0f;
    _targetScores[2] = SavedTotal(_menuManager.Get());
}

void ScoreExtension::UpdateScores() {
    RefreshTargets();
    // Start and target become equal, so an animation still running shows the new values from its
    // next step on.
    _startScores = _targetScores;
    Show(_startScores[0], _startScores[1], _startScores[2]);
}

void ScoreExtension::UpdateScoresWithAnimation(float time, UpdateCallback update,
                                               EndCallback onFinish) {
    if (!_routineManager) _routineManager = std::make_unique<RoutineManager>();
    // Must come before the targets, callbacks and progress are replaced: AnimationEnd works out a
    // stopped animation's values from the old ones.
    _currentAnimation.Stop();
    RefreshTargets();
    _updateCallback = std::move(update);
    _onEndCallback = std::move(onFinish);
    // An animation stopped before its first step then ends at its start values, not at the
    // previous run's progress.
    _lastProgress = 0.0f;
    _currentAnimation = _routineManager->DoRoutine(
        RoutineManager::RoutineUpdate::Bind(this, &ScoreExtension::AnimationStep), time,
        RoutineManager::RoutineFinish::Bind(this, &ScoreExtension::AnimationEnd));
}

void ScoreExtension::SetToCustomValue(int32_t parameterIndex, float value) {
    // An index outside 0 to 2 throws std::out_of_range; a negative one turns into a huge size_t
    // and throws too. The value lasts until the next RefreshTargets.
    _targetScores.at(static_cast<size_t>(parameterIndex)) = value;
    Show(_targetScores[0], _targetScores[1], _targetScores[2]);
}

void ScoreExtension::AnimationStep(float progress, const engine::Any&) {
    _lastProgress = progress;
    Show(Mathf::LerpUnclamped(_startScores[0], _targetScores[0], progress),
         Mathf::LerpUnclamped(_startScores[1], _targetScores[1], progress),
         Mathf::LerpUnclamped(_startScores[2], _targetScores[2], progress));
    _updateCallback.Invoke(engine::RefTo(this), progress);
}

// Leaves the values reached as the start of the next animation: going from 0 to 100 and stopped at
// progress 0.4, the next one starts at 40.
void ScoreExtension::AnimationEnd(bool completed, engine::Any) {
    for (size_t i = 0; i < _startScores.size(); ++i) {
        _startScores[i] =
            completed ? _targetScores[i]
                      : Mathf::LerpUnclamped(_startScores[i], _targetScores[i], _lastProgress);
    }
    _updateCallback.Clear();
    // Emptied before the call, so an animation started from within onEnd keeps the callbacks it
    // sets.
    const EndCallback onEnd = std::exchange(_onEndCallback, {});
    onEnd.Invoke(engine::RefTo(this), completed);
}

void ScoreExtension::Show(float levelScore, float levelTotalAvailable, float userTotal) {
    // The sum is rounded by itself, not added up from rounded parts: 1.4 and 1.4 show as 1 and 1,
    // but their sum 2.8 as 3.
    scoreText.SetText(engine::Format(
        formatString, Mathf::RoundToInt(levelScore), Mathf::RoundToInt(levelTotalAvailable),
        Mathf::RoundToInt(userTotal), Mathf::RoundToInt(levelScore + userTotal)));
}

void ScoreExtension::Update() {
    // There is no routine manager until the first Prepare or animation.
    if (_routineManager) _routineManager->Update(engine::Time::UnscaledDeltaTime());
}
