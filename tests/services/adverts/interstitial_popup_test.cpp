// The bonus popup in front of an interstitial, and the rate-us prompt's schedule and errors.
#include "services/adverts/interstitial_popup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/time.h"
#include "engine/sdk/call_log.h"
#include "engine/sdk/simulated_services.h"
#include "services/adverts/rate_us_manager.h"
#include "shell/context/base_level_player.h"
#include "tests/services/services_fixture.h"

namespace {

using engine::sdk::SimulatedServices;
using services_test::Calls;
using Strings = std::vector<std::string>;

// Each test asks the context for an interstitial, presses the popup's continue button and reads
// the result from the call log, the flow's menu stack and the ProbeReacter's counter.
class BonusPopup : public services_test::ServicesTest {
protected:
    /// Boots with the popup switched on and the clock past the first interstitial.
    void BootWithPopup() {
        // The first interstitial falls due at 5 s and the clock then runs to 6 s, so a request
        // made by a test is not turned down for coming too early.
        Boot({{"InterstitialPopupEnabledDRD", "true"}, {"InterstitialFirstDRD", "5"}});
        RunClockTo(6.0f);
        // Boot makes service calls of its own; clearing them here lets Sequence start with the
        // first call the test causes.
        engine::sdk::CallLog::Clear();
    }
    // Reads the flow's extra menu slot 0, the slot the popup is shown from. A test that sets the
    // popup's fields before the first show has to call InstanceSafe on the slot beforehand.
    engine::Ref<InterstitialPopup> Popup() const {
        return flow->extraMenus[0].Instance().As<InterstitialPopup>();
    }
};

/// The entries of the call log as "service.Name" in order.
Strings Sequence() {
    Strings names;
    // Only an Event gets its first argument appended, as in
    // "publisherAnalytics.Event(inter_cargo_placed)", so events can be told apart while other
    // calls match by name alone.
    for (const auto& call : engine::sdk::CallLog::Calls())
        names.push_back(call.service + "." + call.name +
                        (call.name == "Event" ? "(" + call.arguments[0] + ")" : ""));
    return names;
}

}  // namespace

TEST_F(BonusPopup, ThePopupComesFirstAndContinuingRequestsTheInterstitial) {
    BootWithPopup();
    const size_t stacked = flow->MenuStack().size();  // the flow's own main menu
    context->ShowInterstitial("cargo_placed");
    const auto popup = Popup();
    ASSERT_TRUE(popup);
    ASSERT_EQ(flow->MenuStack().size(), stacked + 1);
    EXPECT_EQ(flow->MenuStack().back(), popup.As<BaseMenu>());
    EXPECT_EQ(popup->moneyText->GetText(), "25");
    EXPECT_FALSE(popup->Context()) << "outside a shell level the popup works unbound";
    // Taken while the popup is still open, this shows that opening it does not yet ask the adverts
    // service for anything.
    const Strings beforeContinue = Sequence();
    EXPECT_EQ(std::count(beforeContinue.begin(), beforeContinue.end(), "adverts.ShowInterstitial"),
              0);

    popup->continueButton->onClick.Invoke();
    EXPECT_EQ(popup->GetComponent<services_test::ProbeReacter>()->continued, 1);
    EXPECT_EQ(popup->CurrentState(), BaseMenu::State::Closed);
    EXPECT_EQ(flow->MenuStack().size(), stacked);
    const Strings after = Sequence();
    // The event is searched for only in the range that ends at the advert call. A missing or later
    // event makes find return the end of that range, which is `shown`, so one comparison checks
    // both presence and order.
    const auto shown = std::find(after.begin(), after.end(), "adverts.ShowInterstitial");
    ASSERT_NE(shown, after.end());
    EXPECT_NE(std::find(after.begin(), shown, "publisherAnalytics.Event(inter_cargo_placed)"),
              shown)
        << "the placement's event, then the package shows the advert";
}

