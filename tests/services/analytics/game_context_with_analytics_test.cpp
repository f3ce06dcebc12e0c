// The analytics context's four hooks: events with their level and sanitised names, money
// transactions, reward claims through the advert manager or the shell's delayed failure, and
// interstitials directly or behind the bonus popup.
#include "services/analytics/game_context_with_analytics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/sdk/call_log.h"
#include "engine/sdk/simulated_services.h"
#include "tests/services/services_fixture.h"

namespace {

using engine::sdk::SimulatedServices;
using services_test::Calls;
using services_test::EventsSent;
using Strings = std::vector<std::string>;
using ID = ALevelSet::ID;

// Tests call the context's hooks directly and compare the text of the resulting service calls;
// where the advert service's timing would get in the way, a probe replaces the advert manager.
class AnalyticsContext : public services_test::ServicesTest {
protected:
    /// The publisher-analytics calls since the last Take.
    Strings Take() {
        // The calls are copied before the log is cleared. The clearing covers all services, so
        // entries of other services have to be read before Take.
        Strings calls = Calls("publisherAnalytics");
        engine::sdk::CallLog::Clear();
        return calls;
    }
};

/// An advert manager that answers as told and records what it was asked.
class ProbeAdManager : public engine::Behaviour, public IAdManager {
public:
    // Both switches start in the state where adverts work; a test turns off just what it needs.
    bool interstitialAvailable = true;
    bool rewardedShown = true;
    // Holds both kinds of advert in the order asked; rewarded ones carry the prefix "rewarded:" to
    // tell them apart.
    std::vector<std::string> interstitials;
    // The finish action of the latest rewarded advert. The test invokes it itself and so chooses
    // when and how the advert ends; the next ShowRewarded overwrites it.
    RewardedFinish pendingFinish;

    bool IsAdsActive() const override { return true; }
    void SetIsAdsActive(bool) override {}
    bool IsInterstitialAvailable() override { return interstitialAvailable; }
    // The state callback is dropped, so a caller that waits for the interstitial to close hears
    // nothing from this probe.
    void ShowInterstitial(InterstitialStateChange, const std::string& eventName) override {
        interstitials.push_back(eventName);
    }
    bool ShowRewarded(engine::Action<>, RewardedFinish finish,
                      const std::string& eventName) override {
        // A refused advert records nothing and leaves the previous finish action in place.
        if (!rewardedShown) return false;
        interstitials.push_back("rewarded:" + eventName);
        pendingFinish = std::move(finish);
        return true;
    }
};

}  // namespace

TEST_F(AnalyticsContext, EventsCarryTheLevelAndRunsOfSpacesBecomeOneUnderscore) {
    Boot();
    engine::sdk::CallLog::Clear();
    context->FireAnalyticsEvent("no level", {}, -1);
    // Identifiers count from 0 and reported numbers from 1, so index 4 is sent as level 5,
    // "fifth".
    flow->SetLastOpened(ID::New(0, 4));
    // The -1 stands for the level last opened. Keys and values of the parameters are cleaned like
    // the name: "item  kind" becomes item_kind and "big   sofa" becomes big_sofa.
    context->FireAnalyticsEvent("box  opened here", {{"item  kind", "big   sofa"}}, -1);
    // An explicit index changes only the number: 0 is sent as 1, while levelName still comes from
    // the last opened level.
    context->FireAnalyticsEvent("first", {}, 0);
    context->FireAnalyticsEvent("", {{"a", "b"}}, -1);
    EXPECT_EQ(Take(), (Strings{
                          "Event(no_level, 0, {levelName: })",
                          "Event(box_opened_here, 5, {levelName: fifth, item_kind: big_sofa})",
                          "Event(first, 1, {levelName: fifth})",
                      }))
        << "before any level: number 0 and no name; an empty name sends nothing";

    flow->SetLastOpened(ID::New(3, 0));
    context->FireAnalyticsEvent("elsewhere", {}, -1);
    EXPECT_EQ(Take(), Strings{"Event(elsewhere, 0, {levelName: })"})
        << "a level outside the catalogue has no number and no name";

    // In the editor the event goes to the log instead of the service, and its name keeps its
    // spaces.
    engine::Application::SetIsEditor(true);
    engine::LogCapture log;
    context->FireAnalyticsEvent("in editor", {}, -1);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(log.Messages(), Strings{"FireAnalyticsEvent: in editor"});
}

