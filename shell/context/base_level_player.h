// The shell's level player and its level asset: a level player that keeps this play's result
// (score, challenge tier, completion), the sums of what the level's components can give, the
// game context, and the events that the in-game display and the screen flow hear. One player
// plays one level once; the level ends once, won or lost.
//
// BaseLevelPlayer<> keeps a LevelResult; BaseLevelPlayer<T> a richer result record T.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/level.h"
#include "level/runtime/level_player.h"
#include "shell/context/game_progress.h"

class AGameContext;

/// A level played by a BaseLevelPlayer<>.
class BaseLevel : public Level {
public:
    const engine::Type& PlayerType() const override;

    REFLECT_DERIVED(BaseLevel, Level)
};

template <class T = void>
class BaseLevelPlayer;

template <>
class BaseLevelPlayer<void> : public LevelPlayer {
public:
    /// How the level ended, and how long the screen flow waits before it reacts.
    struct LevelFinishParams {
        float menuDelay = 0.0f;
        bool success = false;
    };

    using LevelFinish = engine::Action<engine::Ref<BaseLevelPlayer<>>, LevelFinishParams>;
    using ChallengeChange = engine::Action<engine::Ref<BaseLevelPlayer<>>, int32_t>;
    using ScoreChange = engine::Action<engine::Ref<BaseLevelPlayer<>>, float>;

    /// Raised once, when the level ends.
    LevelFinish OnLevelFinish;
    /// Raised when the challenge tier changes, with the new tier.
    ChallengeChange OnLevelChallengeChange;
    /// Raised when the score changes, with the new score.
    ScoreChange OnScoreChange;

    /// This play's result; none before the game started.
    const std::shared_ptr<LevelResult>& SaveData() const { return _saveData; }
    /// The game context; set by whoever makes the player (also as the level player's context).
    const engine::Ref<AGameContext>& Context() const { return _context; }
    void SetContext(const engine::Ref<AGameContext>& context);
    bool IsFinished() const { return _isFinished; }

    /// The sum of what the level's score components can give.
    float TotalScore() const { return _totalScore; }
    void SetTotalScore(float score) { _totalScore = score; }
    /// The sum of the tiers the level's achievement components can give.
    int32_t TotalChallenge() const { return _totalChallenge; }
    void SetTotalChallenge(int32_t challenge) { _totalChallenge = challenge; }

    /// This play's score; setting another value raises OnScoreChange. NullReferenceException
    /// before the game started.
    float Score() const;
    void SetScore(float score);
    /// This play's challenge tier, as Score.
    int32_t LevelChallenge() const;
    void SetLevelChallenge(int32_t challenge);

    /// Ends the level: completed as `success`, then OnLevelFinish with `delay` as the menu
    /// delay. False, with no effect, when the level has ended already.
    bool FinishGame(bool success, float delay);

    /// A fresh result of DataType, then the start of every component.
    void StartGame() override;
    void DestroyLevel() override;
    /// The type of this player's result record.
    virtual const engine::Type& DataType() const;

    /// A level bound before the player is made is left to the screen flow: the start-up does
    /// not load it.
    void Awake() override;

private:
    std::shared_ptr<LevelResult> _saveData;
    engine::Ref<AGameContext> _context;
    bool _isFinished = false;
    float _totalScore = 0.0f;
    int32_t _totalChallenge = 0;

    REFLECT_DERIVED(BaseLevelPlayer, LevelPlayer)
};

namespace engine::detail {
/// The untyped player registers as plain "BaseLevelPlayer".
template <>
struct TemplateName<::BaseLevelPlayer<void>> {
    static std::string Suffix() { return {}; }
};
}  // namespace engine::detail

/// A level player whose result record is a T (a LevelResult).
template <class T>
class BaseLevelPlayer : public BaseLevelPlayer<> {
public:
    const engine::Type& DataType() const override { return engine::TypeOf<T>(); }

    REFLECT_DERIVED(BaseLevelPlayer, BaseLevelPlayer<>)
};

REFLECT_DEFINE_TEMPLATE((class T), BaseLevelPlayer<T>)
