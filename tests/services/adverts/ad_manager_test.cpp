// The advert manager against the simulated advert package: the interstitial clock and its
// pacing, the rewarded flow with its results and events, the banner, and the switch that turns
// adverts off.
#include "services/adverts/ad_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/assets/scene_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/sdk/call_log.h"
#include "engine/sdk/simulated_services.h"
#include "tests/services/services_fixture.h"

namespace {

using engine::sdk::SimulatedServices;
using services_test::Calls;
using services_test::EventsSent;
using Strings = std::vector<std::string>;

// Plays the advert manager against a simulated package and follows three traces: the states and
// results handed to callbacks, the calls the package logs, and the analytics events sent. Pacing
// rests on the interstitial's clock and on NextInterstitial, the time that clock has to pass
// before another one may show; tests run the clock forward or set both by hand. Most tests begin
// with Boot, which brings up the context and the manager, and a scenario has to be applied before
// it.
class AdvertManager : public services_test::ServicesTest {
protected:
    /// The interstitial's states as heard, with the clock at each.
    IAdManager::InterstitialStateChange Recorder() {
        // Both lists grow together, so one index gives a state and the clock at that moment. The
        // clock is read when the state arrives, not when the recorder is made.
        return [this](InterstitialState state) {
            states.push_back(state);
            clocks.push_back(adverts->interstitial._clock);
        };
    }

    // Compares whole lines, so counting "inter_" finds only an event with exactly that name and
    // not "inter_level_end".
    static int Count(const Strings& lines, const std::string& line) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    std::vector<InterstitialState> states;
    std::vector<float> clocks;
};

}  // namespace

TEST_F(AdvertManager, InterstitialsArePacedByTheClockFromRemoteConfiguration) {
    // The configuration holds text, which has to arrive as the numbers 30 for the first
    // interstitial and 45 for the gap between two.
    Boot({{"InterstitialFirstDRD", "30"}, {"InterstitialFrequencyDRD", "45"}});
    EXPECT_EQ(adverts->interstitial.Inception, 30);
    EXPECT_EQ(adverts->interstitial.Delta, 45);

    RunClockTo(10.0f);
    adverts->ShowInterstitial(Recorder(), "level_end");
    RunClockTo(30.0f);
    // Compared exactly because the limit itself is being tested: at 30 the interstitial is still
    // refused, as the clock has to be past the limit.
    ASSERT_EQ(adverts->interstitial._clock, 30.0f);
    adverts->ShowInterstitial(Recorder(), "level_end");
    EXPECT_EQ(states, (std::vector<InterstitialState>{InterstitialState::NotEvenShown,
                                                      InterstitialState::NotEvenShown}));
    EXPECT_EQ(Count(Calls("adverts"), "ShowInterstitial()"), 0);

    _world->StepSeconds(0.1f);
    adverts->ShowInterstitial(Recorder(), "level_end");
    // The next time counts from the moment of showing: 30.1 + 45 = 75.1.
    EXPECT_NEAR(adverts->interstitial.NextInterstitial, 75.1f, 1e-4f);
    // Opened and Closed arrive in later frames; the limit of 20 stops the wait if one of them
    // never comes.
    for (int frame = 0; frame < 20 && states.size() < 4; ++frame) _world->Step();
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[2], InterstitialState::Opened);
    EXPECT_EQ(states[3], InterstitialState::Closed);
    EXPECT_EQ(clocks[3], clocks[2]) << "the clock stands still while the interstitial shows";
    EXPECT_EQ(Count(Calls("adverts"), "ShowInterstitial()"), 1);
    EXPECT_EQ(Count(EventsSent(), "inter_level_end"), 1);

    const float paused = adverts->interstitial._clock;
    engine::Time::SetTimeScale(0.0f);
    _world->Step(20);
    EXPECT_EQ(adverts->interstitial._clock, paused) << "nor while the game is paused";
    // Has to be put back before RunClockTo, since the clock does not move while the time scale is
    // 0.
    engine::Time::SetTimeScale(1.0f);

    // 75 is still short of 75.1 and is refused; 75.25 is past it and shows the second
    // interstitial.
    RunClockTo(75.0f);
    adverts->ShowInterstitial(Recorder(), "");
    EXPECT_EQ(states.back(), InterstitialState::NotEvenShown);
    RunClockTo(75.25f);
    adverts->ShowInterstitial(Recorder(), "");
    EXPECT_EQ(Count(Calls("adverts"), "ShowInterstitial()"), 2);
    EXPECT_EQ(Count(EventsSent(), "inter_"), 0) << "a blank placement fires no event";
}