// Two rounds go through the same menu slot. A handler added on every show would leave two
// subscriptions after the second round instead of the one expected below.
TEST_F(BonusPopup, PreparingBindsTheLevelsContextAndSubscribesOnce) {
    BootWithPopup();
    const auto player = engine::GameObject::Create("Level")->AddComponent<BaseLevelPlayer<>>();
    player->SetContext(context);
    // The popup gets its context through the flow's current level. Without this assignment it
    // would stay unbound, as in the test above.
    flow->level = player;
    const size_t stacked = flow->MenuStack().size();  // the flow's own main menu
    for (int round = 0; round < 2; ++round) {
        adverts->interstitial.NextInterstitial = 0.0f;  // due again
        context->ShowInterstitial("exit_home");
        ASSERT_EQ(flow->MenuStack().size(), stacked + 1) << round;
        EXPECT_EQ(Popup()->Context(), context);
        Popup()->continueButton->onClick.Invoke();
        _world->Step(8);  // the interstitial shows and goes
    }
    EXPECT_EQ(Popup()->continueButton->onClick.Count(), 1u);
    EXPECT_EQ(Popup()->GetComponent<services_test::ProbeReacter>()->continued, 2);
}

// The expected numbers form one layout: inside an unscaled parent at -9, the amount ends up at -29
// and the icon at 23. The parent keeps its y of 40, while its x and z are replaced.
TEST_F(BonusPopup, TheAmountAndIconAreCentredAsAPair) {
    BootWithPopup();
    context->ShowInterstitial("cargo_placed");
    const auto popup = Popup();
    // Before: parent (5, 40, 3), amount x 7, icon x 2; the amount "25" at size 40 is 40 wide.
    EXPECT_EQ(popup->moneyParent->LocalPosition(), engine::Vector3(-9.0f, 40.0f, 0.0f));
    // The x of -20 is half the amount's width of 40, taken to the left; the starting x of 7 leaves
    // no trace in the result.
    EXPECT_EQ(popup->moneyText->GetTransform()->LocalPosition(),
              engine::Vector3(-20.0f, 1.0f, 0.0f));
    EXPECT_EQ(popup->moneyIcon->GetTransform()->LocalPosition(),
              engine::Vector3(32.0f, 1.0f, 0.0f));
}

TEST_F(BonusPopup, APopupThatPausesTheGameLeavesItPausedUnlessItResumesIt) {
    BootWithPopup();
    // Both cases pause on display, so they differ only in what closing does: without resume the
    // scale stays 0, with it the scale returns to 1.
    const struct {
        bool resume;
        float timeScale;
    } cases[] = {{false, 0.0f}, {true, 1.0f}};
    for (const auto& c : cases) {
        // The first case ends with the time scale at 0, so the second needs it put back to start
        // from a running game.
        engine::Time::SetTimeScale(1.0f);
        _world->Step(8);  // an earlier interstitial shows and goes
        adverts->interstitial.NextInterstitial = 0.0f;
        // The two flags below are written before the popup is shown, so its instance must exist by
        // now.
        flow->extraMenus[0].InstanceSafe();
        Popup()->pauseGameOnDisplay = true;
        Popup()->resumeGameOnClose = c.resume;
        context->ShowInterstitial("cargo_placed");
        EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
        Popup()->continueButton->onClick.Invoke();
        EXPECT_EQ(engine::Time::TimeScale(), c.timeScale) << c.resume;
    }
}

namespace {

// Runs the prompt manager on simulated time and finds its prompts by counting review requests in
// the call log.
class RateUs : public services_test::ServicesTest {
protected:
    /// The clock of the prompt manager at each review request.
    std::vector<float> PromptsUntil(float seconds) {
        // Needs a running clock: at time scale 0 the manager's clock stands still and the loop
        // below would never end. Counting starts from zero, so requests logged before the call
        // would be credited to its first tick.
        std::vector<float> at;
        const auto manager = context->GetComponent<RateUsManager>();
        size_t seen = 0;
        while (manager->Clock() < seconds) {
            _world->StepSeconds(4.0f);
            const Strings calls = Calls("review");
            const auto requests =
                static_cast<size_t>(std::count(calls.begin(), calls.end(), "RequestReviewFlow()"));
            // The log is cumulative, so only requests beyond `seen` are new. Each gets the clock
            // at the end of its tick, which can be up to 4 s after the request.
            for (; seen < requests; ++seen) at.push_back(manager->Clock());
        }
        return at;
    }
};

}  // namespace

