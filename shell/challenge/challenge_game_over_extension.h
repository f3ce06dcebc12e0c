// ChallengeGameOverExtension: the game-over screen of a challenge level. It shows the level's
// tiers (the last first) as the old best had reached them, this play's and the best count, and
// reports the result to analytics. As the screen opens it pays, one after another with a short
// pause before each, the prize of every tier that the best count reaches for the first time,
// then plays the best-score effect when the best grew; the screen takes input again once every
// step ran. The stored best only grows, so each tier pays once. It also offers a replay
// (optionally paid with a rewarded advert) and a no-thanks button that shows an interstitial
// advert before the next level. A level the timetable does not list shows no tiers.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/any.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "foundation/pools/reusable_item.h"
#include "shell/challenge/challenge_data.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_extension.h"
#include "shell/menus/text_reference.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"

class GameOverMenu;

namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class ChallengeGameOverExtension : public MenuExtension, public BaseMenu::IExtension {
public:
    using Collection = UICollection<UIItem>;

    /// An animator state waiting to be played; state 0 is none.
    struct AnimatorAction {
        int32_t state = 0;
        float speed = 1.0f;
    };

    static constexpr const char* kNoThanksPlacement = "int_ad_impression_challenge";

    TextReference currentScore;
    TextReference bestScore;
    /// One cell per tier: rich text 0 the tier's value, 1 its prize, image 0 its icon, effect
    /// 0 played as its prize is paid.
    Collection prizes;
    engine::Ref<ChallengeData> data;
    /// May be none.
    engine::Ref<engine::Button> replayButton;
    engine::Ref<engine::Button> noThanksButton;
    engine::Ref<engine::Animator> animator;
    /// Played when the screen is prepared for a new level.
    int32_t openingState = 0;
    engine::Ref<AReusableItem> bestScoreBrokeEffect;
    /// Seconds before each step of the payout.
    float takePrizeDelay = 0.4f;
    std::string prizeFormat = "{0}";
    std::string prizeLimitFormat = "{0}";
    std::string bestScoreFormat = "{0}";
    std::string currentScoreFormat = "{0}";
    /// The claim name of the rewarded advert that pays a replay; empty: replays are free.
    std::string replayClaimKey;
    /// Read by nothing.
    int32_t freeTicketPerNewLevel = 1;
    /// Sent with "limit_score" (the top tier's value) and "score" (this play's count).
    std::string levelEnsScoreEvent = "challenge_level_score";

    /// Once per level load: sets the screen up (Initialize).
    void Prepare(const engine::Ref<BaseMenu>& menu) override;
    void Initialize();
    /// As the screen opens: queues the payout and runs it.
    void OnOpen(engine::Ref<BaseMenu> menu);
    void ConsumeActionQueue();
    void DoNextAction(bool completed, engine::Any data);
    /// Plays the cell's effect, grants the prize, saves and refreshes the screen.
    void TakePrize(const engine::Ref<UIItem>& cell, const std::shared_ptr<PrizeData>& prize);
    void NoThanksAction();
    void ReplayAction();
    void DoReplay();
    /// Plays `state` from its start at `speed` now, or on the first frame the animator is ready.
    void PlayAnimation(int32_t state, float speed);
    engine::Ref<VarivAdovovOzozu::UI::MenuManager> MenuManager() const;

    /// Steps still to run.
    size_t PendingSteps() const { return _actions.size(); }

    void Update() override;

private:
    /// The tiers of the last opened level; none when the timetable does not list it.
    engine::Array<ChallengeData::Score> Tiers() const;
    void ApplyAnimation();

    uint32_t _session = 0;
    engine::Ref<GameOverMenu> _menu;
    AnimatorAction _animatorAction;
    std::deque<std::function<void()>> _actions;

    REFLECT_DERIVED(ChallengeGameOverExtension, MenuExtension, currentScore, bestScore, prizes,
                    data, replayButton, noThanksButton, animator, openingState,
                    bestScoreBrokeEffect, takePrizeDelay, prizeFormat, prizeLimitFormat,
                    bestScoreFormat, currentScoreFormat, replayClaimKey, freeTicketPerNewLevel,
                    levelEnsScoreEvent)
};
