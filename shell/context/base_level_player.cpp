/*
 * Runs one play of a level around a result record that StartGame creates. The score and tier
 * accessors and FinishGame work on that record and throw while there is none, so StartGame has to
 * come first. Setters store the value before they raise their event, so a listener that reads the
 * player back sees the new value.
 */
#include "shell/context/base_level_player.h"

#include "engine/base/errors.h"
#include "shell/context/game_context.h"

REFLECT_DEFINE(BaseLevel)
REFLECT_DEFINE(BaseLevelPlayer<>)

const engine::Type& BaseLevel::PlayerType() const { return engine::TypeOf<BaseLevelPlayer<>>(); }

void BaseLevelPlayer<void>::SetContext(const engine::Ref<AGameContext>& context) {
    _context = context;
    SetGameContext(context);
}

float BaseLevelPlayer<void>::Score() const {
    if (!_saveData) engine::ThrowNullReference();
    return _saveData->score;
}

void BaseLevelPlayer<void>::SetScore(float score) {
    if (!_saveData) engine::ThrowNullReference();
    // An equal value ends here, so storing 5 over 5 raises no event.
    if (_saveData->score == score) return;
    _saveData->score = score;
    OnScoreChange.Invoke(engine::Ref<BaseLevelPlayer<>>(this), score);
}

int32_t BaseLevelPlayer<void>::LevelChallenge() const {
    if (!_saveData) engine::ThrowNullReference();
    return _saveData->levelChallenge;
}

void BaseLevelPlayer<void>::SetLevelChallenge(int32_t challenge) {
    if (!_saveData) engine::ThrowNullReference();
    if (_saveData->levelChallenge == challenge) return;
    _saveData->levelChallenge = challenge;
    OnLevelChallengeChange.Invoke(engine::Ref<BaseLevelPlayer<>>(this), challenge);
}

bool BaseLevelPlayer<void>::FinishGame(bool success, float delay) {
    if (_isFinished) return false;
    if (!_saveData) engine::ThrowNullReference();
    _saveData->completed = success;
    // Set before the event, so a listener that calls FinishGame again gets false instead of
    // raising OnLevelFinish twice.
    _isFinished = true;
    OnLevelFinish.Invoke(engine::Ref<BaseLevelPlayer<>>(this), LevelFinishParams{delay, success});
    return true;
}

void BaseLevelPlayer<void>::StartGame() {
    std::shared_ptr<LevelResult> result;
    if (!DataType().CreateInstance().TryGet(result) || !result)
        throw engine::InvalidOperationException("'" + DataType().Name() +
                                                "' is not a level result type.");
    // The record must be in place before the base start, because components started there may
    // already use the score.
    _saveData = std::move(result);
    LevelPlayer::StartGame();
}

void BaseLevelPlayer<void>::DestroyLevel() { LevelPlayer::DestroyLevel(); }

const engine::Type& BaseLevelPlayer<void>::DataType() const {
    return engine::TypeOf<LevelResult>();
}

void BaseLevelPlayer<void>::Awake() {
    // Holds the bound level while the field is empty for the base start-up.
    const engine::Ref<::Level> bound = level;
    level = nullptr;
    LevelPlayer::Awake();
    level = bound;
}