TEST_F(AdvertManager, ARewardedAdvertRunsAloneAndReportsItsEvents) {
    Boot();
    RunClockTo(50.0f);
    std::vector<std::string> heard;
    const bool started = adverts->ShowRewarded(
        [&] { heard.push_back("start"); },
        [&](RewardedResult result) {
            heard.push_back(result == RewardedResult::Finished ? "finished" : "other");
        },
        "double_money");
    EXPECT_TRUE(started);
    // Empty callbacks are accepted, and the refused request neither disturbs the running advert
    // nor sends an event of its own.
    EXPECT_FALSE(adverts->ShowRewarded({}, {}, "again")) << "one rewarded advert at a time";
    for (int frame = 0; frame < 20 && heard.size() < 2; ++frame) _world->Step();
    EXPECT_EQ(heard, (Strings{"start", "finished"}));
    EXPECT_EQ(EventsSent(), (Strings{"double_money_impression", "double_money_completed"}));
    // 60 is the wait after a rewarded advert. The margin of 0.5 allows for the clock having moved
    // on a little since the advert completed.
    EXPECT_NEAR(adverts->interstitial.NextInterstitial, adverts->interstitial._clock + 60.0f, 0.5f)
        << "a completed rewarded advert delays the next interstitial";
    EXPECT_FALSE(adverts->callbackData.rewardedPlaying);
    EXPECT_TRUE(adverts->IsRewardedAvailable());
}

TEST_F(AdvertManager, TheResultDecidesTheNextInterstitialAndTheEvent) {
    Boot();
    // Result 2 is finished, 1 skipped and 0 failed; other numbers count as failed and also log an
    // error. Only a finished advert moves the next interstitial, to clock plus wait: 100 + 60 =
    // 160. The second row shows that this replaces the old time even when that was later, 200
    // becoming 160.
    const struct {
        int32_t result;
        float nextBefore;
        float nextAfter;
        RewardedResult answer;
        Strings events;
    } cases[] = {
        {2, 120.0f, 160.0f, RewardedResult::Finished, {"bonus_completed"}},
        {2, 200.0f, 160.0f, RewardedResult::Finished, {"bonus_completed"}},
        {1, 120.0f, 120.0f, RewardedResult::Skipped, {"bonus_skipped"}},
        {0, 120.0f, 120.0f, RewardedResult::Failed, {}},
        {7, 120.0f, 120.0f, RewardedResult::Failed, {}},
        {-1, 120.0f, 120.0f, RewardedResult::Failed, {}},
    };
    for (const auto& c : cases) {
        engine::sdk::CallLog::Clear();
        _log.Clear();
        adverts->interstitial._clock = 100.0f;
        adverts->interstitial.CooldownAfterRW = 60;
        adverts->interstitial.NextInterstitial = c.nextBefore;
        std::vector<RewardedResult> answers;
        // Puts the manager in the state of a running rewarded advert, so that the result callback
        // can be called directly with numbers the simulated package would not send by itself.
        adverts->callbackData.rewardedPlaying = true;
        adverts->callbackData.eventName = "bonus";
        adverts->callbackData.onRewardedAdFinish = [&](RewardedResult r) { answers.push_back(r); };
        adverts->RewardedAdResultCallback(c.result);
        const std::string what = "result " + std::to_string(c.result);
        EXPECT_EQ(adverts->interstitial.NextInterstitial, c.nextAfter) << what;
        EXPECT_EQ(answers, std::vector<RewardedResult>{c.answer}) << what;
        EXPECT_EQ(EventsSent(), c.events) << what;
        EXPECT_FALSE(adverts->callbackData.rewardedPlaying) << what << ": the flow ended";
        EXPECT_EQ(_log.Count(engine::LogType::Error), c.result >= 0 && c.result <= 2 ? 0u : 1u)
            << what;
    }
    // A flag left set by one of the odd results would make this request be refused as a second
    // advert.
    EXPECT_TRUE(adverts->ShowRewarded({}, {}, "next")) << "rewarded adverts go on working";
}

TEST_F(AdvertManager, AMissingDismissalResumesTheClockAfterItsTimeout) {
    engine::sdk::ServiceScenario scenario;
    scenario.adverts.watchTime = 1000.0f;  // the dismissal never comes in this test
    SimulatedServices::Apply(scenario);
    Boot();
    // The timeout has to be measured apart from the interstitial's clock, which stands still while
    // the advert is open.
    adverts->dismissTimeout = 5.0f;
    RunClockTo(31.0f);
    adverts->ShowInterstitial(Recorder(), "stuck");
    _world->Step(4);
    ASSERT_EQ(states, std::vector<InterstitialState>{InterstitialState::Opened});
    const float clock = adverts->interstitial._clock;
    // Twenty frames after the request the 5 seconds are not yet up; the four frames after these
    // take the wait past them.
    _world->Step(16);
    EXPECT_EQ(adverts->interstitial._clock, clock) << "paused until the timeout";
    _world->Step(4);
    // No dismissal came from the package, so the manager reports Closed by itself, and a caller
    // waiting for that state can go on.
    EXPECT_EQ(states, (std::vector<InterstitialState>{InterstitialState::Opened,
                                                      InterstitialState::Closed}));
    EXPECT_TRUE(_log.Contains("was not dismissed in time"));
    _world->Step(4);
    EXPECT_GT(adverts->interstitial._clock, clock) << "the clock runs again";
}

