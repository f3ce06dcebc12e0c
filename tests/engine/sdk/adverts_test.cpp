/*
 * Drives the simulated advert service through scripted scenarios and checks which notices it
 * sends, in what order and at what time. A call only queues its outcome; the notices are delivered
 * at the end of later frames, measured in real time, so each test calls, runs the world on and
 * then takes the recorded names. The package must be initialised before it can load or show
 * anything, which the start helper does for most tests. The service, its scenario and the call log
 * are shared by the whole process, so each test or table case begins with its own world.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "sdk_world.h"

using engine::sdk::AdvertNotice;
using engine::sdk::CallLog;
using engine::sdk::RewardedVideoResult;
using engine::sdk::ScriptedAdvertNotice;
using engine::sdk::SimulatedServices;
using testing_support::AdvertNotices;
using testing_support::Names;
using testing_support::SdkWorld;

namespace {

// Initialised, with a banner and an interstitial loaded: 0.3 s of real time.
void StartPackage(SdkWorld& world) {
    auto& adverts = SimulatedServices::Adverts();
    adverts.Init("key");
    // Initialisation is finished at 0.1 s, and the loads must wait for it because a load before
    // the start fails.
    world.RunUntil(0.1);
    adverts.LoadBanner();
    adverts.LoadInterstitial();
    world.RunUntil(0.3);
}

}  // namespace

TEST(SimulatedAdverts, NoticesArriveAtAFramesEndAfterTheirDelayAlsoWhilePaused) {
    SdkWorld world;
    auto& adverts = SimulatedServices::Adverts();
    AdvertNotices notices(adverts);
    int64_t lateUpdateFrame = -1;
    // This runs in the late update phase and records the frame number until a notice has been
    // heard. If the notice came before that phase, the recorded frame would be one behind the
    // notice's own.
    const int system = engine::PlayerLoop::AddSystem(engine::LoopPhase::PostLateUpdate, [&] {
        if (notices.names.empty()) lateUpdateFrame = engine::PlayerLoop::FrameIndex();
    });
    int64_t noticeFrame = -1;
    adverts.onInitialized += [&] { noticeFrame = engine::PlayerLoop::FrameIndex(); };
    // Game time stands still from here on, so the notice can arrive only if its delay runs on real
    // time.
    engine::Time::SetTimeScale(0);

    adverts.Init("key");
    EXPECT_TRUE(notices.names.empty()) << "never during the call";
    world.RunUntil(0.08);
    EXPECT_TRUE(notices.names.empty());
    EXPECT_FALSE(adverts.IsInitialized());
    world.RunUntil(0.1);
    // The system holds references to local variables, so it must be removed before they go out of
    // scope.
    engine::PlayerLoop::RemoveSystem(system);
    EXPECT_EQ(notices.Take(), Names{"Initialized"});
    EXPECT_EQ(noticeFrame, lateUpdateFrame) << "after the frame's late updates";
    EXPECT_TRUE(adverts.IsInitialized());
    adverts.Init("key");
    world.RunUntil(0.5);
    EXPECT_TRUE(notices.names.empty()) << "the package starts once";
}

TEST(SimulatedAdverts, RewardedVideosPlayOutWithTheScriptedResultsTheLastRepeating) {
    SdkWorld world;
    auto& adverts = SimulatedServices::Adverts();
    // Two results serve three shows: the first is used once and the last is repeated.
    adverts.Scenario().rewardedResults = {RewardedVideoResult::Skipped,
                                          RewardedVideoResult::Finished};
    AdvertNotices notices(adverts);
    StartPackage(world);
    notices.Take();

    // A skipped video closes with its result but has no RewardReceived, which only the finished
    // one sends.
    const Names skipped{"RewardedShown", "Impression(rewarded_video)", "RewardedClosed",
                        "Result(1)"};
    const Names finished{"RewardedShown", "Impression(rewarded_video)",
                         "RewardReceived(DefaultRewardedVideo)", "RewardedClosed", "Result(2)"};
    for (const Names& expected : {skipped, finished, finished}) {
        ASSERT_TRUE(adverts.IsRewardedVideoAvailable());
        const double start = engine::Time::RealtimeSinceStartupAsDouble();
        adverts.ShowRewardedVideo();
        EXPECT_FALSE(adverts.IsRewardedVideoAvailable()) << "one rewarded video at a time";
        // The video closes 0.6 s after the call, so 0.7 s covers the whole sequence and leaves the
        // next video available for the next round.
        world.RunUntil(start + 0.7);
        // The times are read before Take, which empties them along with the names; otherwise the
        // first time in the next round would still be the old one.
        EXPECT_NEAR(notices.times.front() - start, 0.1, 1e-6) << "shown after showDelay";
        EXPECT_NEAR(notices.times.back() - start, 0.6, 1e-6) << "closed watchTime later";
        EXPECT_EQ(notices.Take(), expected);
    }
}

TEST(SimulatedAdverts, AnInterstitialIsShownThenDismissedAndIsReadyAgain) {
    SdkWorld world;
    auto& adverts = SimulatedServices::Adverts();
    AdvertNotices notices(adverts);
    EXPECT_FALSE(adverts.IsInterstitialReady());
    StartPackage(world);
    // Loading the interstitial sends no success notice, so readiness has to be asked for.
    EXPECT_EQ(notices.Take(), (Names{"Initialized", "BannerLoaded"}));
    ASSERT_TRUE(adverts.IsInterstitialReady());
    adverts.ShowInterstitial();
    EXPECT_FALSE(adverts.IsInterstitialReady()) << "while one is on screen";
    // The advert is still on screen at 0.5 s, so only its opening notices are there; the dismissal
    // follows before 1.0 s.
    world.RunUntil(0.5);
    EXPECT_EQ(notices.Take(), (Names{"InterstitialShown", "Impression(interstitial)"}));
    world.RunUntil(1.0);
    EXPECT_EQ(notices.Take(), Names{"InterstitialDismissed"});
    EXPECT_TRUE(adverts.IsInterstitialReady());

    // The banner was already loaded by the start helper, so displaying it needs a single frame.
    adverts.DisplayBanner();
    world.Step();
    EXPECT_TRUE(adverts.IsBannerDisplayed());
    EXPECT_EQ(notices.Take(), Names{"Impression(banner)"});
    adverts.DestroyBanner();
    EXPECT_FALSE(adverts.IsBannerLoaded());
}

TEST(SimulatedAdverts, AdvertsThatCannotShowFailWithTheirReason) {
    using Setup = void (*)(engine::sdk::AdvertScenario&);
    const struct {
        const char* what;
        bool start;
        // Null means that the case runs with the default scenario.
        Setup setup;
        // Lambdas without captures convert to plain function pointers, so they reach the service
        // through its static accessor.
        void (*show)();
        Names expected;
    } cases[] = {
        {"rewarded before the start",
         false,
         nullptr,
         [] { SimulatedServices::Adverts().ShowRewardedVideo(); },
         {"RewardedFailedToPlay(1)", "Result(0)"}},
        {"no rewarded video",
         true,
         [](auto& s) { s.rewardedAvailable = false; },
         [] { SimulatedServices::Adverts().ShowRewardedVideo(); },
         {"RewardedFailedToPlay(4)", "Result(0)"}},
        {"rewarded fails to play",
         true,
         [](auto& s) { s.rewardedFails = true; },
         [] { SimulatedServices::Adverts().ShowRewardedVideo(); },
         {"RewardedFailedToPlay(5)", "Result(0)"}},
        {"interstitial not ready",
         true,
         [](auto& s) { s.interstitialReady = false; },
         [] { SimulatedServices::Adverts().ShowInterstitial(); },
         {"InterstitialFailed(2)"}},
        {"interstitial fails to show",
         true,
         [](auto& s) { s.interstitialFails = true; },
         [] { SimulatedServices::Adverts().ShowInterstitial(); },
         {"InterstitialFailed(3)"}},
        {"interstitial loaded before the start",
         false,
         nullptr,
         [] { SimulatedServices::Adverts().LoadInterstitial(); },
         {"InterstitialFailed(1)"}},
        {"banner loaded before the start",
         false,
         nullptr,
         [] { SimulatedServices::Adverts().LoadBanner(); },
         {"BannerFailed(the advert package is not initialised)"}},
        {"no banner",
         true,
         [](auto& s) { s.bannerLoads = false; },
         [] { SimulatedServices::Adverts().LoadBanner(); },
         {"BannerFailed(no fill)"}},
    };
    for (const auto& c : cases) {
        // A new world for each case keeps the started package and the changed scenario flags from
        // carrying over to the next one.
        SdkWorld world;
        AdvertNotices notices(SimulatedServices::Adverts());
        if (c.start) StartPackage(world);
        // The scenario changes after the start, so the loads in StartPackage succeed and only the
        // call under test meets the failure.
        if (c.setup) c.setup(SimulatedServices::Adverts().Scenario());
        notices.Take();
        c.show();
        // The end time is relative to now, as the cases that start the package have already used
        // 0.3 s.
        world.RunUntil(engine::Time::RealtimeSinceStartupAsDouble() + 1.0);
        EXPECT_EQ(notices.Take(), c.expected) << c.what;
    }
}

TEST(SimulatedAdverts, ScriptedNoticesArriveInTimeOrderWhateverTheResultValue) {
    SdkWorld world;
    // The entry for 0.5 s is listed first but must arrive last, while the two at 0.2 s keep their
    // listed order. The result 7 is passed on unchanged, though the other tests see only 0 to 2.
    auto scenario = engine::sdk::ServiceScenario::Parse(R"({"adverts": {"script": [
        {"after": 0.5, "notice": "BannerClicked"},
        {"after": 0.2, "notice": "RewardedResult", "result": 7},
        {"after": 0.2, "notice": "InterstitialFailed", "text": "timeout"}]}})");
    std::string failure;
    // The recorded name holds just the error code, so the text is caught by a handler of its own.
    SimulatedServices::Adverts().onInterstitialFailed +=
        [&](const engine::sdk::AdvertError& e) { failure = e.description; };
    AdvertNotices notices(SimulatedServices::Adverts());
    SimulatedServices::Apply(*scenario);
    world.RunUntil(1.0);
    EXPECT_EQ(notices.names, (Names{"Result(7)", "InterstitialFailed(0)", "BannerClicked"}));
    EXPECT_EQ(failure, "timeout");
}

TEST(SimulatedAdverts, TheLogRecordsEveryCallInOrderButNeverTheAppKey) {
    SdkWorld world;
    auto& adverts = SimulatedServices::Adverts();
    adverts.Init("9f3c-app-key");
    // Identical calls in a row are folded into one line with a count, but only in the printed
    // lines.
    for (int i = 0; i < 3; ++i) (void)adverts.IsRewardedVideoAvailable();
    world.RunUntil(0.1);
    (void)adverts.IsRewardedVideoAvailable();
    EXPECT_EQ(adverts.AppKey(), "9f3c-app-key");
    EXPECT_EQ(CallLog::Lines(),
              (Names{"adverts.Init(<app key>)", "adverts.IsRewardedVideoAvailable() = false (x3)",
                     "adverts -> Initialized()", "adverts.IsRewardedVideoAvailable() = true"}));
    // Init, three equal queries and one later query make five calls; the Initialized notice in
    // between is not counted as one.
    EXPECT_EQ(CallLog::Calls("adverts").size(), 5u);
    EXPECT_TRUE(CallLog::Calls("haptics").empty());
    for (const auto& entry : CallLog::Entries())
        EXPECT_EQ(entry.ToString().find("9f3c"), std::string::npos) << entry.ToString();
}

TEST(SimulatedAdverts, AnErrorInAHandlerIsLoggedAndLaterNoticesStillArrive) {
    SdkWorld world;
    engine::LogCapture log;
    auto& adverts = SimulatedServices::Adverts();
    // This handler is added before the recorder. Its exception keeps Initialized from reaching the
    // recorder, but BannerLoaded still arrives.
    adverts.onInitialized += [] { throw engine::InvalidOperationException("handler broke"); };
    AdvertNotices notices(adverts);
    StartPackage(world);
    EXPECT_TRUE(log.Contains("handler broke"));
    EXPECT_EQ(notices.names, Names{"BannerLoaded"});
}

TEST(SimulatedAdverts, AnEngineResetForgetsSubscribersPendingNoticesAndTheLog) {
    SdkWorld world;
    auto& adverts = SimulatedServices::Adverts();
    int heard = 0;
    adverts.onInitialized += [&] { ++heard; };
    adverts.Scenario().rewardedAvailable = false;
    adverts.Init("key");
    // The reset comes while the Initialized notice is still waiting for its delay.
    engine::ResetEngine();
    EXPECT_TRUE(CallLog::Entries().empty());
    EXPECT_FALSE(adverts.onInitialized);
    EXPECT_TRUE(adverts.Scenario().rewardedAvailable);
    EXPECT_EQ(adverts.AppKey(), "");
    // This runs well past the 0.1 s that initialisation takes, so a notice that survived the reset
    // would have shown up.
    world.RunUntil(0.5);
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(adverts.IsInitialized());
}