TEST_F(AnalyticsContext, MoneyTransactionsNeedAnAmountASourceAndAnOpenedLevel) {
    Boot();
    // The fraction shows how the balance is converted: 1234.75 is reported as 1234.
    context->GameProgressValue()->SetTotalScore(1234.75f);
    engine::sdk::CallLog::Clear();
    // No level has been opened yet, so this otherwise valid transaction must be missing from the
    // calls checked below.
    context->FireMoneyTransaction("coins", 5.0f, "shop");
    flow->SetLastOpened(ID::New(0, 2));
    // A zero amount and an empty or blank source are dropped, which leaves four of seven. Amounts
    // are cut toward zero, 12.9 to 12 and -3.7 to -3; 1e30 is held at the largest 64-bit integer,
    // and NaN is sent as 0 rather than dropped. Unlike an event's name, the source keeps its
    // space.
    const struct {
        float amount;
        const char* source;
    } cases[] = {{0.0f, "shop"},      {5.0f, " \t"},    {5.0f, ""},     {12.9f, "shop"},
                 {-3.7f, "tap gift"}, {1e30f, "cheat"}, {NAN, "broken"}};
    for (const auto& c : cases) context->FireMoneyTransaction("coins", c.amount, c.source);
    EXPECT_EQ(Take(), (Strings{
                          "MoneyTransaction(coins, 3, 12, 1234, shop)",
                          "MoneyTransaction(coins, 3, -3, 1234, tap gift)",
                          "MoneyTransaction(coins, 3, 9223372036854775807, 1234, cheat)",
                          "MoneyTransaction(coins, 3, 0, 1234, broken)",
                      }));
}

TEST_F(AnalyticsContext, AClaimWithoutARewardedAdvertFailsAfterAFractionOfRealTime) {
    engine::sdk::ServiceScenario scenario;
    scenario.adverts.rewardedAvailable = false;
    SimulatedServices::Apply(scenario);
    Boot();
    engine::sdk::CallLog::Clear();
    // With the game's time stopped, a delay counted in scaled time would never end and no answer
    // would come.
    engine::Time::SetTimeScale(0.0f);
    std::vector<std::pair<AGameContext::ClaimResult, double>> answers;
    const double start = engine::Time::RealtimeSinceStartupAsDouble();
    context->ClaimReward("double money", [&](AGameContext::ClaimResult result) {
        answers.emplace_back(result, engine::Time::RealtimeSinceStartupAsDouble() - start);
    });
    // Ten frames of 0.05 s make 0.5 s of real time, enough for the 0.3 s delay. The answer can
    // only come on a frame, hence the tolerance of about one frame below.
    _world->SetFrameTime(0.05f);
    _world->Step(10);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, AGameContext::ClaimResult::Failed);
    EXPECT_NEAR(answers[0].second, 0.3, 0.051) << "real time, while the game stands still";
    EXPECT_EQ(EventsSent(), Strings{"double_money"}) << "the claim's event was sent once";

    // Without a manager the claim must still be answered, or its caller would wait for ever.
    context->adManager = nullptr;
    answers.clear();
    context->ClaimReward(
        "no manager", [&](AGameContext::ClaimResult result) { answers.emplace_back(result, 0.0); });
    _world->Step(10);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, AGameContext::ClaimResult::Failed);
    // The log was not cleared in between, so the single entry is the one from the first claim.
    EXPECT_EQ(EventsSent(), Strings{"double_money"}) << "no event without an advert manager";
}

TEST_F(AnalyticsContext, AClaimMapsTheAdvertsResult) {
    Boot();
    const auto probe = context->GetGameObject()->AddComponent<ProbeAdManager>();
    // The probe stands in for the real manager, so a result arrives exactly when the test invokes
    // the stored action.
    context->adManager = probe;
    const struct {
        RewardedResult result;
        AGameContext::ClaimResult expected;
    } cases[] = {{RewardedResult::Finished, AGameContext::ClaimResult::Claimed},
                 {RewardedResult::Failed, AGameContext::ClaimResult::Failed},
                 {RewardedResult::Skipped, AGameContext::ClaimResult::Canceled}};
    // The list is empty until the advert's finish is invoked, and it must then hold one answer.
    // Skipped is the case to watch: it maps to Canceled, not to Failed.
    for (const auto& c : cases) {
        std::vector<AGameContext::ClaimResult> answers;
        context->ClaimReward("claim", [&](AGameContext::ClaimResult r) { answers.push_back(r); });
        probe->pendingFinish.Invoke(c.result);
        EXPECT_EQ(answers, std::vector<AGameContext::ClaimResult>{c.expected});
    }
    EXPECT_EQ(probe->interstitials, (Strings{"rewarded:", "rewarded:", "rewarded:"}))
        << "claims name no rewarded event of the advert manager's";

    // The finish action is still handed to the manager when the claim has no callback, so invoking
    // it must cope with an empty one.
    context->ClaimReward("no callback", {});
    probe->pendingFinish.Invoke(RewardedResult::Finished);  // nobody to tell: nothing happens
}