/// Whether each prompt came on the first tick (of 4 s) past its due time.
void ExpectPromptsAt(const std::vector<float>& at, const std::vector<float>& due) {
    // The sizes must match before the loop indexes `at` by the positions of `due`. The assertion
    // leaves only this helper, not the calling test.
    ASSERT_EQ(at.size(), due.size());
    for (size_t i = 0; i < due.size(); ++i) {
        // The lower bound is strict and the upper one inclusive: for a due time of 120, a prompt
        // at 124 passes, while 120 or 128 fails.
        EXPECT_GT(at[i], due[i]) << i;
        EXPECT_LE(at[i], due[i] + 4.0f) << i;
    }
}

TEST_F(RateUs, PromptsComeAtTheFirstTimeAndThenEveryPeriodOfPlay) {
    Boot();
    // The default schedule is a first prompt at 120 s and then one every 300 s; the fourth, at
    // 1020 s, lies beyond the 800 s played.
    ExpectPromptsAt(PromptsUntil(800.0f), {120.0f, 420.0f, 720.0f});
    // Lets the last request be answered and launched before time stops, so that the log holds all
    // six calls.
    _world->Step(8);
    const float clock = context->GetComponent<RateUsManager>()->Clock();
    engine::Time::SetTimeScale(0.0f);
    _world->Step(2000);
    EXPECT_EQ(context->GetComponent<RateUsManager>()->Clock(), clock);
    EXPECT_EQ(Calls("review").size(), 6u) << "three requests, three launches; none paused";
}

// The run goes on for 190 s after the only due time, so a zero period treated as "due again at
// once" would show up as many extra prompts.
TEST_F(RateUs, AFrequencyOfZeroOrLessAsksOnce) {
    Boot({{"RateUsFirst", "10"}, {"RateUsFrequency", "0"}});
    ExpectPromptsAt(PromptsUntil(200.0f), {10.0f});
}

TEST_F(RateUs, ReviewErrorsAreOnlyLogged) {
    engine::sdk::ServiceScenario scenario;
    scenario.review.requestError = engine::sdk::ReviewErrorCode::NetworkError;
    // The scenario is applied ahead of Boot, so the review service already has its error when the
    // prompt comes at 10 s.
    SimulatedServices::Apply(scenario);
    Boot({{"RateUsFirst", "10"}});
    PromptsUntil(20.0f);
    // The answer to a request arrives some frames later; these steps let the error reach the log.
    _world->Step(8);
    EXPECT_TRUE(_log.Contains("<color=yellow>RateUsManager --> requesting store review</color>"));
    EXPECT_TRUE(_log.Contains("<color=red>RateUsManager --> cannot request store review</color>"));
    EXPECT_TRUE(_log.Contains("NetworkError"));
    EXPECT_EQ(Calls("review"), Strings{"RequestReviewFlow()"})
        << "no launch after a failed request";

    Restart();
    // The same scenario object is used again, so the request error has to be removed; otherwise
    // the request would fail and the launch error would never be reached.
    scenario.review.requestError = engine::sdk::ReviewErrorCode::NoError;
    scenario.review.launchError = engine::sdk::ReviewErrorCode::InternalError;
    SimulatedServices::Apply(scenario);
    Boot({{"RateUsFirst", "10"}});
    PromptsUntil(20.0f);
    _world->Step(8);
    EXPECT_TRUE(_log.Contains("<color=yellow>RateUsManager --> launching store review</color>"));
    EXPECT_TRUE(_log.Contains("InternalError"));
}