TEST_F(AdvertManager, SwitchingAdvertsOffSavesItAndCancelsAWaitingBanner) {
    Boot();
    ASSERT_TRUE(adverts->IsBannerLoaded());
    EXPECT_EQ(Count(Calls("adverts"), "DisplayBanner()"), 0) << "still within its 2 seconds";
    adverts->SetIsAdsActive(false);
    // The saved flag has the opposite sense: adverts inactive is stored as removed being true.
    EXPECT_TRUE(context->GameProgressValue()->GetBool("ads_removed", false));
    // Twenty frames are more than the banner's 2 seconds, so a wait that had not been cancelled
    // would have displayed it by now.
    _world->Step(20);
    EXPECT_EQ(Count(Calls("adverts"), "DisplayBanner()"), 0);
    EXPECT_EQ(Count(Calls("adverts"), "DestroyBanner()"), 1);
    // Moves the clock past the first interstitial's time, so that the refusal comes from the
    // switch and not from the pacing.
    RunClockTo(40.0f);
    EXPECT_FALSE(adverts->IsInterstitialAvailable());
    EXPECT_FALSE(adverts->IsBannerAvailable());
    EXPECT_TRUE(adverts->IsRewardedAvailable()) << "removed adverts keep rewarded ones";

    adverts->SetIsAdsActive(true);
    _world->Step(12);
    EXPECT_EQ(Count(Calls("adverts"), "DisplayBanner()"), 1)
        << "switched on again, the banner is asked for after its 2 seconds";
    EXPECT_FALSE(SimulatedServices::Adverts().IsBannerDisplayed())
        << "the package holds no banner since it was destroyed";
}

TEST_F(AdvertManager, TheBannerShowsTwoSecondsAfterItLoadedWithItsBackground) {
    Boot();
    int loaded = 0;
    // Boot has already loaded the banner, so a late listener is called during the registration
    // itself, without a frame in between.
    adverts->NotifyOnBannerInitialized([&] { ++loaded; });
    EXPECT_EQ(loaded, 1) << "a banner has loaded: at once";
    _world->Step(12);
    EXPECT_EQ(Count(Calls("adverts"), "DisplayBanner()"), 1);
    // Searched for by the name that a copy made from a template carries.
    const auto background = engine::GameObject::Find("Banner Background(Clone)");
    ASSERT_TRUE(background);
    EXPECT_TRUE(background->ActiveSelf());
}

TEST_F(AdvertManager, WaitersHearOfTheStartOfThePackageOnce) {
    // Loaded by hand instead of with Boot, so that both listeners are registered before
    // SetActive(true) wakes the context and starts the package.
    engine::SceneLoader::LoadScene("scenes/Services");
    context = engine::Object::FindObjectsOfType<GameContextWithAnalytics>().front();
    adverts = context->GetComponent<AdManagerIronSource>();
    int initialized = 0, banner = 0;
    adverts->NotifyOnSdkInitialized([&] { ++initialized; });
    adverts->NotifyOnBannerInitialized([&] { ++banner; });
    context->GetGameObject()->SetActive(true);
    _world->Step(8);
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(banner, 1);
    // The count goes from 1 to 2 and not to 3: the new listener is called at once, and the one
    // already told is not called again.
    adverts->NotifyOnSdkInitialized([&] { ++initialized; });
    EXPECT_EQ(initialized, 2) << "after the start: at once";
}

TEST_F(AdvertManager, TheAppKeyReachesThePackageButNoLog) {
    Boot();
    EXPECT_EQ(SimulatedServices::Adverts().AppKey(), "drd-app-key-2");
    // The package gets the real key, while the logged call shows a placeholder in its place.
    EXPECT_EQ(Calls("adverts").front(), "Init(<app key>)");
    // Goes through the lines of every service, as the key could also slip into a call made to
    // another one.
    for (const auto& line : engine::sdk::CallLog::Lines())
        EXPECT_EQ(line.find("app-key"), std::string::npos) << line;
    EXPECT_FALSE(_log.Contains("app-key"));
}

TEST_F(AdvertManager, AManagerWithoutItsServiceNeverBecomesReady) {
    Boot();
    const auto object = engine::GameObject::Create("Other Adverts");
    const auto other = object->AddComponent<AdManagerAppLovin>();
    // The object was made by the test and not by the services scene, so it has to be given its
    // context by hand.
    other->SetContext(context);
    _world->Step(4);
    EXPECT_TRUE(_log.Contains("VODRE_APPLOVIN is undefined!"));
    EXPECT_FALSE(other->IsSdkInitialized());
    EXPECT_FALSE(other->ShowRewarded({}, {}, "x"));
    std::vector<InterstitialState> heard;
    // A request that cannot be served still answers its callback, so the caller is not left
    // waiting for an advert.
    other->ShowInterstitial([&](InterstitialState s) { heard.push_back(s); }, "x");
    EXPECT_EQ(heard, std::vector<InterstitialState>{InterstitialState::NotEvenShown});
}
