/*
 * Runs the challenge part of the game-over menu: the prize tiers, the scores, the replay and
 * no-thanks buttons and the opening animation. Prepare sets everything up once per player session,
 * with the tiers shown as the old result left them. When the menu opens, OnOpen compares them with
 * the merged result and queues a step for every cell that has to change. ConsumeActionQueue and
 * DoNextAction then call each other, with a delay before each step, and the menu accepts input
 * again once the queue is empty.
 */
#include "shell/challenge/challenge_game_over_extension.h"

#include <memory>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/text_format.h"
#include "engine/core/transform.h"
#include "shell/context/game_context.h"
#include "shell/flow/game_over_menu.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(ChallengeGameOverExtension)

namespace {

// A missing result counts as 0, so without an old result every tier above 0 starts as not reached.
int32_t ChallengeOf(const std::shared_ptr<LevelResult>& result) {
    return result ? result->levelChallenge : 0;
}

}  // namespace

engine::Ref<VarivAdovovOzozu::UI::MenuManager> ChallengeGameOverExtension::MenuManager() const {
    return _menu ? _menu->MenuManager().As<VarivAdovovOzozu::UI::MenuManager>() : nullptr;
}

// Looks the tiers up by the level opened last. The array is null when the menu, the data or the
// level is missing, which is why callers use LengthOrZero.
engine::Array<ChallengeData::Score> ChallengeGameOverExtension::Tiers() const {
    const auto flow = MenuManager();
    ChallengeData::Level level;
    if (!flow || !data || !data->TryGetLevel(flow->LastOpenedId().Value(), level)) return nullptr;
    return level.scores;
}

void ChallengeGameOverExtension::Prepare(const engine::Ref<BaseMenu>& menu) {
    _menu = menu.As<GameOverMenu>();
    const auto flow = MenuManager();
    const engine::Ref<BaseLevelPlayer<>> player =
        flow ? flow->CurrentPlayer() : engine::Ref<BaseLevelPlayer<>>();
    // A repeated call in the same session stops here. Otherwise it would reset cells that the
    // queued steps have already changed and subscribe OnOpen again.
    if (!player || player->Session() == _session) return;
    _session = player->Session();
    Initialize();
}

void ChallengeGameOverExtension::Initialize() {
    PlayAnimation(openingState, 1.0f);
    if (replayButton) {
        // Cleared first, or a later session would add a second handler and one click would run the
        // action twice. This drops every other listener of the button as well.
        replayButton->onClick.Clear();
        replayButton->onClick +=
            engine::Action<>::Handler::Bind(this, &ChallengeGameOverExtension::ReplayAction);
    }
    if (noThanksButton) {
        noThanksButton->onClick.Clear();
        noThanksButton->onClick +=
            engine::Action<>::Handler::Bind(this, &ChallengeGameOverExtension::NoThanksAction);
    }
    const auto opened = BaseMenu::OnOpenDelegate::Handler::BindWeak(
        std::static_pointer_cast<ChallengeGameOverExtension>(shared_from_this()),
        &ChallengeGameOverExtension::OnOpen);
    // Removing before adding keeps a single subscription when an earlier session was prepared but
    // its menu did not open. It relies on handlers bound to the same object and method comparing
    // equal. _menu is set here, since Prepare reached the player through it.
    _menu->onOpen -= opened;
    _menu->onOpen += opened;

    const auto& results = _menu->Results();
    const int32_t old = ChallengeOf(results.OldResult());
    const engine::Array<ChallengeData::Score> tiers = Tiers();
    const int32_t count = tiers.LengthOrZero();
    prizes.SetCount(count);
    for (int32_t k = 0; k < count; ++k) {
        const ChallengeData::Score& tier = tiers[k];
        const engine::Ref<UIItem> cell = prizes[k];
        // The last tier first, whatever order the cells had.
        cell->GetTransform()->SetAsFirstSibling();
        // Uses the old result on purpose: OnOpen finds newly reached tiers by the difference
        // between this state and the merged result.
        cell->SetState(static_cast<float>(old) >= tier.value ? 1 : 0, 0.0f);
        engine::Ref<engine::Text> text;
        if (cell->TryGetRichText(0, text))
            text->SetText(engine::Format(prizeLimitFormat, tier.value));
        if (cell->TryGetRichText(1, text))
            text->SetText(engine::Format(
                prizeFormat, tier.prize ? tier.prize->GetDisplayString(0) : std::string()));
        if (cell->images.LengthOrZero() > 0 && cell->images[0])
            cell->images[0]->SetSprite(tier.icon);
    }
    bestScore.SetText(engine::Format(bestScoreFormat, ChallengeOf(results.MergedResult())));
    currentScore.SetText(engine::Format(currentScoreFormat, ChallengeOf(results.NewResult())));

    const auto flow = MenuManager();
    if (flow && flow->Context()) {
        engine::Dictionary<std::string, std::string> parameters;
        // The last tier's value stands for the top score, or 0 when the level has no tiers.
        parameters.Add("limit_score",
                       engine::Format("{0}", count > 0 ? tiers[count - 1].value : 0.0f));
        parameters.Add("score", engine::Format("{0}", ChallengeOf(results.NewResult())));
        flow->Context()->FireAnalyticsEvent(levelEnsScoreEvent, parameters, -1);
    }
}

