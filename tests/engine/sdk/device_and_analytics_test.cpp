/*
 * Checks the simulated device and analytics services through what they leave behind: the text
 * lines of a shared call log, the engine log and the state the services report. A test builds an
 * SdkWorld first, which resets the simulated services, then sets a scenario with Apply where it
 * needs one and calls the service through Services. Delayed answers arrive as RunUntil steps
 * frames, while the dependency check answers on another thread and has to be waited for. Expected
 * lines are compared as exact text, so a change in how a call is written down shows up here.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/sdk/services.h"
#include "sdk_world.h"

using engine::sdk::CallLog;
using engine::sdk::DependencyStatus;
using engine::sdk::EventParameters;
using engine::sdk::ReviewErrorCode;
using engine::sdk::ReviewOperation;
using engine::sdk::Services;
using engine::sdk::SimulatedServices;
using testing_support::Names;
using testing_support::SdkWorld;

namespace {

// Picks one service's calls out of the shared log, as text and in the order they were made, so
// calls to other services do not shift the positions a test looks at.
Names Lines(std::string_view service) {
    Names lines;
    for (const auto& call : CallLog::Entries())
        if (call.service == service) lines.push_back(call.ToString());
    return lines;
}

}  // namespace

TEST(SimulatedAppAnalytics, TheDependencyCheckContinuesOnAnotherThreadWithTheScenarioStatus) {
    for (const DependencyStatus status :
         {DependencyStatus::Available, DependencyStatus::UnavailableUpdateRequired}) {
        // Built inside the loop, so the second status starts with no default instance and an empty
        // log capture instead of what the first one left.
        SdkWorld world;
        engine::LogCapture log;
        auto& app = SimulatedServices::AppAnalytics();
        SimulatedServices::AppAnalytics().Apply({status});
        std::thread::id continuedOn;
        // The continuation writes to locals of this pass by reference from another thread, so the
        // pass must not read them or end before the check has finished.
        Services::AppAnalytics().CheckAndFixDependencies([&](DependencyStatus answered) {
            continuedOn = std::this_thread::get_id();
            Services::AppAnalytics().SetCollectionEnabled(true);
            if (answered == DependencyStatus::Available)
                Services::AppAnalytics().TakeDefaultInstance();
            else
                engine::Debug::LogError("dependencies: " +
                                        std::string(engine::TypeOf<DependencyStatus>().EnumName(
                                            static_cast<int64_t>(answered))));
        });
        // Has to come before the expectations: until the check is over, continuedOn and the
        // collection switch may still be unset.
        app.WaitForChecks();
        // A default thread id stands for no thread, so this shows that the continuation ran at
        // all; the next line shows that it ran away from the test's own thread.
        EXPECT_NE(continuedOn, std::thread::id());
        EXPECT_NE(continuedOn, std::this_thread::get_id());
        EXPECT_TRUE(app.IsCollectionEnabled());
        // The two statuses take opposite branches: Available leaves a default instance and no
        // error, the other one leaves the error line and no instance.
        EXPECT_EQ(app.HasDefaultInstance(), status == DependencyStatus::Available);
        EXPECT_EQ(log.Contains("dependencies: UnavailableUpdateRequired"),
                  status != DependencyStatus::Available);
    }
}

// An exception that leaves the function of a plain std::thread ends the process, so the service
// has to catch what the continuation throws and turn it into a log entry.
TEST(SimulatedAppAnalytics, AnErrorInTheContinuationIsLogged) {
    SdkWorld world;
    engine::LogCapture log;
    Services::AppAnalytics().CheckAndFixDependencies(
        [](DependencyStatus) { throw engine::InvalidOperationException("no instance"); });
    SimulatedServices::AppAnalytics().WaitForChecks();
    EXPECT_TRUE(log.Contains("no instance"));
}

TEST(SimulatedAnalytics, EventsAreRecordedWithTheirParametersInOrder) {
    SdkWorld world;
    // The keys are not added alphabetically, so the expected text also pins insertion order:
    // levelName stays ahead of item_name, and further down value stays ahead of level_index.
    engine::sdk::TextParameters bag;
    bag["levelName"] = "House 1";
    bag["item_name"] = "sofa";
    Services::PublisherAnalytics().Event("level_start", 5, bag);
    Services::PublisherAnalytics().MoneyTransaction("cash", 2, -3, 120, "shop");
    EventParameters parameters;
    parameters["ad_platform"] = std::string("simulated");
    parameters["value"] = 0.25;
    parameters["level_index"] = int64_t{3};
    Services::AppAnalytics().LogEvent("ad_impression", parameters);
    // Init is not called in this test, so both social events are still written to the log but end
    // in "= not initialised". The missing sum prints as "no value", and 1.5f as 1.5.
    Services::SocialEvents().LogAppEvent("level_achieved", std::nullopt, parameters);
    Services::SocialEvents().LogAppEvent("spent", 1.5f, {});
    Services::Attribution().TrackEvent("tok3n");
    EXPECT_EQ(
        CallLog::Lines(),
        (Names{"publisherAnalytics.Event(level_start, 5, {levelName: House 1, item_name: sofa})",
               "publisherAnalytics.MoneyTransaction(cash, 2, -3, 120, shop)",
               "appAnalytics.LogEvent(ad_impression, {ad_platform: simulated, value: 0.25, "
               "level_index: 3})",
               "socialEvents.LogAppEvent(level_achieved, no value, {ad_platform: simulated, "
               "value: 0.25, level_index: 3}) = not initialised",
               "socialEvents.LogAppEvent(spent, 1.5, {}) = not initialised",
               "attribution.TrackEvent(tok3n)"}));
}

// The delay is 0.1 s and a frame lasts 0.02 s. At 0.06 s a service that was already up has
// completed, while one that was not is still waiting; by 0.1 s both have completed exactly once.
TEST(SimulatedSocialEvents, StartsAfterItsDelayOrAtOnceWhenAlreadyUp) {
    for (const bool initialised : {false, true}) {
        SdkWorld world;
        auto& social = Services::SocialEvents();
        SimulatedServices::SocialEvents().Apply({initialised, 0.1f});
        EXPECT_EQ(social.IsInitialized(), initialised);
        int completions = 0;
        social.Init([&] {
            ++completions;
            Services::SocialEvents().ActivateApp();
        });
        // Init must return before it calls back, even when the service is already up, so callers
        // can finish their own setup first.
        EXPECT_EQ(completions, 0) << "never during the call";
        world.RunUntil(0.06);
        EXPECT_EQ(completions, initialised ? 1 : 0);
        world.RunUntil(0.1);
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(social.IsInitialized());
        // Index 3 is the fourth social call in the log, so this pins the place of ActivateApp
        // after the earlier calls as well as its text.
        EXPECT_EQ(Lines("socialEvents")[3], "socialEvents.ActivateApp()");
    }
}

// Both steps take 0.2 s and run one after the other: the request ends at 0.2, the launch started
// then ends at 0.4, and the two refused launches started at 0.4 are read at 0.6.
TEST(SimulatedStoreReview, EachStepEndsWithTheScenarioErrorCodeAfterItsDelay) {
    const struct {
        ReviewErrorCode request;
        ReviewErrorCode launch;
        bool launched;  // the flow got as far as launching
        ReviewErrorCode launchAnswer;
    } cases[] = {
        {ReviewErrorCode::NoError, ReviewErrorCode::NoError, true, ReviewErrorCode::NoError},
        {ReviewErrorCode::NoError, ReviewErrorCode::InternalError, true,
         ReviewErrorCode::InternalError},
        {ReviewErrorCode::NetworkError, ReviewErrorCode::NoError, false, ReviewErrorCode::NoError},
    };
    for (const auto& c : cases) {
        SdkWorld world;
        SimulatedServices::Review().Apply({c.request, c.launch, 0.2f});
        auto& review = Services::Review();
        ReviewOperation request = review.RequestReviewFlow();
        // One frame short of the delay, which shows that the operation does not finish early.
        world.RunUntil(0.18);
        EXPECT_FALSE(request.IsDone());
        world.RunUntil(0.2);
        ASSERT_TRUE(request.IsDone());
        EXPECT_EQ(request.Error(), c.request);
        EXPECT_EQ(request.Result() != nullptr, c.launched);
        // A failed request yields no information to launch with, so the NetworkError row ends here
        // and its launchAnswer is not compared.
        if (!request.Result()) continue;
        ReviewOperation launch = review.LaunchReviewFlow(request.Result());
        world.RunUntil(0.4);
        ASSERT_TRUE(launch.IsDone());
        EXPECT_EQ(launch.Error(), c.launchAnswer);
        // The information was used up by the first launch, even in the row where that launch ended
        // in InternalError, so a second try needs a new request.
        ReviewOperation again = review.LaunchReviewFlow(request.Result());
        ReviewOperation none = review.LaunchReviewFlow(nullptr);
        world.RunUntil(0.6);
        EXPECT_EQ(again.Error(), ReviewErrorCode::InvalidRequest) << "an information serves once";
        EXPECT_EQ(none.Error(), ReviewErrorCode::InvalidRequest);
    }
}

TEST(SimulatedHaptics, EffectsAreRecordedAndMarkedWhileTheSwitchIsOff) {
    SdkWorld world;
    auto& haptics = Services::Haptics();
    EXPECT_TRUE(haptics.HapticsActive());
    haptics.PlayPreset(engine::sdk::HapticPreset::LightImpact);
    haptics.SetHapticsActive(false);
    // Fields left alone keep their defaults, which print as 1, 1 and "rumble 1/1"; switching off
    // iOS leaves "android" as the only platform in the line.
    engine::sdk::TransientHaptic transient;
    transient.androidIntensity = 0.5f;
    transient.androidSharpness = 0.25f;
    transient.playOnIos = false;
    haptics.PlayTransient(transient);
    haptics.PlayContinuous(0.8f, 0.1f, 2.0f);
    haptics.StopContinuous();
    // The log holds the length of the pattern text, not the text itself: {"Pattern": []} is 15
    // characters. Of the two repeat numbers passed, the line shows the first, -1.
    haptics.PlayPattern({"{\"Pattern\": []}", "", -1, "", -2, engine::sdk::HapticPreset::Success});
    haptics.StopAll(true);
    EXPECT_FALSE(haptics.HapticsActive());
    // Only the three Play calls made after the switch went off carry "= off"; the stop calls and
    // the switch itself are logged without a mark.
    EXPECT_EQ(Lines("haptics"),
              (Names{"haptics.PlayPreset(LightImpact)", "haptics.SetHapticsActive(false)",
                     "haptics.PlayTransient(1, 1, 0.5, 0.25, android, rumble 1/1) = off",
                     "haptics.PlayContinuous(0.8, 0.1, 2) = off", "haptics.StopContinuous()",
                     "haptics.PlayPattern(15 characters, repeat -1, Success) = off",
                     "haptics.StopAll(with rumble)"}));
    engine::ResetEngine();
    EXPECT_TRUE(haptics.HapticsActive()) << "on again after an engine reset";
}
