// Menu extensions that show money and scores: CoinExtension shows the level's score with a
// highlight that fades after each change and counts to new amounts in whole numbers;
// ScoreExtension shows the level's score, what the level can give and the saved total through
// one format, and animates from the shown values to new ones.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/anim/animation_curve.h"
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/timing/action_manager.h"
#include "foundation/timing/routine_manager.h"
#include "shell/context/base_level_player.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_extension.h"
#include "shell/menus/text_reference.h"

namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class CoinExtension : public MenuExtension, public BaseMenu::IExtension {
public:
    engine::Ref<engine::Text> scoreText;
    /// Faded as a whole when set.
    engine::Ref<engine::CanvasGroup> group;
    /// Faded with the text when there is no group; may be none.
    engine::Ref<engine::Image> image;
    /// Alpha over the seconds since the score last changed; a curve without keys leaves the
    /// alpha alone.
    engine::AnimationCurve fadeCurve;
    /// Do not follow the level's score.
    bool ignoreScoreChanges = false;
    /// {0} the amount shown, {1} what the level can give, {2} the saved total, {3} the saved
    /// total minus the amount shown.
    std::string formatString = "{0}/{1}";

    /// With a screen-flow manager: follows the current player's score (once per player) and
    /// shows it; with another manager nothing happens.
    void Prepare(const engine::Ref<BaseMenu>& menu) override;
    /// Shows `score` as the amount.
    void UpdateScore(float score);
    /// Shows the amount again (the totals may have changed).
    void UpdateScore();
    float CurrentAmount() const { return _lastScore; }
    void SetCurrentAmount(float amount) { UpdateScore(amount); }
    /// The saved total score.
    float PlayersTotal() const;
    /// Counts from the amount shown to that amount plus `changeAmount` over `animationTime`
    /// seconds of unscaled time, in whole numbers; `amountChanged` hears each value minus the
    /// start. False, and nothing changes, while a count runs.
    [[nodiscard]] bool ChangeCoinsWithAnimation(float changeAmount, float animationTime,
                                                ActionManager::ActionComplete onFinish,
                                                engine::Delegate<void(float)> amountChanged);
    /// The same, counting to `newValue`.
    [[nodiscard]] bool ChangeValueWithAnimation(float newValue, float animationTime,
                                                ActionManager::ActionComplete onFinish,
                                                engine::Delegate<void(float)> amountChanged);

    /// Ticks the counting with unscaled time, then fades the highlight.
    void Update() override;

private:
    void ScoreChanged(engine::Ref<BaseLevelPlayer<>> player, float value);
    engine::Ref<BaseLevelPlayer<>> Player() const;

    std::unique_ptr<ActionManager> _actionManager = std::make_unique<ActionManager>();
    float _lastCoinCollectedTime = -100.0f;
    engine::Ref<VarivAdovovOzozu::UI::MenuManager> _menuManager;
    float _lastScore = 0.0f;
    ActionManager::Action _coinAction;

    REFLECT_DERIVED(CoinExtension, MenuExtension, scoreText, group, image, ignoreScoreChanges,
                    formatString)
};

class ScoreExtension : public MenuExtension, public BaseMenu::IExtension {
public:
    using UpdateCallback = engine::Action<engine::Ref<ScoreExtension>, float>;
    using EndCallback = engine::Action<engine::Ref<ScoreExtension>, bool>;

    /// {0} the level's score, {1} what the level can give, {2} the saved total, {3} the score
    /// plus the saved total, each a whole number.
    std::string formatString = "{0}/{1}";
    /// Follow the current player's score.
    bool subscribeLevelScoreChanges = false;
    TextReference scoreText;

    /// Shows the current values (InvalidCastException when the menu's manager is not the
    /// screen flow); with subscribeLevelScoreChanges follows the player's score.
    void Prepare(const engine::Ref<BaseMenu>& menu) override;
    /// Shows the current values at once.
    void UpdateScores();
    /// Animates from the values shown to the current ones over `time` seconds of unscaled
    /// time; a running animation is stopped first. `update` hears each progress, `onFinish`
    /// the end (true when it ran to its end).
    void UpdateScoresWithAnimation(float time, UpdateCallback update, EndCallback onFinish);
    /// Sets target `parameterIndex` (0 score, 1 level total, 2 saved total) and shows the
    /// targets.
    void SetToCustomValue(int32_t parameterIndex, float value);

    void Update() override;

private:
    void ScoreChanged(engine::Ref<BaseLevelPlayer<>> player, float value);
    void RefreshTargets();
    void Show(float levelScore, float levelTotalAvailable, float userTotal);
    void AnimationStep(float progress, const engine::Any& data);
    void AnimationEnd(bool completed, engine::Any data);

    RoutineManager::Routine _currentAnimation;
    UpdateCallback _updateCallback;
    EndCallback _onEndCallback;
    float _lastProgress = 0.0f;
    std::array<float, 3> _startScores{};
    std::array<float, 3> _targetScores{};
    std::unique_ptr<RoutineManager> _routineManager;
    bool _initialized = false;
    engine::Ref<VarivAdovovOzozu::UI::MenuManager> _menuManager;

    REFLECT_DERIVED(ScoreExtension, MenuExtension, formatString, subscribeLevelScoreChanges,
                    scoreText)
};