void ChallengeGameOverExtension::OnOpen(engine::Ref<BaseMenu>) {
    // Drops steps left over from an earlier opening.
    _actions.clear();
    if (!_menu) return;
    _menu->SetInteractable(false);
    // Initialize subscribes again for the next session, so the queue is built once per setup.
    _menu->onOpen -= BaseMenu::OnOpenDelegate::Handler::BindWeak(
        std::static_pointer_cast<ChallengeGameOverExtension>(shared_from_this()),
        &ChallengeGameOverExtension::OnOpen);
    const auto& results = _menu->Results();
    const int32_t old = ChallengeOf(results.OldResult());
    const int32_t best = ChallengeOf(results.MergedResult());
    const engine::Array<ChallengeData::Score> tiers = Tiers();
    // The cells were sized in Initialize while the tiers are looked up anew, so both counts bound
    // the loop.
    for (int32_t k = 0; k < tiers.LengthOrZero() && k < prizes.Count(); ++k) {
        const int32_t reached = static_cast<float>(best) >= tiers[k].value ? 1 : 0;
        const engine::Ref<UIItem> cell = prizes[k];
        // With tiers 10, 20 and 30, an old result of 12 and a best of 25, the cells start as 1, 0,
        // 0 and should be 1, 1, 0. The second cell alone is queued, and the tier at 10 is not paid
        // again.
        if (cell->CurrentState() == reached) continue;
        const std::shared_ptr<PrizeData> prize = tiers[k].prize;
        // The step runs after a delay, so it holds its own cell and prize. The plain this is
        // enough, because the queue belongs to this object and DoNextAction is bound weakly.
        _actions.push_back([this, cell, reached, prize] {
            cell->SetState(reached);
            if (cell->animator && cell->extraAnims.LengthOrZero() > 0) cell->PlayExtraAnim(0, 0.0f);
            TakePrize(cell, prize);
        });
    }
    // Queued last, so the effect plays after the prize steps.
    if (old < best)
        _actions.push_back([this] {
            if (bestScoreBrokeEffect) bestScoreBrokeEffect->Play();
        });
    ConsumeActionQueue();
}

void ChallengeGameOverExtension::ConsumeActionQueue() {
    if (!_menu) return;
    if (_actions.empty()) {
        _menu->SetInteractable(true);
        return;
    }
    // The wait comes before the step, so the first prize also appears with a delay after opening.
    _menu->ActionManager().DoAction(
        RoutineManager::RoutineFinish::BindWeak(
            std::static_pointer_cast<ChallengeGameOverExtension>(shared_from_this()),
            &ChallengeGameOverExtension::DoNextAction),
        takePrizeDelay);
}

