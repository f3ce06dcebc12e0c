// Playing challenge levels through the flow of the challenge test scene: the level's timer and
// its outputs, the in-game challenge display, and the game-over screen that pays each newly
// reached tier once, one after another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../flow/flow_fixture.h"
#include "engine/core/game_object.h"
#include "engine/core/text_format.h"
#include "engine/core/time.h"
#include "shell/challenge/challenge_game_component.h"
#include "shell/challenge/challenge_game_over_extension.h"
#include "shell/challenge/challenge_hud_extension.h"
#include "shell/challenge/challenge_score_extension.h"
#include "shell/flow/game_hud.h"
#include "shell/flow/game_over_menu.h"

namespace flow_test {
namespace {

// Plays three levels of one scene from opening to payout and checks what the timer, the in-game
// display and the game-over screen make of them. Open starts a level and empties the journal;
// Input then feeds challenge counts to the level, and EndAt also ends it and steps the world until
// the game-over screen is ready. Hud, Over and Payout fetch the menus and their extensions from
// the flow. Payments are told apart from other money by their empty source, which is why the tests
// clear the money list before the part they measure.
const ID kRace = ID::New(0, 0);     // in the timetable, 2 s limit, 9 challenges
const ID kPlain = ID::New(0, 1);    // not in the timetable
const ID kUntimed = ID::New(1, 0);  // a component without a limit, no challenges

class ChallengePlay : public FlowTest {
protected:
    ChallengePlay() { Boot("scenes/Challenge"); }

    void Open(ID id) {
        ASSERT_TRUE(flow->TryOpenLevel(id));
        Settle();
        // The journal of the opening is dropped, so a later Take holds only what happened during
        // play.
        Take();
    }
    Ref<ChallengeHudExtension> Hud() {
        return Menu<GameHud>(flow->gameHud)->GetExtension<ChallengeHudExtension>();
    }
    Ref<GameOverMenu> Over() { return Menu<GameOverMenu>(flow->gameOverMenu); }
    Ref<ChallengeGameOverExtension> Payout() {
        return Over()->GetExtension<ChallengeGameOverExtension>();
    }
    /// Ends the level at `count` challenges and runs until the game-over screen took input.
    void EndAt(float count) {
        Input(1, 2, engine::Any(count));
        Input(2, 0);
        // Steps until the screen is on top, open, interactable and the flow is idle; a click
        // before that could come too early. After 400 steps it gives up without an error and
        // leaves it to the caller's checks to fail.
        for (int i = 0;
             i < 400 && !(flow->TopMenu() == Over() && Over()->Interactable() &&
                          Over()->CurrentState() == BaseMenu::State::Open && !flow->IsBusy());
             ++i)
            _world->Step();
    }
    /// The prizes paid so far: money events without a source.
    std::vector<float> PaidAmounts() const {
        std::vector<float> amounts;
        // A stored level win also reports money, but under the source LevelEnd, so it is left out
        // here.
        for (const auto& m : context->money)
            if (m.source.empty()) amounts.push_back(m.amount);
        return amounts;
    }
    static std::string Text(const TextReference& text) { return text.Text(); }
};

TEST_F(ChallengePlay, MeetingEveryChallengeInTimeWinsOnceAndStopsTheTimer) {
    Open(kRace);
    const auto component = ChallengeGameComponent::GetFromPlayer(player());
    ASSERT_TRUE(component);
    int ended = 0, completed = 0;
    component->OnTimerEnded += [&](std::shared_ptr<ChallengeGameComponent::Data>) { ++ended; };
    component->onAllChallengesCompleted +=
        [&](std::shared_ptr<ChallengeGameComponent::Data>) { ++completed; };
    EXPECT_TRUE(Hud()->TimerEnabled());
    // Half of the 2 s limit passes, so at most 1 s may be left.
    Run(1.0f);
    EXPECT_GT(component->LeftTime(), 0.0f);
    EXPECT_LE(component->LeftTime(), 1.0f);
    EXPECT_EQ(Text(Hud()->leftTime), engine::Format("{0}", component->LeftTime()));
    // 8 of 9 is one short: the display follows, but the timer goes on. The ninth completes the set
    // and stops it.
    Input(1, 2, engine::Any(8.0f));
    EXPECT_EQ(Text(Hud()->score), "8/9");
    EXPECT_TRUE(component->TimerRunning());
    Input(1, 2, engine::Any(9.0f));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(component->TimerRunning());
    // Longer than the time that was left, so a timer still running would have raised OnTimerEnded
    // by now.
    Run(2.0f);
    EXPECT_EQ(ended, 0) << "a stopped timer says nothing more";
    EXPECT_FLOAT_EQ(Hud()->progressImage->FillAmount(), 1.0f);
    const auto journal = Take();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "level won"), 1);
}

TEST_F(ChallengePlay, TheTimeLimitEndsTheLevelThroughItsFirstOutput) {
    Open(kRace);
    const auto component = ChallengeGameComponent::GetFromPlayer(player());
    int ended = 0;
    component->OnTimerEnded += [&](std::shared_ptr<ChallengeGameComponent::Data>) { ++ended; };
    Input(1, 2, engine::Any(4.0f));
    // Just past the 2 s limit, with only 4 of 9 challenges met.
    Run(2.2f);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Text(Hud()->leftTime), "0");
    const auto journal = Take();
    // Running out of time also leads to a won level in this scene, even with challenges open.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "level won"), 1);
}