TEST_F(AnalyticsContext, TheSwitchDecidesWhetherThePopupStandsInFrontOfTheInterstitial) {
    // Surrounding spaces and letter case do not matter in the switch, so " TRUE " turns it on,
    // while "yes" does not. With the switch on and no advert available, neither the popup nor the
    // manager is called; with it off, the manager is asked even then and decides for itself.
    const struct {
        const char* popupSwitch;
        // Position in the flow's extra menus. Both -1 and 3 name no menu, so the interstitial is
        // shown directly and one error is logged, and the player still gets the advert.
        int32_t index;
        bool available;
        bool popup;
        // Names the manager must have been asked for by the time ShowInterstitial returns. It is
        // empty when the popup opens, since the request then waits for the popup to close.
        Strings direct;
        const char* error;
    } cases[] = {
        {" TRUE ", 0, true, true, {}, nullptr},
        {"true", 0, false, false, {}, nullptr},
        {"false", 0, false, false, {"cargo_placed"}, nullptr},
        {"yes", 0, true, false, {"cargo_placed"}, nullptr},
        {"true",
         -1,
         true,
         false,
         {"cargo_placed"},
         "GameContextWithAnalytics::ShowInterstitial interstitialExtraMenuIndex < 0"},
        {"true",
         3,
         true,
         false,
         {"cargo_placed"},
         "GameContextWithAnalytics::ShowInterstitial interstitialExtraMenuIndex has no menu"},
    };
    for (const auto& c : cases) {
        // Every case needs its own boot, because the switch is given as a remote value at start.
        Restart();
        Boot({{"InterstitialPopupEnabledDRD", c.popupSwitch}});
        const size_t shown = flow->MenuStack().size();  // the flow's own main menu
        const auto probe = context->GetGameObject()->AddComponent<ProbeAdManager>();
        probe->interstitialAvailable = c.available;
        context->adManager = probe;
        context->interstitialExtraMenuIndex = c.index;
        // Capturing begins after Boot, so the error count covers ShowInterstitial alone.
        engine::LogCapture log;
        context->ShowInterstitial("cargo_placed");
        const std::string what = std::string(c.popupSwitch) + " at " + std::to_string(c.index);
        EXPECT_EQ(probe->interstitials, c.direct) << what;
        EXPECT_EQ(flow->MenuStack().size(), shown + (c.popup ? 1u : 0u)) << what;
        EXPECT_EQ(log.Count(engine::LogType::Error), c.error ? 1u : 0u) << what;
        if (c.error) {
            EXPECT_TRUE(log.Contains(c.error)) << what;
        }
    }
}

TEST_F(AnalyticsContext, ThePopupsCloseActionUsesTheAdvertManagerInForceWhenItRuns) {
    Boot({{"InterstitialPopupEnabledDRD", "true"}});
    const auto first = context->GetGameObject()->AddComponent<ProbeAdManager>();
    const auto second = context->GetGameObject()->AddComponent<ProbeAdManager>();
    // The first manager is in force while the popup opens and the second when it closes. A close
    // action that had stored the manager at opening would send the request to the first.
    context->adManager = first;
    const size_t shown = flow->MenuStack().size();  // the flow's own main menu
    context->ShowInterstitial("exit_home");
    ASSERT_EQ(flow->MenuStack().size(), shown + 1);
    context->adManager = second;
    // The popup is the menu on top of the stack, and running its click handler closes it and so
    // starts the stored action.
    flow->MenuStack().back().As<InterstitialPopup>()->OnButtonClick();
    EXPECT_TRUE(first->interstitials.empty());
    EXPECT_EQ(second->interstitials, Strings{"exit_home"});
}

TEST_F(AnalyticsContext, TheRemoteSupportReadsThePublishersRemoteConfiguration) {
    // Remote values are plain text and are converted by the getter used. Each default below
    // differs from its remote value, so a silent fallback would be noticed.
    Boot({{"speed", "2.5"}, {"count", "7"}, {"on", "True"}, {"name", "sofa"}});
    const auto& remote = context->RemoteConfig();
    EXPECT_EQ(remote->GetFloat("speed", 1.0f), 2.5f);
    EXPECT_EQ(remote->GetInt("count", 1), 7);
    EXPECT_TRUE(remote->GetBool("on", false));
    EXPECT_EQ(remote->Get("name", "chair"), "sofa");
    EXPECT_EQ(remote->Get("absent", "chair"), "chair");
}