void ChallengeGameOverExtension::DoNextAction(bool completed, engine::Any) {
    if (!completed || _actions.empty()) return;
    // Taken off the queue before it runs, so that a change to _actions during the step cannot
    // touch the function being executed.
    const std::function<void()> step = std::move(_actions.front());
    _actions.pop_front();
    step();
    ConsumeActionQueue();
}

void ChallengeGameOverExtension::TakePrize(const engine::Ref<UIItem>& cell,
                                           const std::shared_ptr<PrizeData>& prize) {
    engine::Ref<AReusableItem> effect;
    if (cell && cell->TryGetEffect(0, effect)) effect->Play();
    const auto flow = MenuManager();
    const engine::Ref<AGameContext> context = flow ? flow->Context() : nullptr;
    const auto progress = context ? context->GameProgressValue() : nullptr;
    // The cell's effect has played by now even if there is nothing to pay. Past this line flow and
    // _menu are known to be set, as the progress was reached through them.
    if (!progress || !prize) return;
    const engine::Ref<BaseLevelPlayer<>> player = flow->CurrentPlayer();
    const float score = player && player->SaveData() ? player->Score() : 0.0f;
    // The prize is applied before the save so that the save includes it, and the menu is prepared
    // last so that it works from the updated progress.
    prize->ApplyToData(context.Get(), *progress, score, 0, true, "");
    context->SaveProgress();
    _menu->Prepare();
}

void ChallengeGameOverExtension::NoThanksAction() {
    const auto flow = MenuManager();
    if (flow && flow->Context()) flow->Context()->ShowInterstitial(kNoThanksPlacement);
    // Called as soon as ShowInterstitial returns, and also when there is no context to show one.
    if (_menu) _menu->NextLevelAction();
}

void ChallengeGameOverExtension::ReplayAction() {
    // An empty claim key means the replay needs no reward claim and starts at once.
    if (replayClaimKey.empty()) return DoReplay();
    const auto flow = MenuManager();
    if (!flow || !flow->Context() || !_menu) return;
    _menu->SetInteractable(false);
    const engine::Ref<ChallengeGameOverExtension> self = engine::RefTo(this);
    // The menu stays locked until the answer arrives. By then the screen may be gone, so self and
    // its menu are checked again. Input comes back for any result, but the level restarts only on
    // Claimed.
    flow->Context()->ClaimReward(replayClaimKey, [self](AGameContext::ClaimResult result) {
        if (!self || !self->_menu) return;
        self->_menu->SetInteractable(true);
        if (result == AGameContext::ClaimResult::Claimed) self->DoReplay();
    });
}

void ChallengeGameOverExtension::DoReplay() {
    if (const auto flow = MenuManager()) (void)flow->LevelRestart({});
}

// State 0 means no animation. If the animator is not initialized yet, the request is kept in
// _animatorAction and the component enabled, so that Update can apply it later; a newer request
// replaces a waiting one.
void ChallengeGameOverExtension::PlayAnimation(int32_t state, float speed) {
    if (state == 0) return;
    _animatorAction = {state, speed};
    if (animator && animator->IsInitialized()) return ApplyAnimation();
    SetEnabled(true);
}

// The caller must have checked that animator is set. Resetting _animatorAction at the end marks
// the request as done.
void ChallengeGameOverExtension::ApplyAnimation() {
    animator->Play(_animatorAction.state, 0, 0.0f);
    animator->Update(0.0f);
    animator->SetSpeed(_animatorAction.speed);
    _animatorAction = {};
}

// Needed while a request waits for the animator; after applying it the component disables itself.
// Without an animator the request is dropped.
void ChallengeGameOverExtension::Update() {
    if (_animatorAction.state != 0 && animator) {
        if (!animator->IsInitialized()) return;  // waits for the animator
        ApplyAnimation();
    }
    _animatorAction = {};
    SetEnabled(false);
}