TEST_F(ChallengePlay, TheDisplayShowsNoTimerWithoutALimitAndNoFillOfAnEmptyTotal) {
    Open(kUntimed);
    const auto component = ChallengeGameComponent::GetFromPlayer(player());
    ASSERT_TRUE(component);
    EXPECT_FALSE(component->TimerRunning());
    EXPECT_TRUE(Hud()->root->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(Hud()->TimerEnabled());
    EXPECT_EQ(Text(Hud()->score), "0/0");
    EXPECT_EQ(Hud()->progressImage->FillAmount(), 0.0f) << "0 of 0 fills nothing";

    // Opened after a level that did show the display, so the root has to be switched off again
    // when the level has no component.
    Open(kPlain);
    EXPECT_FALSE(ChallengeGameComponent::GetFromPlayer(player()));
    EXPECT_FALSE(Hud()->root->GetGameObject()->ActiveSelf());
}

TEST_F(ChallengePlay, ARunPaysEachNewlyReachedTierOnceFourTenthsOfASecondApart) {
    auto before = std::make_shared<LevelResult>();
    // A best of 3 means the tier at 2 was paid for earlier. A run of 7 then newly reaches 5 and 7,
    // which pay 20 and 30, and leaves the fourth tier open.
    before->levelChallenge = 3;
    before->completed = true;
    progress()->SetLevelResult(context.Get(), kRace, before);
    Open(kRace);
    // Short frames make the spacing measurable: a payment can be late by one frame of 0.02 s,
    // which the tolerance of 0.021 covers.
    _world->SetFrameTime(0.02f);
    context->money.clear();
    std::vector<float> paidAt;
    // Remembers where the new analytics events begin, so the score event can be found as the first
    // one after the run.
    const size_t firstEvent = context->analytics.size();
    Input(1, 2, engine::Any(7.0f));
    Input(2, 0);
    for (int i = 0; i < 400; ++i) {
        const size_t paid = PaidAmounts().size();
        _world->Step();
        // Notes one time per step in which something was paid; two prizes in the same step would
        // give one entry and fail the size check.
        if (PaidAmounts().size() > paid) paidAt.push_back(engine::Time::UnscaledTime());
    }
    EXPECT_EQ(PaidAmounts(), (std::vector<float>{20.0f, 30.0f})) << "tiers 5 and 7; 2 was reached";
    ASSERT_EQ(paidAt.size(), 2u);
    EXPECT_NEAR(paidAt[1] - paidAt[0], 0.4f, 0.021f);
    EXPECT_TRUE(Over()->Interactable());
    EXPECT_EQ(Payout()->PendingSteps(), 0u);
    EXPECT_TRUE(engine::GameObject::Find("Broke")->ActiveSelf()) << "the best grew";

    // A reference to the extension's own list, so the checks after the replay see the rows of the
    // second showing.
    const auto& tiers = Payout()->prizes;
    ASSERT_EQ(tiers.Count(), 4);
    EXPECT_LT(tiers[3]->GetTransform()->GetSiblingIndex(),
              tiers[0]->GetTransform()->GetSiblingIndex())
        << "the last tier first";
    EXPECT_EQ(tiers[1]->richTexts[0]->GetText(), "5");
    EXPECT_EQ(tiers[1]->richTexts[1]->GetText(), "+20");
    // The states mark tiers reached by the best result, whether paid now or earlier: 2, 5 and 7
    // are on, the fourth is off.
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(tiers[k]->CurrentState(), k < 3 ? 1 : 0) << k;
    EXPECT_EQ(Text(Payout()->bestScore), "7");
    EXPECT_EQ(Text(Payout()->currentScore), "7");
    ASSERT_GT(context->analytics.size(), firstEvent);
    EXPECT_EQ(context->analytics[firstEvent], "challenge_level_score limit_score=9 score=7");
    const auto stars = Over()->GetExtension<ChallengeScoreExtension>();
    EXPECT_TRUE(stars->GetGameObject()->ActiveSelf());
    EXPECT_EQ(Text(stars->scoreTexts), "Your Score: 7");

    // A replay below the best pays nothing.
    Payout()->replayButton->onClick.Invoke();
    Settle();
    EXPECT_EQ(flow->LastOpenedId(), kRace);
    context->money.clear();
    // 5 reaches two tiers by itself, but the stored best of 7 had already passed both.
    EndAt(5.0f);
    EXPECT_TRUE(PaidAmounts().empty());
    EXPECT_EQ(Text(Payout()->bestScore), "7");
    EXPECT_EQ(Text(Payout()->currentScore), "5");
    // Guards against the order being turned round once more each time the screen is filled.
    EXPECT_LT(tiers[3]->GetTransform()->GetSiblingIndex(),
              tiers[0]->GetTransform()->GetSiblingIndex())
        << "still the last tier first after a second showing";
}

TEST_F(ChallengePlay, ALevelOutsideTheTimetableShowsNoTiersAndPaysNothing) {
    Open(kPlain);
    context->money.clear();
    const size_t firstEvent = context->analytics.size();
    Input(0, 2, engine::Any(5.0f));
    EndAt(2.0f);
    ASSERT_EQ(flow->TopMenu(), Over());
    EXPECT_EQ(Payout()->prizes.Count(), 0);
    EXPECT_TRUE(PaidAmounts().empty());
    EXPECT_FALSE(Over()->GetExtension<ChallengeScoreExtension>()->GetGameObject()->ActiveSelf());
    ASSERT_GT(context->analytics.size(), firstEvent);
    // Without challenges in the timetable the limit is reported as 0, while the score is still the
    // count given to EndAt.
    EXPECT_EQ(context->analytics[firstEvent], "challenge_level_score limit_score=0 score=2");

    Payout()->noThanksButton->onClick.Invoke();
    Settle();
    // Declining shows one interstitial before the flow moves on.
    EXPECT_EQ(context->interstitials, (std::vector<std::string>{"int_ad_impression_challenge"}));
    EXPECT_NE(flow->TopMenu(), Over()) << "the next level follows";
}

}  // namespace
}  // namespace flow_test
